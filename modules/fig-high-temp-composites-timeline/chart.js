// Application windows of high-temperature composites in advanced engines, redrawn at the pixel
// size of the reference drawing: five blob-shaped time windows (year × usable temperature), their
// names outside the plot and orange arrows from the names to the blobs.

// Arrow colour of the reference drawing.
const ORANGE = '#FE6702';

// Pixel edges of the plot area in the reference drawing; outside labels are placed by these.
const REF = { inL: 186, inR: 466, inT: 17, inB: 455 };

// Blob outlines as traced from the reference drawing: [year, lower ℃, upper ℃] at the left end,
// every five years and at the right end (null where only the upper edge has a reading), and the
// polygon's vertex count (one upper and one lower vertex per column of the drawing).
const OUTLINES = [
  {
    name: 'C/C', color: FIG_TEXT, vertices: 94,
    outline: [[1985.25, 1104, 1284], [1990, 1251, 1390], [1995, 1303, 1489], [2000, 1330, 1586], [2005, 1366, 1665],
      [2010, 1380, 1724], [2012.05, null, 1737.5], [2012.67, null, 1737.5], [2013.92, 1473, 1662]]
  },
  {
    name: 'CMC', color: '#0000FF', vertices: 78,
    outline: [[1988.99, 1086, 1118], [1990, 1054, 1162], [1995, 1155, 1239], [2000, 1189, 1306], [2005, 1198, 1358],
      [2010, 1181, 1372], [2012.67, 1322, 1351]]
  },
  {
    name: '低温MMC / 高温MMC', color: LF_THEME.series[7], vertices: 92,
    outline: [[1972.17, 245, 286], [1975, 254, 309], [1980, 274, 348], [1985, 307, 397], [1990, 392, 815],
      [1995, 855, 1033], [2000.21, 997, 1091]]
  },
  {
    name: '金属/超耐热合金', color: LF_THEME.seriesText[0], vertices: 102,
    outline: [[1960.33, 373, 574], [1965, 346, 705], [1970, 588, 770], [1975, 665, 834], [1980, 734, 895],
      [1985, 815, 953], [1990, 879, 984], [1991.48, 935, 975]]
  },
  {
    name: '纤维增韧聚合物（高温）', color: LF_THEME.series[4], vertices: 126,
    outline: [[1962.82, 115, 131], [1965, 108, 138], [1970, 103, 153], [1975, 113, 160], [1980, 127, 177],
      [1985, 157, 213], [1990, 199, 260], [1995, 250, 317], [2000, 301, 398], [2001.45, 349, 403]]
  }
];

// Names outside the plot, at their positions in the reference drawing (pixels).
const LABELS = [
  { text: 'C/C', px: 532, py: 31 },
  { text: 'CMC', px: 537, py: 76 },
  { text: '高温MMC', px: 567, py: 171 },
  { text: '纤维增韧<br>聚合物<br>（高温）', px: 555, py: 322 },
  { text: '金属/超耐热<br>合金', px: 69, py: 293 },
  { text: '低温MMC', px: 59, py: 342 },
  { text: '纤维增韧<br>聚合物', px: 53, py: 426 }
];

// Orange arrows: head at (year, ℃), tail offset in pixels.
const ARROWS = [
  { x: 1995.43, y: 1409.8, ax: 178, ay: -83 },
  { x: 1999.58, y: 1237.5, ax: 154, ay: -77 },
  { x: 1991.9, y: 738.2, ax: 202, ay: -92 },
  { x: 1993.56, y: 275.7, ax: 192, ay: -98 },
  { x: 1965.31, y: 567.6, ax: -97, ay: -36 },
  { x: 1977.77, y: 302.5, ax: -174, ay: -54 },
  { x: 1969.26, y: 131.4, ax: -157, ay: -18 }
];

// The reference drawing's temperature labels, unevenly spaced, each placed at its own value.
const Y_LABELS = [1727, 1227, 727, 227];

const X_RANGE = [1959.08, 2017.24];
const Y_RANGE = [77.7, 1783.7];

function round(v, digits) {
  const f = Math.pow(10, digits);
  return Math.round(v * f) / f;
}

