// Turbine-blade material classes as bands: each class is a centre curve widened by a half width
// into a lower and an upper edge, the area between them filled in the class colour.

// Centre points are (year, surface temperature ℃); `hw` is the half width in ℃. A band with a
// `taper` year narrows linearly after it to nothing at its last point.
const CURVES = [
  { name: '普通铸件', hw: 13, dashed: false, pts: [[1950, 900], [1958, 960], [1968, 1005]] },
  { name: '定向凝固超级合金', hw: 14, dashed: false, pts: [[1969, 1040], [1978, 1095], [1988, 1150], [1997, 1195]] },
  { name: '共晶合金', hw: 14, dashed: true, pts: [[1972, 1218], [1982, 1288], [1992, 1352]] },
  { name: '单晶合金', hw: 14, dashed: false, pts: [[1975, 1165], [1985, 1252], [1996, 1325], [2008, 1385], [2017, 1430], [2025, 1455]] },
  { name: '弥散强化超级合金', hw: 14, dashed: false, pts: [[1994, 1400], [2004, 1450], [2014, 1490]] },
  {
    name: '隔热涂层', hw: 14, dashed: false, hoverSuffix: ' · 与单晶基体叠加使用，沿用至今',
    pts: [[1980, 1345], [1990, 1415], [2000, 1470], [2010, 1520], [2017, 1535], [2025, 1555]]
  },
  { name: '纤维增强超级合金', hw: 13, dashed: true, pts: [[1998, 1555], [2008, 1600], [2016, 1630]] },
  { name: '碳-碳', hw: 14, dashed: true, pts: [[2002, 1640], [2018, 1690]] },
  { name: '陶瓷复合材料', hw: 16, dashed: false, taper: 2012, pts: [[1996, 1690], [2010, 1730], [2017, 1746]] }
];

// Label text position (year, ℃) of each curve and the index of the centre point its arrow meets.
const LABEL_POS = [
  { at: [1952, 868], head: 1 },
  { at: [1984, 1035], head: 1 },
  { at: [1969, 1300], head: 0 },
  { at: [1972.5, 1120], head: 0 },
  { at: [2019.5, 1487], head: 1 },
  { at: [1980, 1452], head: 1 },
  { at: [2018.5, 1590], head: 2 },
  { at: [1995, 1648], head: 0 },
  { at: [1993.5, 1730], head: 0 }
];

// Pixels per year and per ℃ of the 960 × 628 export geometry; the live chart recalibrates.
const EXPORT_PX_PER_YEAR = 10.25;
const EXPORT_PX_PER_DEG = 0.569;

const X_RANGE = [1945, 2025];
const Y_RANGE = [850, 1750];

const NOTE = '注：实线带止于右缘＝沿用至今，中途停止＝被后续工艺更替；虚线＝未在服役发动机叶片上应用（研究/试验）';

// Band i takes series colour i; the ninth, hottest class takes the warn colour for band and label.
function bandColour(i) {
  return i < 8 ? LF_THEME.series[i] : FIG_WARN;
}

function labelColour(i) {
  return i < 8 ? LF_THEME.seriesText[i] : FIG_WARN;
}

// Share of the half width left at `year`: 1, falling linearly to 0 at the last point after `taper`.
function taperFactor(curve, year) {
  if (curve.taper === undefined || year <= curve.taper) return 1;
  const end = curve.pts[curve.pts.length - 1][0];
  return Math.max(0, 1 - (year - curve.taper) / (end - curve.taper));
}

// Lower then upper edge of every curve; each upper edge fills down to the trace just before it.
function edgeTraces() {
  return CURVES.flatMap(function (curve, i) {
    const colour = bandColour(i);
    const years = curve.pts.map(function (p) { return p[0]; });
    const edge = function (sign, word) {
      return {
        type: 'scatter',
        mode: 'lines',
        name: curve.name + '（' + word + '）',
        x: years,
        y: curve.pts.map(function (p) { return p[1] + sign * curve.hw * taperFactor(curve, p[0]); }),
        line: { color: colour, width: curve.dashed ? 2.6 : 3, shape: 'spline', dash: curve.dashed ? 'dash' : 'solid' },
        hovertemplate: curve.name + '（' + word + '）：%{x} 年，表面温度 %{y} ℃' + (curve.hoverSuffix || '') + '<extra></extra>'
      };
    };
    const upper = edge(1, '上缘');
    upper.fill = 'tonexty';
    upper.fillcolor = rgba(colour, curve.dashed ? 0.08 : 0.13);
    return [edge(-1, '下缘'), upper];
  });
}

