// Map engine shared by the map documents: SVG assembly, view state (zoom and
// pan of one transform group), tooltip, full screen with a fixed fallback.
// The document's own script follows this one and defines KMAX and the hooks
// viewChanged() (after every view change), layoutChanged() (after the map was
// laid out anew: resize, full screen or fallback) and escapePressed() (Escape
// outside the fallback; true when it was used).
/* global GEO, KMAX, viewChanged, layoutChanged, escapePressed */

const SVGNS = 'http://www.w3.org/2000/svg';
const wrap = document.getElementById('wrap');
const stage = document.getElementById('stage');
const svg = document.getElementById('geo');
const tip = document.getElementById('tip');
const bFs = document.getElementById('bFs');
const legend = document.getElementById('legend');
const W = GEO.vb[2];
const H = GEO.vb[3];
const EXPORT = new URLSearchParams(location.search).has('export');

let k = 1;
let tx = 0;
let ty = 0;
let vp = null;

function el(tag, attrs) {
  const e = document.createElementNS(SVGNS, tag);
  for (const name in attrs) e.setAttribute(name, attrs[name]);
  return e;
}

function esc(s) {
  return String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

function setText(id, text) {
  document.getElementById(id).textContent = text;
}

/** Sets the view box and appends the zoom/pan group that every layer lives in. */
function buildViewport() {
  svg.setAttribute('viewBox', GEO.vb.join(' '));
  vp = el('g', { id: 'vp' });
  vp.style.transformOrigin = '0 0';
  vp.style.transformBox = 'view-box';
  svg.appendChild(vp);
  return vp;
}

/** Appends a layer group to the zoom/pan group. */
function layer() {
  return vp.appendChild(el('g', {}));
}

function apply(anim) {
  vp.style.transition = anim ? 'transform .25s ease' : 'none';
  vp.style.transform = `translate(${tx}px,${ty}px) scale(${k})`;
  // Labels divide their sizes by --k, so they keep their on-screen size at every zoom.
  vp.style.setProperty('--k', k);
  viewChanged();
}

function clampT() {
  tx = Math.min(0, Math.max(W * (1 - k), tx));
  ty = Math.min(0, Math.max(H * (1 - k), ty));
}

/** Client point of an event in view-box units of the SVG element (not of the zoomed group). */
function svgPt(ev) {
  const m = svg.getScreenCTM();
  if (!m) return null;
  return new DOMPoint(ev.clientX, ev.clientY).matrixTransform(m.inverse());
}

/** Pans by a client-pixel distance; false when the SVG has no screen matrix (not rendered). */
function panBy(dx, dy) {
  const m = svg.getScreenCTM();
  if (!m) return false;
  tx += dx / m.a;
  ty += dy / m.d;
  clampT();
  apply(false);
  return true;
}

function zoomAt(ev) {
  const k2 = Math.min(KMAX, Math.max(1, k * Math.pow(1.0018, -ev.deltaY)));
  const p = svgPt(ev);
  if (!p) return;
  const f = k2 / k;
  tx = p.x - (p.x - tx) * f;
  ty = p.y - (p.y - ty) * f;
  k = k2;
  clampT();
  apply(false);
}

function resetView() {
  k = 1;
  tx = 0;
  ty = 0;
  apply(true);
}

function showTip(html, ev) {
  tip.innerHTML = html;
  tip.style.display = 'block';
  const sb = stage.getBoundingClientRect();
  const w = tip.offsetWidth;
  const h = tip.offsetHeight;
  let x = ev.clientX - sb.left + 14;
  let y = ev.clientY - sb.top + 12;
  if (x + w > sb.width - 8) x = ev.clientX - sb.left - w - 12;
  if (y + h > sb.height - 8) y = ev.clientY - sb.top - h - 10;
  tip.style.left = x + 'px';
  tip.style.top = y + 'px';
}

function hideTip() {
  tip.style.display = 'none';
}

// Gap kept between the map and the legend or the floating head and button blocks, in pixels.
const FIT_GAP = 8;
// The stage never shrinks below this height; a smaller window scrolls instead.
const MIN_STAGE_H = 200;

/** Sizes the stage to the free area of the page and fits the map into it beside or above the
 *  legend, so that no card, legend, button or footer covers any part of the map. */
function fitMap() {
  const full = fsOn() === wrap || wrap.classList.contains('fixed');
  if (full) {
    // Head and cards float at the top, buttons and footer at the bottom: the stage is what lies between.
    const wb = wrap.getBoundingClientRect();
    const edge = (sel, side) => {
      const r = wrap.querySelector(sel).getBoundingClientRect();
      return r.height ? r[side] - wb.top : null;
    };
    const top = Math.max(0, ...['.pagehead', '#cards'].map((s) => edge(s, 'bottom')).filter((v) => v !== null)) + FIT_GAP;
    const bottom = Math.min(wb.height, ...['.btnrow', '#foot'].map((s) => edge(s, 'top')).filter((v) => v !== null)) - FIT_GAP;
    stage.style.top = top + 'px';
    stage.style.height = Math.max(MIN_STAGE_H, bottom - top) + 'px';
  } else {
    stage.style.top = '';
    const sb = stage.getBoundingClientRect();
    const padBottom = parseFloat(getComputedStyle(document.body).paddingBottom) || 0;
    const below = wrap.getBoundingClientRect().bottom - sb.bottom + padBottom;
    stage.style.height = Math.max(MIN_STAGE_H, Math.floor(window.innerHeight - (sb.top + window.scrollY) - below)) + 'px';
  }
  const sw = stage.clientWidth;
  const sh = stage.clientHeight;
  const ratio = W / H;
  const lw = legend.offsetWidth;
  const lx = legend.offsetLeft;
  const ly = legend.offsetTop;
  const legendLeft = lx + lw / 2 < sw / 2;
  // Map box of width w centred in the area [x0, x0 + aw] × [0, ah].
  const box = (x0, aw, ah) => {
    const w = Math.max(0, Math.min(aw, ah * ratio));
    return { x: x0 + (aw - w) / 2, y: (ah - w / ratio) / 2, w };
  };
  const clear = (b) => b.x >= lx + lw + FIT_GAP || b.x + b.w <= lx - FIT_GAP || b.y + b.w / ratio <= ly - FIT_GAP;
  const candidates = [
    box(0, sw, sh),
    box(0, sw, ly - FIT_GAP),
    legendLeft ? box(lx + lw + FIT_GAP, sw - lx - lw - FIT_GAP, sh) : box(0, lx - FIT_GAP, sh),
  ].filter(clear);
  const best = candidates.reduce((a, b) => (b.w > a.w ? b : a));
  svg.style.left = best.x + 'px';
  svg.style.top = best.y + 'px';
  svg.style.width = best.w + 'px';
  svg.style.height = best.w / ratio + 'px';
  // Screen pixels per view-box unit at zoom 1: labels keep at least 12 px on the screen by it.
  if (best.w > 0) svg.style.setProperty('--s', best.w / W);
}

/** Lays the map out anew and tells the document (which re-measures its overlays). */
function relayout() {
  fitMap();
  layoutChanged();
}

function fsOn() {
  return document.fullscreenElement || document.webkitFullscreenElement || null;
}

function fsLabel() {
  bFs.textContent = fsOn() ? '退出全屏' : '全屏';
}

function fsFallback() {
  wrap.classList.add('fixed');
  bFs.textContent = '退出全屏';
  relayout();
}

function leaveFallback() {
  wrap.classList.remove('fixed');
  LFFrame.leaveStageFullscreen();
  fsLabel();
  relayout();
}

// While the viewer around the frame holds its stage in full screen, the map shows its fallback
// layout; leaving it (button, Escape) hands the viewer's full screen back.
LFFrame.followStageFullscreen({
  shown: () => wrap.classList.contains('fixed'),
  show: (on) => (on ? fsFallback() : leaveFallback()),
});

function toggleFullscreen() {
  if (wrap.classList.contains('fixed')) return leaveFallback();
  if (fsOn()) {
    const exit = document.exitFullscreen || document.webkitExitFullscreen;
    const done = exit.call(document);
    if (done && done.catch) done.catch(() => {});
    return;
  }
  if (typeof wrap.requestFullscreen === 'function') {
    wrap.requestFullscreen().then(
      () => {
        fsLabel();
        relayout();
      },
      fsFallback,
    );
  } else {
    fsFallback();
  }
}

/** Wheel zoom, double-click reset, full screen and Escape; `before` runs ahead of every zoom or reset. */
function bindView(before) {
  svg.addEventListener(
    'wheel',
    (ev) => {
      ev.preventDefault();
      before();
      zoomAt(ev);
    },
    { passive: false },
  );
  svg.addEventListener('dblclick', () => {
    before();
    resetView();
  });
  svg.addEventListener('pointerleave', hideTip);
  bFs.addEventListener('click', toggleFullscreen);
  for (const type of ['fullscreenchange', 'webkitfullscreenchange']) {
    document.addEventListener(type, () => {
      fsLabel();
      relayout();
    });
  }
  window.addEventListener('resize', relayout);
  // Web fonts or a late style change can move the blocks around the stage.
  if (document.fonts && document.fonts.ready) document.fonts.ready.then(relayout);
  relayout();
  // A used Escape is cancelled, so that the app around the map does not act on it too.
  document.addEventListener('keydown', (ev) => {
    if (ev.key !== 'Escape') return;
    if (wrap.classList.contains('fixed')) leaveFallback();
    else if (!escapePressed()) return;
    ev.preventDefault();
  });
}