// Monotone cubic interpolation (Fritsch–Carlson) through knots [x, y] with increasing x: between
// two knots the curve never leaves their value range, so a blob never overshoots its outline.
function monotoneCurve(knots) {
  const xs = knots.map((k) => k[0]);
  const ys = knots.map((k) => k[1]);
  const n = knots.length;
  const h = [];
  const d = [];
  for (let i = 0; i < n - 1; i++) {
    h.push(xs[i + 1] - xs[i]);
    d.push((ys[i + 1] - ys[i]) / h[i]);
  }
  const m = [d[0]];
  for (let i = 1; i < n - 1; i++) {
    if (d[i - 1] * d[i] <= 0) {
      m.push(0);
    } else {
      const w1 = 2 * h[i] + h[i - 1];
      const w2 = h[i] + 2 * h[i - 1];
      m.push((w1 + w2) / (w1 / d[i - 1] + w2 / d[i]));
    }
  }
  m.push(d[n - 2]);
  return function (x) {
    let i = 0;
    while (i < n - 2 && x > xs[i + 1]) i++;
    const s = Math.min(Math.max((x - xs[i]) / h[i], 0), 1);
    const s2 = s * s;
    const s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * ys[i] + (s3 - 2 * s2 + s) * h[i] * m[i] +
      (-2 * s3 + 3 * s2) * ys[i + 1] + (s3 - s2) * h[i] * m[i + 1];
  };
}

// Values of an edge at the column years: the monotone curve through its readings, then, where a
// reading falls between two columns, those two columns moved so that the straight segment
// between them passes through the reading (both set to it at a peak or a dip, so the edge stays
// within its readings; both shifted alike elsewhere, so the segment keeps its slope).
function edgeValues(years, knots) {
  const curve = monotoneCurve(knots);
  const v = years.map(curve);
  knots.forEach(function (k, i) {
    const j = years.findIndex((t) => t > k[0]) - 1;
    if (j < 0 || years[j] === k[0]) return;
    const before = knots[i - 1][1];
    const after = knots[i + 1][1];
    if ((k[1] - before) * (after - k[1]) <= 0) {
      v[j] = k[1];
      v[j + 1] = k[1];
      return;
    }
    const w = (k[0] - years[j]) / (years[j + 1] - years[j]);
    const shift = k[1] - (v[j] + (v[j + 1] - v[j]) * w);
    v[j] += shift;
    v[j + 1] += shift;
  });
  return v;
}

// A blob's closed polygon: one column every (span ÷ columns) years from its left to its right
// end, along the upper edge from left to right and back along the lower edge; years to two
// decimals, temperatures to one.
function blobPolygon(blob) {
  const rows = blob.outline;
  const first = rows[0][0];
  const last = rows[rows.length - 1][0];
  const columns = blob.vertices / 2;
  const years = [];
  for (let k = 0; k < columns; k++) years.push(round(first + (last - first) * k / (columns - 1), 2));
  const edge = (col) => edgeValues(years, rows.filter((r) => r[col] !== null).map((r) => [r[0], r[col]]))
    .map((v) => round(v, 1));
  const upper = edge(2);
  const lower = edge(1);
  return {
    x: years.concat(years.slice().reverse()),
    y: upper.concat(lower.reverse())
  };
}

const BLOBS = OUTLINES.map((b) => Object.assign({ name: b.name, color: b.color }, blobPolygon(b)));

// Paper coordinates of a point of the reference drawing, to four decimals.
function paperOf(px, py) {
  return {
    x: round((px - REF.inL) / (REF.inR - REF.inL), 4),
    y: round((REF.inB - py) / (REF.inB - REF.inT), 4)
  };
}

function textFont(size) {
  return { family: LF_THEME.font, size: size, color: FIG_TEXT };
}

function blobTrace(b) {
  return {
    type: 'scatter',
    mode: 'lines',
    name: b.name,
    x: b.x,
    y: b.y,
    fill: 'toself',
    fillcolor: b.color,
    line: { width: 0, color: b.color },
    showlegend: false
  };
}

// Whether (x, y) lies inside the closed polygon xs, ys (even–odd rule).
function insidePolygon(xs, ys, x, y) {
  let inside = false;
  for (let i = 0, j = xs.length - 1; i < xs.length; j = i++) {
    if ((ys[i] > y) !== (ys[j] > y) && x < xs[j] + (xs[i] - xs[j]) * (y - ys[i]) / (ys[j] - ys[i])) inside = !inside;
  }
  return inside;
}

// The topmost blob at (year, ℃), or null.
function blobAt(x, y) {
  for (let i = BLOBS.length - 1; i >= 0; i--) {
    if (insidePolygon(BLOBS[i].x, BLOBS[i].y, x, y)) return BLOBS[i];
  }
  return null;
}

// The hover text of a blob at a reading: its name, then year and temperature.
function blobHoverText(blob, x, y) {
  return blob.name + '\n' + x.toFixed(1) + '年 · ' + Math.round(y) + '℃';
}

