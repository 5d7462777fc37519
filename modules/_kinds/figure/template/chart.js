// Sample chart of the blank figure: one series in the accent colour.
const SAMPLE_X = [1, 2, 3, 4];
const SAMPLE_Y = [2, 5, 3, 6];

function buildFigure() {
  return {
    data: [{
      type: 'scatter',
      mode: 'lines+markers',
      name: '示例系列',
      x: SAMPLE_X,
      y: SAMPLE_Y,
      line: { color: FIG_ACCENT, width: 3 },
      marker: { color: FIG_ACCENT, size: 8 },
      hovertemplate: '示例系列：%{x}，%{y}<extra></extra>'
    }],
    layout: {
      margin: { l: 64, r: 28, t: 24, b: 96 },
      xaxis: figAxis({ title: 'X 轴', range: [0.5, 4.5], tickvals: [1, 2, 3, 4] }),
      yaxis: figAxis({ title: 'Y 轴', range: [0, 7], tickvals: [0, 2, 4, 6] })
    }
  };
}
