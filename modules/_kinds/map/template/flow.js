// Origin-map layers on top of the shared engine: origin dots with ripples, the
// destination marker, quadratic fly lines drawn in on demand, and comets that
// flow along the lines on a canvas over the SVG.
/* global GEO, DEST, ORIGINS, STATS, W, svg, wrap, k, tx, ty, EXPORT, el, esc, setText, buildViewport, layer,
   bindView, panBy, showTip, hideTip */

const KMAX = 9;
const fx = document.getElementById('fx');
const fxCtx = fx.getContext('2d');
const bPlay = document.getElementById('bPlay');
const LINES = [];
const fxMap = { s: 1, ox: 0, oy: 0 };
let fxT = 0;
let fxOn = false;
let fxLast = 0;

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
  // The screen matrix maps view-box units to client pixels, including the
  // centring of the SVG inside the stage in full screen.
  const m = svg.getScreenCTM();
  if (!m) return;
  fxMap.s = m.a * r;
  fxMap.ox = (m.e - cb.left) * r;
  fxMap.oy = (m.f - cb.top) * r;
}

function fxStart() {
  if (fxOn) return;
  fxOn = true;
  fxLast = 0;
  requestAnimationFrame(fxFrame);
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

function fxFrame(ts) {
  if (fxLast) fxT = (fxT + ((ts - fxLast) / 1000) * 0.21) % 1;
  fxLast = ts;
  const c = fxCtx;
  c.setTransform(1, 0, 0, 1, 0, 0);
  c.clearRect(0, 0, fx.width, fx.height);
  c.setTransform(fxMap.s * k, 0, 0, fxMap.s * k, fxMap.ox + fxMap.s * tx, fxMap.oy + fxMap.s * ty);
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
  requestAnimationFrame(fxFrame);
}

function play() {
  wrap.classList.remove('static');
  linesHide();
  void svg.getBoundingClientRect().width;
  for (const ln of LINES) {
    ln.p.style.transition = `stroke-dashoffset 1.5s cubic-bezier(.3,.6,.3,1) ${ln.delay.toFixed(2)}s`;
    ln.p.style.strokeDashoffset = 0;
  }
  fxStart();
  bPlay.textContent = '↺ 重播飞线';
  bPlay.classList.add('on');
}

const markers = [];
let markerK = 1;

// Origin and destination markers are scaled by 1 / k about their own centres, so dots, rings and
// the destination label keep their on-screen size at every zoom.
function viewChanged() {
  if (k === markerK) return;
  markerK = k;
  const s = (1 / k).toFixed(4);
  for (const [g, x, y] of markers) g.setAttribute('transform', `translate(${x},${y}) scale(${s})`);
}

function layoutChanged() {
  fxResize();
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
  const r = (2.6 + 1.9 * n).toFixed(1);
  const lag = (i % 9) * 0.28;
  g.appendChild(el('circle', { class: 'rp', r })).style.animationDelay = lag.toFixed(2) + 's';
  g.appendChild(el('circle', { class: 'rp rp2', r })).style.animationDelay = (lag + 1.3).toFixed(2) + 's';
  g.appendChild(el('circle', { class: 'od hit', r, 'data-oi': i }));
});

const gDest = layer().appendChild(el('g', { transform: `translate(${DEST.x},${DEST.y})` }));
markers.push([gDest, DEST.x, DEST.y]);
gDest.appendChild(el('circle', { class: 'dp', r: 10 }));
gDest.appendChild(el('circle', { class: 'dp dp2', r: 10 }));
gDest.appendChild(el('circle', { class: 'dd hit', r: 7, 'data-ds': 1 }));
// The white centre lets the pointer through to the dot; the label answers like the dot.
gDest.appendChild(el('circle', { r: 2.4, fill: '#fff', 'pointer-events': 'none' }));
gDest.appendChild(el('text', { class: 'dstlabel hit', y: -15, 'data-ds': 1 })).textContent = DEST.name + ' · 目的地';

if (STATIC) linesShow();
else linesHide();
fxResize();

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
