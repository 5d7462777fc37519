// Specific strength against service temperature: the hatched envelope of conventional alloys
// (titanium and superalloys) beneath five bubbles of advanced materials.

// Envelope readings of conventional materials: [specific strength, service temperature ℃].
const ENVELOPE = [[0, 1100], [10, 1080], [20, 1030], [35, 930], [50, 760], [65, 560], [80, 370], [92, 220], [100, 120]];

// Bubbles: caption (lines broken by <br>), position, radius in pixels, colour.
const BUBBLES = [
  { caption: '金属基<br>复合材料', x: 30, y: 1450, r: 46, color: LF_THEME.series[1] },
  { caption: '陶瓷', x: 55, y: 1620, r: 38, color: LF_THEME.series[7] },
  { caption: '金属间化<br>合物及其<br>复合材料', x: 75, y: 1150, r: 58, color: LF_THEME.series[6] },
  { caption: '陶瓷基<br>复合材料', x: 105, y: 1560, r: 52, color: LF_THEME.series[4] },
  { caption: '碳/碳<br>复合材料', x: 133, y: 2070, r: 54, color: FIG_TEXT }
];

// A bubble's marker size (its diameter in pixels) per pixel of listed radius.
const BUBBLE_DIAMETER_PER_RADIUS = 2.6;

const REGION_NAME = '传统材料（钛合金和高温合金）';

// The area between the envelope readings and the x axis: the readings, then the same x values
// back along y = 0, closed by the "toself" fill.
function envelopeRegion(points) {
  const xs = points.map((p) => p[0]);
  return {
    x: xs.concat(xs.slice().reverse()),
    y: points.map((p) => p[1]).concat(xs.map(() => 0))
  };
}

// The bubbles in one marker trace, then their captions in one text trace, each in the bubbles'
// order: the library lays out and draws every trace on its own, which two traces per bubble
// would pay for when the chart opens. A point drawn later lies above an earlier one, as a later
// trace would; captions lie above every bubble.
function bubbleTraces() {
  return [{
    type: 'scatter',
    mode: 'markers',
    name: '先进材料',
    x: BUBBLES.map((b) => b.x),
    y: BUBBLES.map((b) => b.y),
    marker: {
      symbol: 'circle', size: BUBBLES.map((b) => b.r * BUBBLE_DIAMETER_PER_RADIUS), color: BUBBLES.map((b) => b.color),
      opacity: 0.92, line: { color: FIG_BG, width: 2 }
    },
    cliponaxis: false,
    hovertemplate: BUBBLES.map((b) => b.caption.replace(/<br>/g, '') + '<extra></extra>')
  }, {
    type: 'scatter',
    mode: 'text',
    name: '先进材料名称',
    x: BUBBLES.map((b) => b.x),
    y: BUBBLES.map((b) => b.y),
    text: BUBBLES.map((b) => b.caption),
    textposition: 'middle center',
    textfont: { family: LF_THEME.font, size: 13, color: FIG_BG },
    cliponaxis: false,
    hoverinfo: 'skip'
  }];
}

function buildFigure() {
  const region = envelopeRegion(ENVELOPE);
  return {
    data: [{
      type: 'scatter',
      mode: 'lines',
      name: '传统材料包络',
      x: ENVELOPE.map((p) => p[0]),
      y: ENVELOPE.map((p) => p[1]),
      line: { color: FIG_WARN, width: 3, shape: 'spline' },
      hovertemplate: '传统材料包络：%{x}，%{y} ℃<extra></extra>'
    }, {
      type: 'scatter',
      mode: 'lines',
      name: REGION_NAME,
      x: region.x,
      y: region.y,
      fill: 'toself',
      fillcolor: 'rgba(236,72,153,0.16)',
      fillpattern: { shape: '/', fgcolor: 'rgba(236,72,153,0.55)', bgcolor: 'rgba(0,0,0,0)', size: 7 },
      line: { width: 0 },
      showlegend: false,
      // A filled region answers hover with its scalar text (Plotly applies no template there).
      hoveron: 'fills',
      text: REGION_NAME + '区域',
      hoverinfo: 'text'
    }].concat(bubbleTraces()),
    layout: {
      margin: { l: 76, r: 36, t: 40, b: 120 },
      xaxis: figAxis({ title: '比强度 / MPa·(g·cm' + sup('-3') + ')' + sup('-1'), grid: false, range: [0, 165], tickvals: [0, 100] }),
      yaxis: figAxis({ title: '工作温度 / ℃', grid: false, range: [0, 2300], tickvals: [537, 1093, 1649, 2204] }),
      annotations: [{
        x: 38,
        y: 520,
        text: '传统材料<br>（钛合金和高温合金）',
        showarrow: false,
        font: { family: LF_THEME.font, size: 14, color: FIG_TEXT },
        bgcolor: 'rgba(255,255,255,0.92)',
        bordercolor: FIG_AXIS,
        borderwidth: 1,
        borderpad: 5
      }, footnote('不同材料的比强度和工作温度的比较', { yshift: -70, size: 13, color: FIG_WARN })]
    }
  };
}
