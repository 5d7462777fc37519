// Eight structural materials as thick bands of specific strength against Mach number, each with
// a draggable name label.

const S = LF_THEME.series;
const ST = LF_THEME.seriesText;

// Band points are (Mach, specific strength); `label` is where the name sits. Carbon/carbon is ink
// black and stainless steel steel grey by convention, with a dimmer grey for the steel's label.
const MATERIALS = [
  { name: '树脂基复合材料', pts: [[0, 12.6], [1, 12.3], [2, 11.5], [2.6, 9.6]], colour: S[0], label: [1.0, 13.2], labelColour: ST[0] },
  { name: '铝基复合材料', pts: [[0, 9.0], [1, 8.6], [2, 7.8], [2.6, 6.8]], colour: S[1], label: [0.62, 8.0], labelColour: ST[1] },
  { name: '钛基复合材料', pts: [[2, 10.4], [3, 9.6], [4, 8.6]], colour: S[5], label: [3.15, 10.15], labelColour: ST[5] },
  { name: '先进碳碳材料', pts: [[3, 4.4], [3.6, 4.1], [4.2, 3.7]], colour: FIG_TEXT, label: [3.9, 4.6], labelColour: FIG_TEXT },
  { name: '高温合金', pts: [[3.2, 3.6], [3.6, 3.1], [4.0, 2.7]], colour: S[2], label: [3.72, 2.35], labelColour: ST[2] },
  { name: '不锈钢', pts: [[2, 6.2], [2.5, 5.2], [3, 4.1]], colour: FIG_AXIS, label: [2.35, 6.55], labelColour: FIG_DIM },
  { name: '钛', pts: [[2, 9.0], [2.8, 8.2], [3.5, 7.6]], colour: S[7], label: [3.32, 8.45], labelColour: ST[7] },
  { name: '铝', pts: [[0, 6.5], [1, 5.8], [2, 4.6], [2.6, 3.4]], colour: S[4], label: [0.62, 5.05], labelColour: ST[4] }
];

function bandTrace(m) {
  return {
    type: 'scatter',
    mode: 'lines',
    name: m.name,
    x: m.pts.map(function (p) { return p[0]; }),
    y: m.pts.map(function (p) { return p[1]; }),
    line: { color: m.colour, width: 13, shape: 'spline' },
    opacity: 0.92,
    hovertemplate: m.name + '：马赫 %{x}，比强度 %{y}<extra></extra>'
  };
}

function buildFigure() {
  return {
    // All bands first, then the labels, so every label is drawn above every band.
    data: MATERIALS.map(bandTrace).concat(
      textLabels(MATERIALS.map((m) => ({ x: m.label[0], y: m.label[1], text: m.name, color: m.labelColour })), 13.5, { name: '材料名称' })
    ),
    layout: {
      margin: { l: 64, r: 36, t: 20, b: 96 },
      xaxis: figAxis({ title: '马赫数', grid: false, range: [0, 4.5], tickvals: [0, 1, 2, 3, 4] }),
      yaxis: figAxis({ title: '比强度', grid: false, range: [0, 14], tickvals: [0, 2, 4, 6, 8, 10, 12, 14] })
    }
  };
}
