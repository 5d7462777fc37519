// Origin-map layers on top of the shared engine: origin dots, the destination
// marker, quadratic fly lines drawn in on demand, and on a canvas over the SVG
// the ripples around the markers and the comets that flow along the lines.
/* global GEO, DEST, ORIGINS, STATS, svg, wrap, vp, k, tx, ty, EXPORT, el, esc, setText, buildViewport, layer,
   bindView, panBy, showTip, hideTip */

const KMAX = 9;
const fx = document.getElementById('fx');
const fxCtx = fx.getContext('2d');
const bPlay = document.getElementById('bPlay');
const LINES = [];
const fxMap = { s: 1, ox: 0, oy: 0 };
// fxOn: the frame loop runs (ripples, and comets once played); fxT: the comets' lap clock.
let fxOn = false;
let comets = false;
let fxT = 0;
let fxLast = 0;
let rippleT0 = 0;
let frameReq = 0;
let drawnAt = -Infinity;
// The view or the layout changed since the last drawn frame: the canvas follows at once.
let viewMoved = false;
// Loaded ahead while presenting, the frame is told it is off screen: no drawing, clocks stand still.
let held = false;
let heldAt = 0;

/** Geometry and timing of fly line i from (x1, y1) to (xd, yd). */
function lineSpec(i, x1, y1, xd, yd) {
  const cv = 0.2 + 0.14 * (((29 * i) % 7) / 7);
  const al = 0.26 + 0.028 * ((11 * i) % 5);
  const dx = xd - x1;
  const dy = yd - y1;
  const side = y1 > yd ? -1 : 1;
  const mx = (x1 + xd) / 2 + side * dy * cv;
  const my = (y1 + yd) / 2 - side * dx * cv;
  return {
    mx,
    my,
    d: `M${x1.toFixed(1)},${y1.toFixed(1)} Q${mx.toFixed(1)},${my.toFixed(1)} ${xd.toFixed(1)},${yd.toFixed(1)}`,
    stroke: `rgba(8,145,178,${al.toFixed(3)})`,
    delay: (i % 3) * 0.5 + Math.floor(i / 3) * 0.028 + (((37 * i) % 17) / 17) * 0.2,
    ph: ((53 * i) % 100) / 100,
  };
}

function linesHide() {
  for (const ln of LINES) {
    ln.p.style.transition = 'none';
    ln.p.style.strokeDashoffset = ln.L;
  }
}

function linesShow() {
  for (const ln of LINES) {
    ln.p.style.transition = 'none';
    ln.p.style.strokeDashoffset = 0;
  }
}

function fxResize() {
  const r = window.devicePixelRatio || 1;
  const cb = fx.getBoundingClientRect();
  fx.width = Math.max(1, Math.round(cb.width * r));
  fx.height = Math.max(1, Math.round(cb.height * r));
  // Resizing resets the context. The label's size follows the map's scale on the screen (--s).
  const ls = getComputedStyle(destLabel);
  fxCtx.font = `${ls.fontWeight} ${ls.fontSize} ${ls.fontFamily}`;
  fxCtx.textAlign = 'center';
  fxCtx.miterLimit = 4;
  // The screen matrix maps view-box units to client pixels, including the
  // centring of the SVG inside the stage in full screen.
  const m = svg.getScreenCTM();
  if (!m) return;
  fxMap.s = m.a * r;
  fxMap.ox = (m.e - cb.left) * r;
  fxMap.oy = (m.f - cb.top) * r;
  // The resized canvas is blank; the label's box goes into the markers' reach.
  lastBox.fill(0);
  const lb = destLabel.getBBox();
  markerReach = Math.max(ORIGIN_RING.s1 * (RMAX + ORIGIN_RING.width / 2), DEST_PULSE.s1 * (DEST_PULSE.r + DEST_PULSE.width / 2), -lb.x, lb.x + lb.width, -lb.y, lb.y + lb.height) + 1.5;
}

/** Starts the frame loop (once); the ripples' clock starts with it. */
function fxStart() {
  if (fxOn) return;
  fxOn = true;
  // Started while held, the ripples' clock starts when the frame is shown.
  rippleT0 = heldAt = performance.now();
  if (!held) frameReq = requestAnimationFrame(fxFrame);
}

