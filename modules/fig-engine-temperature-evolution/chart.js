// Engine operating temperature from the steam engine to the modern turbojet: one smooth curve
// through the readings, three marked points and three arrow labels pointing at them.
const READINGS = [
  [1900, 210], [1920, 230], [1930, 280], [1935, 330], [1940, 420], [1945, 500],
  [1950, 560], [1954, 600], [1960, 700], [1970, 850], [1980, 1050], [1985, 1220]
];
const MARKS = [[1900, 210], [1932, 300], [1984, 1220]];

// Arrow labels: text, arrow head (year, ℃) and the text's pixel offset from the head.
const ARROWS = [
  { text: '蒸汽机', x: 1900, y: 215, ax: -45, ay: 40 },
  { text: '30 年代气冷式航空发动机', x: 1932, y: 300, ax: 95, ay: 45 },
  { text: '现代涡轮喷气发动机', x: 1984, y: 1215, ax: -150, ay: 30 }
];

const FOOTNOTE = '在本世纪内由于采用了现代材料使发动机工作温度急剧上升，<br>因而发动机的理论效率大大提高。';

function buildFigure() {
  return {
    data: [
      {
        type: 'scatter',
        mode: 'lines',
        name: '发动机工作温度',
        x: READINGS.map((r) => r[0]),
        y: READINGS.map((r) => r[1]),
        line: { color: FIG_WARN, width: 4, shape: 'spline' },
        hovertemplate: '%{x} 年：%{y} ℃<extra></extra>'
      },
      {
        type: 'scatter',
        mode: 'markers',
        x: MARKS.map((m) => m[0]),
        y: MARKS.map((m) => m[1]),
        marker: { color: FIG_WARN, size: 6 },
        hoverinfo: 'skip',
        showlegend: false
      }
    ],
    layout: {
      margin: { l: 76, r: 36, t: 20, b: 132 },
      xaxis: figAxis({ title: '年份', range: [1895, 2005], tickvals: [1900, 1920, 1940, 1960, 1980, 2000] }),
      yaxis: figAxis({ title: '发动机工作温度（℃）', range: [0, 1400], tickvals: [0, 200, 400, 600, 800, 1000, 1200, 1400] }),
      annotations: ARROWS.map((a) => ({
        x: a.x, y: a.y, ax: a.ax, ay: a.ay, text: a.text,
        showarrow: true, arrowhead: 2, arrowwidth: 2, arrowcolor: FIG_ACCENT,
        font: { family: LF_THEME.font, size: 14, color: FIG_TEXT }
      })).concat([footnote(FOOTNOTE, { yshift: -72, size: 12 })])
    }
  };
}
