// Relative importance of the material families through history: three thick bands on a time axis
// whose ticks are equally spaced dates (a plain index axis; only the tick texts are non-linear).

const S = LF_THEME.series;
const ST = LF_THEME.seriesText;

// Tick text of time index 0 … 13; data between two dates use fractional indices.
const TICKS = ['10000公元前', '5000', '公元0', '1000', '1500', '1800', '1900', '1940', '1960', '1980', '1990', '2000', '2010', '2020'];

// Band points are (time index, relative importance 0–100). Ceramics have no band.
const BANDS = [
  { name: '金属族', colour: S[5], pts: [[0, 88], [2, 85], [4, 74], [5.5, 58], [7, 44], [8.5, 46], [10, 52], [11, 59], [12, 68], [13, 84]] },
  {
    name: '高分子族', colour: S[2],
    pts: [[0, 56], [2, 53], [3, 49], [4, 42], [5, 34], [6, 26], [6.8, 23], [7.5, 25], [8.5, 31], [9.5, 38], [10.5, 45], [11.5, 51], [12.5, 57], [13, 62]]
  },
  {
    name: '复合材料族', colour: S[4],
    pts: [[0, 36], [2, 34], [3, 31], [4, 26], [5, 20], [6, 13], [6.8, 10], [7.5, 11], [8.5, 15], [9.5, 21], [10.5, 27], [11.5, 34], [12.5, 41], [13, 48]]
  }
];

// Material labels (text, time index, importance, colour); draggable, keyed by their texts.
const LABELS = [
  ['金', 0.26, 96.58, ST[5]], ['铜', 0.69, 95.74, ST[5]], ['青铜', 1.2, 95.13, ST[5]], ['铁', 2.13, 92.13, ST[5]],
  ['铸铁', 3.97, 86.67, ST[5]], ['钢', 5.03, 77.63, ST[5]], ['合金钢', 5.89, 71.39, ST[5]], ['轻合金', 6.41, 67.42, ST[5]],
  ['耐热合金', 6.85, 62.67, ST[5]], ['钛合金', 7.57, 57.57, ST[5]], ['铬合金', 7.61, 52.55, ST[5]],
  ['玻璃态金属', 9.8, 88, ST[5]], ['铝锂合金', 9.8, 81.5, ST[5]], ['双相钢', 9.8, 75, ST[5]], ['微合金钢', 9.8, 68.5, ST[5]],
  ['新型耐热合金', 9.8, 62, ST[5]],
  ['木材', 0.33, 70.05, ST[2]], ['皮革', 0.36, 65.71, ST[2]], ['纤维', 0.38, 61.71, ST[2]], ['皮胶', 2.45, 63.16, ST[2]],
  ['橡胶', 4.25, 48.35, ST[2]], ['胶木', 5.19, 41.13, ST[2]], ['尼龙', 6.08, 33.35, ST[2]], ['有机玻璃', 6.9, 29.31, ST[2]],
  ['导电聚合物', 12.35, 63.1, ST[2]], ['高温聚合物', 11.13, 54.93, ST[2]], ['高模量聚合物', 9.67, 44.78, ST[2]],
  ['稻草', 1.4, 41.5, ST[4]], ['砖', 2.05, 40, ST[4]], ['纸', 2.79, 38.16, FIG_TEXT], ['环氧树脂', 8.4, 37.3, ST[2]],
  ['芳纶增强塑料', 9.58, 29.11, ST[4]], ['碳纤维增强塑料', 8.08, 20.52, ST[4]], ['金属基复合', 10.55, 35.23, ST[4]],
  ['陶瓷基复合', 11.96, 43.98, ST[4]],
  ['韧性工程陶瓷', 11, 14.99, ST[0]], ['先进功能陶瓷', 12.8, 25.92, ST[0]], ['石头', 0.7, 27, ST[0]], ['火石', 1.15, 23.5, ST[0]],
  ['陶器', 1.6, 20, ST[0]], ['玻璃', 2.15, 16.5, ST[0]], ['水泥', 3.02, 10.85, ST[0]], ['耐火材料', 4.04, 5.43, ST[0]],
  ['熔融石膏', 6.11, 3.45, ST[0]], ['金属陶瓷', 7.35, 3.61, ST[0]], ['耐高温陶瓷', 8.76, 5.21, ST[0]]
];

// Family name boxes (text, time index, importance, background), draggable like the labels.
const FAMILIES = [
  ['高分子', 1.36, 67.27, S[2]],
  ['复合材料', 0.5, 45, S[4]],
  ['陶瓷', 0.35, 4, S[0]],
  ['金属', 11.88, 90.25, S[5]]
];

function bandTrace(band) {
  return {
    type: 'scatter',
    mode: 'lines',
    name: band.name,
    x: band.pts.map(function (p) { return p[0]; }),
    y: band.pts.map(function (p) { return p[1]; }),
    line: { color: band.colour, width: 26, shape: 'spline' },
    opacity: 0.88,
    hovertemplate: band.name + '：相对重要性（示意）<extra></extra>'
  };
}

function familyBox(family) {
  return {
    x: family[1], y: family[2], text: '<b>' + family[0] + '</b>', showarrow: false,
    font: { family: LF_THEME.font, size: 14, color: FIG_TEXT },
    bgcolor: family[3], borderpad: 4
  };
}

function buildFigure() {
  return {
    data: BANDS.map(bandTrace).concat(
      textLabels(LABELS.map(([text, x, y, colour]) => ({ x, y, text, color: readableInk(colour) })), 12)
    ),
    layout: {
      // No zoom is promised here: a drag off the labels does nothing.
      dragmode: false,
      paper_bgcolor: FIG_BG,
      plot_bgcolor: FIG_BG,
      margin: { l: 30, r: 24, t: 14, b: 60 },
      xaxis: figAxis({
        title: '', grid: false, range: [-0.4, 13.4],
        tickvals: TICKS.map(function (_, i) { return i; }), ticktext: TICKS,
        tickfont: { color: FIG_TEXT, size: 12 }, ticklen: 5
      }),
      yaxis: { range: [0, 100], visible: false },
      annotations: FAMILIES.map(familyBox)
    }
  };
}