function setShown(on) {
  if (on === !held) return;
  held = !on;
  if (held) {
    heldAt = performance.now();
    cancelAnimationFrame(frameReq);
  } else if (fxOn) {
    rippleT0 += performance.now() - heldAt;
    // The comets' clock takes up from the next frame.
    fxLast = 0;
    frameReq = requestAnimationFrame(fxFrame);
  }
}

// The ripples alone grow slowly: before playback they are drawn at about 30 frames/s (every
// other frame of a 60 Hz display), which halves what the engine repaints and recomposes while
// the map waits for playback. An animation frame that draws nothing changes nothing on screen
// and costs next to nothing. The comets, and the rings while the view pans, zooms or eases,
// are drawn at every frame.
const RIPPLE_FRAME_MS = 1000 / 30 - 4;

// Ripples: two rings per origin dot and two pulses at the destination. Over the first `end` of
// its period a ring grows from scale s0 to s1 (its stroke with it) while its opacity falls from o0
// to 0, both eased out; then it rests unseen until the period is over, and it shows nothing before
// its delay. Origin rings start (i % 9) × 0.28 s late, the second ring of a marker `gap` later.
const ORIGIN_RING = { period: 2.6, end: 0.75, s0: 1, s1: 2.9, o0: 0.5, width: 1.1, gap: 1.3 };
const DEST_PULSE = { period: 2.8, end: 0.7, s0: 0.5, s1: 2.4, o0: 0.65, width: 1.6, gap: 1.4, r: 10 };
const LAGS = 9;
const LAG_STEP = 0.28;
// Radii of the markers' discs to the outer edge of their white stroke.
const DEST_DISC = 7 + 1.6 / 2;
const ODOT_STROKE = 1.2;
// Origin dots by lag: RING_GROUPS[j] holds [x, y, r] of every dot i with i % 9 = j.
const RING_GROUPS = Array.from({ length: LAGS }, () => []);
const ring = { scale: 0, alpha: 0 };
let ringColor = '';
let pulseColor = '';

/** y of the ease-out curve cubic-bezier(0, 0, .58, 1) at x (bisection on the curve parameter). */
function easeOut(x) {
  let lo = 0;
  let hi = 1;
  for (let n = 0; n < 24; n++) {
    const u = (lo + hi) / 2;
    if (u * u * (1.74 - 0.74 * u) < x) lo = u;
    else hi = u;
  }
  const u = (lo + hi) / 2;
  return u * u * (3 - 2 * u);
}

/** Sets `ring` to the scale and opacity of a ring of kind `kd` at t s with delay d; false when unseen. */
function ringAt(kd, t, d) {
  if (t < d) return false;
  const p = ((t - d) % kd.period) / kd.period;
  if (p >= kd.end) return false;
  const e = easeOut(p / kd.end);
  ring.scale = kd.s0 + (kd.s1 - kd.s0) * e;
  ring.alpha = kd.o0 * (1 - e);
  return true;
}

function strokeRing(c, x, y, r, width, m) {
  c.beginPath();
  c.arc(x, y, r * ring.scale * m, 0, 2 * Math.PI);
  c.closePath();
  c.lineWidth = width * ring.scale * m;
  c.globalAlpha = ring.alpha;
  c.stroke();
}

/**
 * Draws the ripples t s after they started, in view-box units under the view transform; markers
 * are m view-box units per marker unit. Layering as in the SVG: origin rings under the origin
 * dots, the destination pulses over those and under the destination dot and its label; the
 * discs and the label are cut out of the canvas after the rings beneath them.
 */
