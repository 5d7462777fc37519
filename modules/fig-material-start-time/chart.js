// When humankind began to use nine classes of materials, on a beam of years before today.
// The time axis is logarithmic by hand: every position (traces, shapes and annotations) is the
// decimal logarithm of an age on one linear, reversed axis, so all elements share one
// coordinate system. The axes themselves are hidden; beam, decade marks and the today gate are
// shapes.
const T = LF_THEME;
const YEAR_NOW = 2026;

// In time order; the ninth colour after the eight series colours is warn.
const NODES = [
  { name: '石器', era: '100 万年前', age: 1000000 },
  { name: '陶器', era: '约 1 万年前', age: 10000 },
  { name: '青铜', era: '公元前 5000 年', age: YEAR_NOW + 5000 },
  { name: '铁器', era: '公元前 1200 年', age: YEAR_NOW + 1200 },
  { name: '水泥', era: '公元 0 年', age: YEAR_NOW },
  { name: '钢', era: '公元 1800 年', age: YEAR_NOW - 1800 },
  { name: '高分子材料', era: '20 世纪初', age: 119 },
  { name: '硅', era: '公元 1950 年', age: YEAR_NOW - 1950 },
  { name: '先进复合材料', era: '21 世纪', age: 26 }
].map((n, i) => Object.assign(n, { x: Math.log10(n.age), color: i < 8 ? T.series[i] : T.warn }));

// Label side (+1 above the beam, −1 below) and horizontal shift in screen pixels, positive
// towards the past (left, the axis being reversed).
const PLACE = [
  { side: 1, shift: 0 }, { side: -1, shift: 24 }, { side: 1, shift: 26 }, { side: -1, shift: -28 },
  { side: 1, shift: -20 }, { side: -1, shift: 22 }, { side: 1, shift: 30 }, { side: -1, shift: -28 },
  { side: 1, shift: -20 }
];

// Plot width in pixels over the decades shown.
const PX_DEC = 932 / 6.84;
const XR0 = 6.42;
const XR1 = -0.42;

const TIME_MARKS = [
  [6, '100 万年'], [5, '10 万年'], [4, '1 万年'], [3, '1000 年'], [2, '100 年'], [1, '10 年']
];

const LABEL_Y = 0.52;
const LEADER_REACH = 0.66;

/** Label anchor of node i in data units. */
function labelPos(i) {
  return { x: NODES[i].x + PLACE[i].shift / PX_DEC, y: PLACE[i].side * LABEL_Y };
}

/** "100 万" for ages of ten thousand years and more, else the plain number. */
function ageText(age) {
  return age >= 10000 ? age / 10000 + ' 万' : String(age);
}

function hoverText(n) {
  return '<b>' + n.name + '</b>　' + n.era + '<br>距今 ' + ageText(n.age) + ' 年';
}

function line(x0, y0, x1, y1, width, color, dash) {
  return {
    type: 'line', xref: 'x', yref: 'y', layer: 'below', x0: x0, y0: y0, x1: x1, y1: y1,
    line: { width: width, color: color, dash: dash || 'solid' }
  };
}

function shapes() {
  return [
    line(XR0, 0, 0, 0, 9, rgba(T.axis, 0.16)),
    line(XR0, 0, 0, 0, 1.8, T.axis),
    line(0, -0.95, 0, 0.95, 7, rgba(T.accent, 0.13)),
    line(0, -0.95, 0, 0.95, 1.8, T.accent, 'dot')
  ].concat(TIME_MARKS.map((m) => line(m[0], -0.045, m[0], 0.045, 1, T.axis)));
}

