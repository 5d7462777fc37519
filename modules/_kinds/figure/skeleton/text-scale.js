// Texts that grow with a responsive chart in full screen. The code's font sizes are chosen for the
// viewer's 960 × 642 px chart; in full screen (or its overlay) the chart's texts, its margins and
// the pixel shifts of its annotations are multiplied by how much larger the chart is than that
// in its tighter direction (at least 1, at most 2), so titles keep their room and footnotes their
// distance from the axis. This is a relayout, not a CSS zoom, so the library's hover and drag
// positions stay exact. Leaving full screen writes the code's values back unchanged, and the PNG
// export always draws with them.
const TEXT_REF_W = 960;
const TEXT_REF_H = 642;
const TEXT_MAX_SCALE = 2;

// The chart's scalable numbers as the code set them: relayout keys of the layout with their
// values, and the text traces' font sizes (a number or one per point) by trace index.
function textBase(gd) {
  const layout = [];
  const L = gd.layout;
  const add = (key, v) => {
    if (typeof v === 'number' && v !== 0) layout.push([key, v]);
  };
  const fontOf = (o) => (o && o.font ? o.font.size : undefined);
  add('font.size', fontOf(L));
  Object.keys(L).filter((name) => /^[xy]axis\d*$/.test(name)).forEach((name) => {
    const axis = L[name] || {};
    add(name + '.title.font.size', fontOf(axis.title));
    add(name + '.tickfont.size', axis.tickfont && axis.tickfont.size);
  });
  (L.annotations || []).forEach((a, i) => {
    add('annotations[' + i + '].font.size', fontOf(a));
    add('annotations[' + i + '].xshift', a.xshift);
    add('annotations[' + i + '].yshift', a.yshift);
  });
  add('legend.font.size', fontOf(L.legend));
  add('hoverlabel.font.size', fontOf(L.hoverlabel));
  ['l', 'r', 't', 'b'].forEach((side) => add('margin.' + side, L.margin && L.margin[side]));
  const traces = [];
  gd.data.forEach((t, i) => {
    const size = t.textfont && t.textfont.size;
    if (typeof size === 'number' || Array.isArray(size)) traces.push([i, size]);
  });
  return { layout, traces };
}

// `value` times `f`, to a tenth of a pixel (margins to whole pixels); `f` 1 gives `value` itself.
function scaledValue(key, value, f) {
  if (f === 1) return value;
  if (Array.isArray(value)) return value.map((v) => scaledValue(key, v, f));
  const digits = key.startsWith('margin.') ? 1 : 10;
  return Math.round(value * f * digits) / digits;
}

// The factor the chart's texts take now: 1 outside full screen.
function textFactor(full) {
  if (!full) return 1;
  const f = Math.min(chartEl.clientWidth / TEXT_REF_W, chartEl.clientHeight / TEXT_REF_H);
  return Math.min(TEXT_MAX_SCALE, Math.max(1, f));
}

// Sets `key` ("a.b[2].c") of the plain object `obj` to `value` where that path exists.
function setPath(obj, key, value) {
  const parts = key.replace(/\[(\d+)\]/g, '.$1').split('.');
  let o = obj;
  for (const p of parts.slice(0, -1)) {
    if (!o || typeof o !== 'object') return;
    o = o[p];
  }
  if (o && typeof o === 'object') o[parts[parts.length - 1]] = value;
}

// Follows full screen with the chart's texts from now on (after it is drawn); `isFull` tells
// whether the page is in full screen. Returns the function to call after every refit.
function followTextScale(gd, isFull) {
  const base = textBase(gd);
  let current = 1;
  gd._lfExportLayout = (layout) => {
    base.layout.forEach(([key, v]) => setPath(layout, key, v));
    return layout;
  };
  gd._lfExportData = (data) => {
    base.traces.forEach(([i, v]) => setPath(data[i], 'textfont.size', v));
    return data;
  };
  return function refit() {
    const f = textFactor(isFull());
    if (Math.abs(f - current) < 0.01 && (f === 1) === (current === 1)) return undefined;
    current = f;
    const layout = {};
    base.layout.forEach(([key, v]) => { layout[key] = scaledValue(key, v, f); });
    if (!base.traces.length) return Plotly.relayout(gd, layout);
    const data = { 'textfont.size': base.traces.map(([, v]) => scaledValue('', v, f)) };
    return Plotly.update(gd, data, layout, base.traces.map(([i]) => i));
  };
}