function drawRipples(c, t, m) {
  c.strokeStyle = ringColor;
  for (let j = 0; j < LAGS; j++) {
    for (let n = 0; n < 2; n++) {
      if (!ringAt(ORIGIN_RING, t, j * LAG_STEP + n * ORIGIN_RING.gap)) continue;
      for (const [x, y, r] of RING_GROUPS[j]) strokeRing(c, x, y, r, ORIGIN_RING.width, m);
    }
  }
  c.globalAlpha = 1;
  c.globalCompositeOperation = 'destination-out';
  c.beginPath();
  for (const group of RING_GROUPS) {
    for (const [x, y, r] of group) {
      c.moveTo(x + (r + ODOT_STROKE / 2) * m, y);
      c.arc(x, y, (r + ODOT_STROKE / 2) * m, 0, 2 * Math.PI);
    }
  }
  c.fill();
  c.globalCompositeOperation = 'source-over';
  c.strokeStyle = pulseColor;
  for (let n = 0; n < 2; n++) {
    if (ringAt(DEST_PULSE, t, n * DEST_PULSE.gap)) strokeRing(c, DEST.x, DEST.y, DEST_PULSE.r, DEST_PULSE.width, m);
  }
  c.globalAlpha = 1;
  c.globalCompositeOperation = 'destination-out';
  c.beginPath();
  c.arc(DEST.x, DEST.y, DEST_DISC * m, 0, 2 * Math.PI);
  c.fill();
  // The label with its white halo (paint-order stroke), as the SVG text draws it.
  c.save();
  c.translate(DEST.x, DEST.y);
  c.scale(m, m);
  c.lineWidth = 3;
  c.strokeText(LABEL_TEXT, 0, LABEL_Y);
  c.fillText(LABEL_TEXT, 0, LABEL_Y);
  c.restore();
  c.globalCompositeOperation = 'source-over';
}

const TAIL = 0.16;
const PIECES = 7;

/** Point of line ln's quadratic curve at parameter t, appended as a line-to or move-to. */
function curveTo(ln, t, move) {
  const u = 1 - t;
  const x = u * u * ln.x1 + 2 * u * t * ln.mx + t * t * DEST.x;
  const y = u * u * ln.y1 + 2 * u * t * ln.my + t * t * DEST.y;
  if (move) fxCtx.moveTo(x, y);
  else fxCtx.lineTo(x, y);
  return [x, y];
}

function drawComets(c, ts) {
  if (fxLast) fxT = (fxT + ((ts - fxLast) / 1000) * 0.21) % 1;
  fxLast = ts;
  c.lineCap = 'round';
  c.lineWidth = 1.8;
  c.strokeStyle = c.fillStyle = '#0891b2';
  // One path per tail piece: piece j of every line shares its opacity.
  for (let j = 0; j < PIECES; j++) {
    c.beginPath();
    for (const ln of LINES) {
      const head = (ln.ph + fxT) % 1;
      const t1 = head - (TAIL * j) / PIECES;
      if (t1 <= 0) continue;
      curveTo(ln, Math.max(head - (TAIL * (j + 1)) / PIECES, 0), true);
      curveTo(ln, t1, false);
    }
    c.globalAlpha = 0.55 * (1 - j / PIECES);
    c.stroke();
  }
  c.beginPath();
  for (const ln of LINES) {
    const [x, y] = curveTo(ln, (ln.ph + fxT) % 1, true);
    c.arc(x, y, 2, 0, 2 * Math.PI);
  }
  c.globalAlpha = 0.9;
  c.fill();
  c.globalAlpha = 1;
}

// The engine recomposes the parts of the canvas that drawing touched, at a cost that grows with
// their area; the stage is wider than the map in it. So a frame erases only the box the drawing
// can reach: the dots, the destination and the fly lines (a quadratic curve stays inside the box
// of its control points), grown by the markers' reach (marker units) and the comet heads' radius.
const inkBox = { x0: DEST.x, y0: DEST.y, x1: DEST.x, y1: DEST.y };
let markerReach = 0;
const lastBox = [0, 0, 0, 0];

/** Clears the canvas box where the last frame drew or this one may draw; a, e, f map view-box units to canvas pixels. */
function clearInk(c, a, e, f, m) {
  const pad = a * (markerReach * m + 3) + 2;
  const x0 = Math.max(0, Math.floor(a * inkBox.x0 + e - pad));
  const y0 = Math.max(0, Math.floor(a * inkBox.y0 + f - pad));
  const x1 = Math.min(fx.width, Math.ceil(a * inkBox.x1 + e + pad));
  const y1 = Math.min(fx.height, Math.ceil(a * inkBox.y1 + f + pad));
  const [u0, v0, u1, v1] = lastBox;
  c.clearRect(Math.min(x0, u0), Math.min(y0, v0), Math.max(x1, u1) - Math.min(x0, u0), Math.max(y1, v1) - Math.min(y0, v0));
  lastBox[0] = x0;
  lastBox[1] = y0;
  lastBox[2] = Math.max(x0, x1);
  lastBox[3] = Math.max(y0, y1);
}

