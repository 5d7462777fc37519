// Specific strength (strength / density, ln × 10⁶) through four centuries: a densely sampled
// curve through the readings, the modern end point and nine material labels along the curve.
const READINGS = [
  [1600, 0.2], [1700, 0.6], [1750, 0.8], [1800, 1.0], [1850, 1.3], [1870, 1.6],
  [1900, 2.3], [1930, 3.2], [1950, 4.6], [1970, 6.5], [1985, 8.0], [2000, 10.0]
];
const SAMPLES = 400;

// Labels from the oldest material to the newest, coloured along the palette.
const LABELS = [
  { text: '石料', x: 1598, y: 1.17, color: FIG_AXIS },
  { text: '木材', x: 1599.58, y: 0.56, color: LF_THEME.seriesText[6] },
  { text: '青铜', x: 1705, y: 1.1, color: LF_THEME.seriesText[5] },
  { text: '铸铁', x: 1751.2, y: 0.39, color: LF_THEME.seriesText[4] },
  { text: '钢', x: 1812, y: 1.55, color: LF_THEME.seriesText[3] },
  { text: '铝', x: 1935.27, y: 1.85, color: LF_THEME.seriesText[2] },
  { text: '复合材料', x: 1899.55, y: 3.7, color: LF_THEME.seriesText[1] },
  { text: '碳纤维增强塑料', x: 1923, y: 5.89, color: LF_THEME.seriesText[0] },
  { text: '芳纶增强塑料', x: 1955.96, y: 9.28, color: FIG_WARN }
];

const FOOTNOTE = '材料强度密度比在不同年代里的进展（由图中可以看出，现代先进材料的强度已比原始材料提高了约 50 倍）';

// Linear interpolation of the readings at year t, held at the end values outside them.
function readingAt(t) {
  const first = READINGS[0];
  const last = READINGS[READINGS.length - 1];
  if (t <= first[0]) return first[1];
  if (t >= last[0]) return last[1];
  let k = 0;
  while (READINGS[k + 1][0] < t) k++;
  const [x0, y0] = READINGS[k];
  const [x1, y1] = READINGS[k + 1];
  return y0 + (y1 - y0) * (t - x0) / (x1 - x0);
}

// Samples the readings at SAMPLES evenly spaced years from the first reading to the last, so the
// spline only rounds the polyline's corners and the curve stops where the readings stop.
function denseCurve() {
  const x0 = READINGS[0][0];
  const span = READINGS[READINGS.length - 1][0] - x0;
  const xs = [];
  const ys = [];
  for (let i = 0; i < SAMPLES; i++) {
    const t = x0 + span * i / (SAMPLES - 1);
    xs.push(t);
    ys.push(readingAt(t));
  }
  return { x: xs, y: ys };
}

function buildFigure() {
  const curve = denseCurve();
  return {
    data: [
      {
        type: 'scatter',
        mode: 'lines',
        name: '强度/密度演进',
        x: curve.x,
        y: curve.y,
        line: { color: FIG_ACCENT, width: 4, shape: 'spline' },
        hoverinfo: 'skip'
      },
      {
        type: 'scatter',
        mode: 'markers',
        name: '现代先进材料',
        x: [2000],
        y: [10],
        marker: { color: FIG_WARN, size: 10, line: { color: FIG_TEXT, width: 1 } },
        hovertemplate: '2000 年：比强度 10（ln×10⁶）<extra></extra>'
      },
      textLabels(LABELS, 14, { name: '材料', showlegend: false })
    ],
    layout: {
      margin: { l: 76, r: 36, t: 20, b: 120 },
      xaxis: figAxis({
        title: '年份', grid: false, ticklen: 8,
        range: [1550, 2050], tickvals: [1600, 1700, 1800, 1900, 2000]
      }),
      yaxis: figAxis({
        title: '强度/密度（ln × 10' + sup('6') + '）', grid: false, ticklen: 8,
        range: [0, 10.4], tickvals: [0, 2, 4, 6, 8, 10]
      }),
      annotations: [footnote(FOOTNOTE, { yshift: -70, size: 12 })]
    }
  };
}