// Head of label i's arrow: the centre point of its curve that LABEL_POS names.
function arrowHead(i) {
  return CURVES[i].pts[LABEL_POS[i].head];
}

// Tail offsets in pixels that put label i's text at its designed data position.
function labelOffset(i, pxPerYear, pxPerDeg) {
  const head = arrowHead(i);
  const at = LABEL_POS[i].at;
  return { ax: (at[0] - head[0]) * pxPerYear, ay: (head[1] - at[1]) * pxPerDeg };
}

// Annotation order matters: 0–8 are the labels (calibrated by index), 9 the trend arrow, 10 the
// note and 11 the footnote; new annotations go after these.
function annotations() {
  const labels = CURVES.map(function (curve, i) {
    const head = arrowHead(i);
    const off = labelOffset(i, EXPORT_PX_PER_YEAR, EXPORT_PX_PER_DEG);
    return {
      x: head[0], y: head[1], ax: off.ax, ay: off.ay,
      text: curve.name,
      font: { family: LF_THEME.font, size: 13.5, color: labelColour(i) },
      showarrow: true, arrowhead: 2, arrowcolor: LF_THEME.series[0], arrowwidth: 2.5
    };
  });
  const trend = {
    x: 2017, y: 1746, ax: -52, ay: 7, text: '',
    showarrow: true, arrowhead: 2, arrowcolor: FIG_WARN, arrowwidth: 4.5
  };
  const note = {
    x: 2006, y: 1295, text: '二代 / 三代 / 四代持续抬升', showarrow: false,
    xanchor: 'center', align: 'center',
    font: { family: LF_THEME.font, size: 12, color: FIG_DIM }
  };
  return labels.concat([trend, note, footnote(NOTE)]);
}

// Fits the label offsets to the plot size before the first plot: the plot area is the chart
// element less the margins, its size rounded as the library rounds it. This spares a second
// layout of the chart while it opens.
function fitLabels(layout, size) {
  const m = layout.margin;
  const w = Math.round(size.width) - m.l - m.r;
  const h = Math.round(size.height) - m.t - m.b;
  if (!(w > 0 && h > 0)) return;
  CURVES.forEach(function (curve, i) {
    Object.assign(layout.annotations[i], labelOffset(i, w / (X_RANGE[1] - X_RANGE[0]), h / (Y_RANGE[1] - Y_RANGE[0])));
  });
}

// Fits the label offsets to the drawn plot size where they differ from it, so the texts land on
// their data positions at any window size; these calibrated offsets become the labels' code
// positions.
function calibrateLabels(gd) {
  const full = gd._fullLayout;
  if (!full || !full.xaxis || !full.yaxis) return undefined;
  const xr = full.xaxis.range;
  const yr = full.yaxis.range;
  const pxX = full.xaxis._length / (xr[1] - xr[0]);
  const pxY = full.yaxis._length / (yr[1] - yr[0]);
  const update = {};
  CURVES.forEach(function (curve, i) {
    const off = labelOffset(i, pxX, pxY);
    const now = gd.layout.annotations[i];
    if (now.ax === off.ax && now.ay === off.ay) return;
    update['annotations[' + i + '].ax'] = off.ax;
    update['annotations[' + i + '].ay'] = off.ay;
  });
  return Object.keys(update).length ? Plotly.relayout(gd, update) : undefined;
}

function buildFigure() {
  return {
    data: edgeTraces(),
    layout: {
      margin: { l: 76, r: 36, t: 20, b: 96 },
      xaxis: figAxis({
        title: '在发动机上应用的年份', grid: false, range: X_RANGE,
        tickvals: [1950, 1960, 1970, 1980, 1990, 2000, 2010, 2020]
      }),
      yaxis: figAxis({ title: '材料的表面温度（℃）', grid: false, range: Y_RANGE, tickvals: [900, 1100, 1300, 1500, 1700] }),
      annotations: annotations()
    },
    beforePlot: fitLabels,
    afterPlot: calibrateLabels
  };
}