// Hover readings of the blobs: name, year and temperature exactly under the pointer, anywhere
// inside a blob. Plotly's own hover could only show the nearest outline vertex, and it misreads
// the pointer once full screen zooms the stage; this maps the pointer through the stage zoom
// like label dragging does, and draws the box inside the stage so that it zooms along.
function blobHover(gd) {
  const tip = document.createElement('div');
  tip.className = 'blobtip';
  document.getElementById('stage').appendChild(tip);

  function hide() {
    tip.classList.remove('on');
  }

  gd.addEventListener('pointermove', function (ev) {
    const xa = gd._fullLayout.xaxis;
    const ya = gd._fullLayout.yaxis;
    const box = gd.getBoundingClientRect();
    const sc = gd.offsetWidth ? box.width / gd.offsetWidth : 1;
    const px = (ev.clientX - box.left) / sc;
    const py = (ev.clientY - box.top) / sc;
    const x = xa.range[0] + (px - xa._offset) * (xa.range[1] - xa.range[0]) / xa._length;
    const y = ya.range[1] - (py - ya._offset) * (ya.range[1] - ya.range[0]) / ya._length;
    // No reading while a button is held (an arrow being dragged) or outside the plot area.
    const blob = ev.buttons === 0 && px >= xa._offset && px <= xa._offset + xa._length &&
      py >= ya._offset && py <= ya._offset + ya._length ? blobAt(x, y) : null;
    if (!blob) {
      hide();
      return;
    }
    tip.textContent = blobHoverText(blob, x, y);
    tip.style.borderColor = blob.color;
    tip.classList.add('on');
    // Beside the pointer, on the side where it fits inside the chart.
    const left = px + 14 + tip.offsetWidth <= gd.offsetWidth ? px + 14 : px - 14 - tip.offsetWidth;
    tip.style.left = left + 'px';
    tip.style.top = Math.max(0, py - tip.offsetHeight / 2) + 'px';
  });
  gd.addEventListener('pointerleave', hide);
  gd.addEventListener('pointerdown', hide);
}

function axisDecorations() {
  return Y_LABELS.map((v) => ({
    xref: 'paper', yref: 'y', x: -0.03, y: v, xanchor: 'right', yanchor: 'middle',
    text: String(v), showarrow: false, font: textFont(13)
  })).concat([{
    xref: 'paper', yref: 'paper', x: -0.27, y: 0.66, xanchor: 'center', yanchor: 'middle', textangle: -90,
    text: '使用温度/℃', showarrow: false, font: textFont(15)
  }, {
    // The reference puts its 2020 tick beyond the plot's right edge; resting on its point, the
    // label lines up with the axis's own tick labels.
    xref: 'paper', yref: 'paper', x: 1.048, y: -0.055, xanchor: 'center', yanchor: 'bottom',
    text: '2020', showarrow: false, font: textFont(13)
  }]);
}

function labelAnnotation(l) {
  const p = paperOf(l.px, l.py);
  return {
    xref: 'paper', yref: 'paper', x: p.x, y: p.y, xanchor: 'center', yanchor: 'middle', align: 'center',
    text: l.text, showarrow: false, font: textFont(20)
  };
}

function arrowAnnotation(a) {
  return {
    xref: 'x', yref: 'y', x: a.x, y: a.y, ax: a.ax, ay: a.ay, text: '', showarrow: true,
    arrowcolor: ORANGE, arrowwidth: 3.5, arrowhead: 2
  };
}

function buildFigure() {
  return {
    data: BLOBS.map(blobTrace),
    layout: {
      // No zoom is promised here: a drag off the labels does nothing.
      dragmode: false,
      width: 760,
      height: 629,
      autosize: false,
      paper_bgcolor: FIG_BG,
      plot_bgcolor: FIG_BG,
      font: textFont(13),
      margin: { l: 228, r: 189, t: 21, b: 71 },
      xaxis: figAxis({
        title: '年代', grid: false, range: X_RANGE, tickvals: [1960, 1970, 1980, 1990, 2000, 2010], ticklen: 5
      }),
      yaxis: figAxis({ title: '', grid: false, range: Y_RANGE, showticklabels: false, ticklen: 5 }),
      // Blob readings come from blobHover.
      hovermode: false,
      annotations: axisDecorations().concat(LABELS.map(labelAnnotation), ARROWS.map(arrowAnnotation))
    },
    afterPlot: blobHover
  };
}