function fxFrame(ts) {
  frameReq = requestAnimationFrame(fxFrame);
  if (!comets && !viewMoved && ts >= easeUntil && ts - drawnAt < RIPPLE_FRAME_MS && ts >= drawnAt) return;
  drawnAt = ts;
  viewMoved = false;
  const c = fxCtx;
  c.setTransform(1, 0, 0, 1, 0, 0);
  // While a reset eases the zoom/pan group into place, the canvas follows its transform as drawn.
  const v = ts < easeUntil ? new DOMMatrixReadOnly(getComputedStyle(vp).transform) : { a: k, e: tx, f: ty };
  const a = fxMap.s * v.a;
  const e = fxMap.ox + fxMap.s * v.e;
  const f = fxMap.oy + fxMap.s * v.f;
  clearInk(c, a, e, f, 1 / markerK);
  c.setTransform(a, 0, 0, a, e, f);
  drawRipples(c, Math.max(0, ts - rippleT0) / 1000, 1 / markerK);
  if (comets) drawComets(c, ts);
}

function play() {
  wrap.classList.remove('static');
  linesHide();
  void svg.getBoundingClientRect().width;
  for (const ln of LINES) {
    ln.p.style.transition = `stroke-dashoffset 1.5s cubic-bezier(.3,.6,.3,1) ${ln.delay.toFixed(2)}s`;
    ln.p.style.strokeDashoffset = 0;
  }
  comets = true;
  fxStart();
  bPlay.textContent = '↺ 重播飞线';
  bPlay.classList.add('on');
}

const markers = [];
let markerK = 1;
let easeUntil = 0;

// Origin and destination markers are scaled by 1 / k about their own centres, so dots, ripples and
// the destination label keep their on-screen size at every zoom.
function viewChanged() {
  // The engine eases a reset over 0.25 s (view.js); a little more allows for a late first frame.
  if (vp.style.transition !== 'none') easeUntil = performance.now() + 400;
  viewMoved = true;
  if (k === markerK) return;
  markerK = k;
  const s = (1 / k).toFixed(4);
  for (const [g, x, y] of markers) g.setAttribute('transform', `translate(${x},${y}) scale(${s})`);
}

function layoutChanged() {
  fxResize();
  viewMoved = true;
}

function escapePressed() {
  return false;
}

/** Students and distinct county names per province, for the region readout. */
function provinceSummary() {
  const by = new Map();
  for (const [name, prov, , n] of ORIGINS) {
    if (!by.has(prov)) by.set(prov, { n: 0, names: new Set() });
    by.get(prov).n += n;
    by.get(prov).names.add(name);
  }
  return by;
}

function readout(target) {
  const hit = target.closest && target.closest('.hit');
  if (hit && hit.dataset.oi !== undefined) {
    const [name, prov, city, n] = ORIGINS[+hit.dataset.oi];
    return `<b>${esc(name)} · 生源 ${n} 人</b>${esc(city)} · ${esc(prov)}`;
  }
  if (hit && hit.dataset.ds !== undefined) {
    return `<b>${esc(DEST.name)} · 目的地</b>${esc(DEST.city)} · ${esc(DEST.prov)}——${STATS.total} 名新生汇聚于此`;
  }
  const reg = target.closest && target.closest('.prov');
  if (reg) {
    const name = GEO.prov[+reg.dataset.pi][0];
    const s = PROV_SUM.get(name);
    return s ? `<b>${esc(name)} · ${s.n} 人</b>覆盖 ${s.names.size} 个生源区县` : `<b>${esc(name)}</b>2026 级暂无生源`;
  }
  return null;
}

// Start-up.
const STATIC = EXPORT || window.matchMedia('(prefers-reduced-motion: reduce)').matches;
if (STATIC) wrap.classList.add('static');
if (EXPORT) wrap.classList.add('export');
setText('cTotal', STATS.total);
setText('cCounties', STATS.counties);
setText('cProv', STATS.provinces);
setText('cFar', STATS.farKm);
setText('cFarName', '最远直线距离 · ' + STATS.farName);
buildViewport();

