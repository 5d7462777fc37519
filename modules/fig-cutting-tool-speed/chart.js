// Cutting speed of tool materials, 1750–2000: one smooth curve of lg v (v in m/min, the
// logarithm taken in the data and drawn on a linear axis) with eight tool-material labels.
const READINGS = [
  [1750, 1.0], [1800, 1.0], [1840, 1.02], [1850, 1.08], [1860, 1.15], [1870, 1.2], [1880, 1.3],
  [1890, 1.45], [1900, 1.6], [1905, 1.7], [1910, 1.8], [1915, 1.95], [1920, 2.1], [1925, 2.25],
  [1930, 2.4], [1935, 2.55], [1940, 2.7], [1945, 2.85], [1950, 3.05], [1955, 3.15], [1965, 3.3],
  [1975, 3.42], [1985, 3.52], [1995, 3.6], [2000, 3.65]
];

const LABELS = [
  { text: '碳素工具钢', x: 1800, y: 1.45, color: FIG_AXIS },
  { text: '高速钢', x: 1908, y: 1.28, color: LF_THEME.seriesText[6] },
  { text: '钨钴铬硬质合金', x: 1880.49, y: 1.84, color: LF_THEME.seriesText[5] },
  { text: '烧结碳化钨', x: 1913.11, y: 2.4, color: LF_THEME.seriesText[0] },
  { text: '金属陶瓷', x: 1933.29, y: 2.96, color: LF_THEME.seriesText[4] },
  { text: '立方氮化硼', x: 1957.12, y: 3.53, color: LF_THEME.seriesText[7] },
  { text: '多晶金刚石', x: 1990, y: 3.78, color: LF_THEME.seriesText[1] },
  { text: '陶瓷', x: 1971.92, y: 3.1, color: LF_THEME.seriesText[3] }
];

function buildFigure() {
  return {
    data: [
      {
        type: 'scatter',
        mode: 'lines',
        name: 'lg[切削速度]',
        x: READINGS.map((r) => r[0]),
        y: READINGS.map((r) => r[1]),
        line: { color: LF_THEME.series[0], width: 4, shape: 'spline' },
        hovertemplate: '%{x} 年：lg v = %{y}<extra></extra>'
      },
      textLabels(LABELS, 14, { name: '刀具材料', showlegend: false })
    ],
    layout: {
      margin: { l: 76, r: 36, t: 20, b: 96 },
      xaxis: figAxis({
        title: '年份', range: [1740, 2010],
        tickvals: [1750, 1800, 1850, 1900, 1950, 2000], tickfont: { color: FIG_TEXT, size: 13 }
      }),
      yaxis: figAxis({
        title: 'lg[切削速度（m/min.）]', range: [0.9, 4.1],
        tickvals: [1, 1.5, 2, 2.5, 3, 3.5, 4], tickfont: { color: FIG_TEXT, size: 12 }
      })
    }
  };
}
