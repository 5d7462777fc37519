// Texts that grow with a responsive chart in full screen. The code's font sizes are chosen for the
// viewer's 960 × 642 px chart; in full screen (or its overlay) the chart's texts, its margins and
// the pixel shifts of its annotations are multiplied by how much larger the chart is than that
// in its tighter direction (at least 1, at most 2), so titles keep their room and footnotes their
// distance from the axis. While the chart is presented every text is also at least
// PRESENT_MIN_PX on the screen and every label's ink reads at 4.5 : 1 (readableInk), so that the
// class reads them from the back of the room. A fixed-pixel chart keeps its factor 1 (its stage
// zooms) and takes only a floor, divided by the zoom: PRESENT_MIN_PX while presented, else
// PAGE_MIN_PX, which matters where a small window shrinks the stage. This is a relayout, not a CSS zoom, so the library's hover and drag positions stay
// exact. Leaving full screen writes the code's values back unchanged, and the PNG export always
// draws with them.
const TEXT_REF_W = 960;
const TEXT_REF_H = 642;
const TEXT_MAX_SCALE = 2;
const PRESENT_MIN_PX = 18;
const PAGE_MIN_PX = 12;

// The chart's scalable numbers as the code set them: relayout keys of the layout with their
// values, and the text traces' font sizes (a number or one per point) by trace index; and the
// labels' inks: relayout keys with colours, and the text traces' colours by trace index.
function textBase(gd) {
  const layout = [];
  const inks = [];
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
    if (a.text && a.font && typeof a.font.color === 'string') inks.push(['annotations[' + i + '].font.color', a.font.color]);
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
    if (typeof size === 'number' || Array.isArray(size)) traces.push([i, size, t.textfont.color]);
  });
  return { layout, inks, traces };
}

// `value` times `f`, to a tenth of a pixel (margins to whole pixels), a font size at least `floor`;
// `f` 1 with no floor gives `value` itself.
function scaledValue(key, value, f, floor) {
  if (Array.isArray(value)) return value.map((v) => scaledValue(key, v, f, floor));
  const font = key.endsWith('size');
  if (f === 1 && !(font && value < floor)) return value;
  const digits = key.startsWith('margin.') ? 1 : 10;
  const scaled = Math.round(value * f * digits) / digits;
  return font ? Math.max(scaled, Math.ceil(floor * 10) / 10) : scaled;
}

// The factor the chart's texts take now: 1 outside full screen and for a fixed-pixel chart.
function textFactor(full) {
  if (!full || FIT_STAGE) return 1;
  const f = Math.min(chartEl.clientWidth / TEXT_REF_W, chartEl.clientHeight / TEXT_REF_H);
  return Math.min(TEXT_MAX_SCALE, Math.max(1, f));
}

// The smallest font size in layout pixels: the screen's minimum over the zoom of a fixed-pixel
// stage; 0 for a responsive chart that is not presented.
function textFloor() {
  const zoom = FIT_STAGE ? Number(stageEl.getAttribute('data-lffs')) || 1 : 1;
  if (LFFrame.presented()) return PRESENT_MIN_PX / zoom;
  return FIT_STAGE ? PAGE_MIN_PX / zoom : 0;
}

// A label's ink (one colour, one per point or none) made readable on the chart's page.
function inkOf(colour) {
  if (Array.isArray(colour)) return colour.map(inkOf);
  return typeof colour === 'string' ? readableInk(colour) : colour;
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
  let current = { f: 1, floor: 0, presented: false };
  gd._lfExportLayout = (layout) => {
    base.layout.concat(base.inks).forEach(([key, v]) => setPath(layout, key, v));
    return layout;
  };
  gd._lfExportData = (data) => {
    base.traces.forEach(([i, size, ink]) => {
      setPath(data[i], 'textfont.size', size);
      if (ink !== undefined) setPath(data[i], 'textfont.color', ink);
    });
    return data;
  };
  return function refit() {
    const f = textFactor(isFull());
    const floor = textFloor();
    const presented = LFFrame.presented();
    const same = Math.abs(f - current.f) < 0.01 && (f === 1) === (current.f === 1) &&
      Math.abs(floor - current.floor) < 0.05 && presented === current.presented;
    if (same) return undefined;
    current = { f, floor, presented };
    const inked = (c) => (presented ? inkOf(c) : c);
    const layout = {};
    base.layout.forEach(([key, v]) => { layout[key] = scaledValue(key, v, f, floor); });
    base.inks.forEach(([key, c]) => { layout[key] = inked(c); });
    if (!base.traces.length) return Plotly.relayout(gd, layout);
    const data = {
      'textfont.size': base.traces.map(([, v]) => scaledValue('textfont.size', v, f, floor)),
      'textfont.color': base.traces.map(([, , c]) => inked(c))
    };
    return Plotly.update(gd, data, layout, base.traces.map(([i]) => i));
  };
}