function traces() {
  const xs = NODES.map((n) => n.x);
  const zeros = NODES.map(() => 0);
  const leaders = NODES.map((n, i) => ({
    type: 'scatter', mode: 'lines', x: [n.x, labelPos(i).x], y: [0, labelPos(i).y * LEADER_REACH],
    line: { width: 1.3, color: n.color }, opacity: 0.5, hoverinfo: 'skip'
  }));
  // The glow of every node in three layers, widest first, then the today dot's three: one trace,
  // whose points are drawn in this order (the library lays out and draws every trace on its own,
  // which a trace per layer would pay for when the chart opens).
  const nodeLayers = [[26, 0.13], [13, 0.4], [7, 1]];
  const todayLayers = [[26, rgba(T.accent, 0.16)], [13, rgba(T.accent, 0.45)], [6.5, T.accent]];
  const glow = { x: [], y: [], size: [], color: [] };
  const dot = (x, size, color) => {
    glow.x.push(x);
    glow.y.push(0);
    glow.size.push(size);
    glow.color.push(color);
  };
  nodeLayers.forEach(([size, a]) => NODES.forEach((n) => dot(n.x, size, rgba(n.color, a))));
  todayLayers.forEach(([size, color]) => dot(0, size, color));
  // Opacity and outline spelled out: with one size per point the library would give the dots
  // its bubble defaults (0.7 opacity, a 1 px outline).
  const glowTrace = {
    type: 'scatter', mode: 'markers', x: glow.x, y: glow.y,
    marker: { size: glow.size, color: glow.color, opacity: 1, line: { width: 0 } }, hoverinfo: 'skip'
  };
  // Invisible, larger markers on top carry the hover texts, so the whole glow answers the pointer.
  const hoverLayer = {
    type: 'scatter', mode: 'markers', x: xs, y: zeros,
    marker: { size: 30, color: 'rgba(0,0,0,0)', opacity: 0 },
    hovertext: NODES.map(hoverText),
    hovertemplate: '%{hovertext}<extra></extra>',
    hoverlabel: {
      bgcolor: T.panel, bordercolor: NODES.map((n) => n.color),
      font: { family: T.font, size: 13, color: T.text }
    }
  };
  return leaders.concat([glowTrace, hoverLayer]);
}

function annotations() {
  const labels = NODES.map((n, i) => {
    const p = labelPos(i);
    return {
      x: p.x, y: p.y, showarrow: false, xanchor: 'center', yanchor: PLACE[i].side > 0 ? 'bottom' : 'top',
      align: 'center', font: { family: T.font, size: 16, color: FIG_TEXT },
      // The era line is sized relative to the name (12 px under a 16 px name), so it follows
      // the name when full screen enlarges the texts.
      text: '<b>' + n.name + '</b><br><span style="font-size:' + (12 / 16) + 'em;color:' + FIG_DIM + '">' + n.era + '</span>'
    };
  });
  const decades = TIME_MARKS.map((m) => ({
    xref: 'x', yref: 'y', x: m[0], y: -0.38, showarrow: false, xanchor: 'center', yanchor: 'top',
    text: m[1], font: { family: T.font, size: 12, color: FIG_DIM }
  }));
  // Right of the gate with a fixed gap in pixels, so the dotted line never runs through the word.
  const today = {
    xref: 'x', yref: 'y', x: 0, y: 0.98, showarrow: false, xanchor: 'left', yanchor: 'top', xshift: 8,
    text: '<b>今天</b>', font: { family: T.font, size: 13, color: FIG_ACCENT }
  };
  return labels.concat(decades, [today]);
}

function buildFigure() {
  return {
    data: traces(),
    layout: {
      // No zoom is promised here: a drag off the labels does nothing.
      dragmode: false,
      paper_bgcolor: FIG_BG,
      plot_bgcolor: FIG_BG,
      margin: { l: 14, r: 14, t: 8, b: 28 },
      hovermode: 'closest',
      hoverlabel: { bgcolor: FIG_PANEL, bordercolor: FIG_AXIS, font: { family: T.font, size: 13, color: FIG_TEXT } },
      xaxis: { range: [XR0, XR1], visible: false, fixedrange: true },
      yaxis: { range: [-1.55, 1.55], domain: [0.1, 0.9], visible: false, fixedrange: true },
      shapes: shapes(),
      annotations: annotations()
    },
    config: { scrollZoom: false }
  };
}