const gProv = layer();
GEO.prov.forEach(([, d], i) => gProv.appendChild(el('path', { class: 'prov', d, 'data-pi': i })));

const gInset = layer();
const [bx, by, bw, bh] = GEO.inset.box;
gInset.appendChild(el('rect', { class: 'insbox', x: bx, y: by, width: bw, height: bh, rx: 6 }));
gInset.appendChild(el('path', { class: 'insland', d: GEO.inset.d }));
gInset.appendChild(el('text', { class: 'inslabel', x: GEO.inset.lp[0], y: GEO.inset.lp[1] })).textContent = '南海诸岛';

const gLines = layer();
ORIGINS.forEach(([, , , , x1, y1], i) => {
  const line = lineSpec(i, x1, y1, DEST.x, DEST.y);
  const p = gLines.appendChild(el('path', { class: 'fl', d: line.d, stroke: line.stroke }));
  const L = p.getTotalLength();
  p.style.strokeDasharray = L;
  LINES.push({ p, L, x1, y1, mx: line.mx, my: line.my, delay: line.delay, ph: line.ph });
});

const gOrigins = layer();
ORIGINS.forEach(([, , , n, x, y], i) => {
  const g = gOrigins.appendChild(el('g', { transform: `translate(${x},${y})` }));
  markers.push([g, x, y]);
  const r = +(2.6 + 1.9 * n).toFixed(1);
  RING_GROUPS[i % LAGS].push([x, y, r]);
  g.appendChild(el('circle', { class: 'od hit', r, 'data-oi': i }));
});

const gDest = layer().appendChild(el('g', { transform: `translate(${DEST.x},${DEST.y})` }));
markers.push([gDest, DEST.x, DEST.y]);
gDest.appendChild(el('circle', { class: 'dd hit', r: 7, 'data-ds': 1 }));
// The white centre lets the pointer through to the dot; the label answers like the dot.
gDest.appendChild(el('circle', { r: 2.4, fill: '#fff', 'pointer-events': 'none' }));
const LABEL_Y = -15;
const LABEL_TEXT = DEST.name + ' · 目的地';
const destLabel = gDest.appendChild(el('text', { class: 'dstlabel hit', y: LABEL_Y, 'data-ds': 1 }));
destLabel.textContent = LABEL_TEXT;

const RMAX = Math.max(...RING_GROUPS.flat().map((d) => d[2]));
for (const [x, y] of RING_GROUPS.flat()) grow(x, y);
for (const ln of LINES) {
  grow(ln.x1, ln.y1);
  grow(ln.mx, ln.my);
}
function grow(x, y) {
  inkBox.x0 = Math.min(inkBox.x0, x);
  inkBox.y0 = Math.min(inkBox.y0, y);
  inkBox.x1 = Math.max(inkBox.x1, x);
  inkBox.y1 = Math.max(inkBox.y1, y);
}
const rootStyle = getComputedStyle(document.documentElement);
ringColor = rootStyle.getPropertyValue('--om-cyan-soft').trim();
pulseColor = rootStyle.getPropertyValue('--pell-color-accent').trim();
fxResize();
// Still pictures (export, reduced motion) show the drawn lines and run no frame loop until play.
if (STATIC) linesShow();
else {
  linesHide();
  fxStart();
}

const PROV_SUM = provinceSummary();
let drag = null;
svg.addEventListener('pointermove', (ev) => {
  const html = readout(ev.target);
  if (html) showTip(html, ev);
  else hideTip();
  if (drag) {
    if (panBy(ev.clientX - drag.x, ev.clientY - drag.y)) drag = { x: ev.clientX, y: ev.clientY };
  }
});
svg.addEventListener('pointerdown', (ev) => {
  drag = { x: ev.clientX, y: ev.clientY };
  svg.setPointerCapture(ev.pointerId);
});
const endDrag = () => (drag = null);
svg.addEventListener('pointerup', endDrag);
svg.addEventListener('pointercancel', endDrag);
bindView(() => {});
bPlay.addEventListener('click', play);
LFFrame.onShown(setShown);
