import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { readFigureSource, REPO_ROOT } from '../_kinds/figure/generate.mjs';
import { evaluateFigure, loadTheme } from '../_kinds/figure/evaluate.mjs';

const ID = 'fig-high-temp-composites-timeline';
const source = readFigureSource(path.join(REPO_ROOT, 'modules', ID));
const fig = evaluateFigure({ id: ID, ...source });
const theme = loadTheme();

// The traced outlines: name, colour, vertex count and [year, lower ℃, upper ℃] readings
// (null where only the upper edge has one).
const OUTLINES = [
  ['C/C', theme.text, 94, [[1985.25, 1104, 1284], [1990, 1251, 1390], [1995, 1303, 1489], [2000, 1330, 1586],
    [2005, 1366, 1665], [2010, 1380, 1724], [2012.05, null, 1737.5], [2012.67, null, 1737.5], [2013.92, 1473, 1662]]],
  ['CMC', '#0000FF', 78, [[1988.99, 1086, 1118], [1990, 1054, 1162], [1995, 1155, 1239], [2000, 1189, 1306],
    [2005, 1198, 1358], [2010, 1181, 1372], [2012.67, 1322, 1351]]],
  ['低温MMC / 高温MMC', theme.series[7], 92, [[1972.17, 245, 286], [1975, 254, 309], [1980, 274, 348], [1985, 307, 397],
    [1990, 392, 815], [1995, 855, 1033], [2000.21, 997, 1091]]],
  ['金属/超耐热合金', theme.seriesText[0], 102, [[1960.33, 373, 574], [1965, 346, 705], [1970, 588, 770], [1975, 665, 834],
    [1980, 734, 895], [1985, 815, 953], [1990, 879, 984], [1991.48, 935, 975]]],
  ['纤维增韧聚合物（高温）', theme.series[4], 126, [[1962.82, 115, 131], [1965, 108, 138], [1970, 103, 153], [1975, 113, 160],
    [1980, 127, 177], [1985, 157, 213], [1990, 199, 260], [1995, 250, 317], [2000, 301, 398], [2001.45, 349, 403]]]
];

// A blob's columns and its two edges read left to right.
function edges(trace) {
  const n = trace.x.length / 2;
  return { years: trace.x.slice(0, n), upper: trace.y.slice(0, n), lower: trace.y.slice(n).reverse() };
}

// The polygon's edge at year t, read along its straight segments.
function readAt(years, values, t) {
  const j = years.findIndex((y) => y >= t);
  if (years[j] === t) return values[j];
  return values[j - 1] + (values[j] - values[j - 1]) * (t - years[j - 1]) / (years[j] - years[j - 1]);
}

function inside(trace, x, y) {
  let hit = false;
  for (let i = 0, j = trace.x.length - 1; i < trace.x.length; j = i++) {
    const [xi, yi, xj, yj] = [trace.x[i], trace.y[i], trace.x[j], trace.y[j]];
    if ((yi > y) !== (yj > y) && x < xj + (xi - xj) * (y - yi) / (yj - yi)) hit = !hit;
  }
  return hit;
}

describe('blobs', () => {
  it('are five filled polygons of 492 vertices, each running along its upper edge and back along its lower', () => {
    expect(fig.data.map((t) => [t.name, t.fillcolor, t.x.length])).toEqual(OUTLINES.map(([n, c, v]) => [n, c, v]));
    for (const t of fig.data) {
      expect(t).toMatchObject({ fill: 'toself', line: { width: 0 }, showlegend: false });
      const n = t.x.length / 2;
      expect(t.x.slice(n)).toEqual(t.x.slice(0, n).reverse());
    }
  });

  it.each(OUTLINES)('%s: one column every 0.62–0.63 years from end to end, meeting every outline reading', (name, _c, _v, rows) => {
    const { years, upper, lower } = edges(fig.data.find((t) => t.name === name));
    expect([years[0], years.at(-1)]).toEqual([rows[0][0], rows.at(-1)[0]]);
    const steps = years.slice(1).map((y, i) => y - years[i]);
    expect(Math.min(...steps)).toBeGreaterThanOrEqual(0.615);
    expect(Math.max(...steps)).toBeLessThanOrEqual(0.635);
    for (const [year, lo, hi] of rows) {
      if (lo !== null) expect(Math.abs(readAt(years, lower, year) - lo), `${name} lower at ${year}`).toBeLessThanOrEqual(0.5);
      expect(Math.abs(readAt(years, upper, year) - hi), `${name} upper at ${year}`).toBeLessThanOrEqual(0.5);
    }
  });

  it.each(OUTLINES)('%s: stays within its outline and never crosses its own edges', (name, _c, _v, rows) => {
    const { years, upper, lower } = edges(fig.data.find((t) => t.name === name));
    const lows = rows.map((r) => r[1]).filter((v) => v !== null);
    const highs = rows.map((r) => r[2]);
    // Between two readings an edge keeps within their range: no overshoot beyond the tracing.
    const within = (values, col) => {
      const knots = rows.filter((r) => r[col] !== null);
      years.forEach((t, i) => {
        const k = knots.findIndex((r) => r[0] >= t);
        const pair = k === 0 ? [knots[0][col]] : [knots[k - 1][col], knots[k][col]];
        expect(values[i], `${name} at ${t}`).toBeGreaterThanOrEqual(Math.min(...pair) - 1e-9);
        expect(values[i], `${name} at ${t}`).toBeLessThanOrEqual(Math.max(...pair) + 1e-9);
      });
    };
    within(lower, 1);
    within(upper, 2);
    expect(Math.min(...lower)).toBe(Math.min(...lows));
    expect(Math.max(...upper)).toBe(Math.max(...highs));
    years.forEach((t, i) => expect(upper[i], `${name} at ${t}`).toBeGreaterThan(lower[i]));
  });

  it('keeps the C/C peak of 1737.5 ℃ flat from 2012.05 to 2012.67', () => {
    const { years, upper } = edges(fig.data[0]);
    expect(years.filter((t, i) => upper[i] === 1737.5)).toEqual([2012.05, 2012.67]);
  });

  it('puts every orange arrow head inside the blob its label names', () => {
    const arrows = fig.layout.annotations.filter((a) => a.showarrow);
    const targets = ['C/C', 'CMC', '低温MMC / 高温MMC', '纤维增韧聚合物（高温）', '金属/超耐热合金', '低温MMC / 高温MMC', '纤维增韧聚合物（高温）'];
    expect(arrows).toHaveLength(targets.length);
    arrows.forEach((a, i) => {
      const hits = fig.data.filter((t) => inside(t, a.x, a.y)).map((t) => t.name);
      expect(hits, `arrow ${i}`).toEqual([targets[i]]);
    });
  });
});

describe('annotations and layout', () => {
  it('lists the axis decorations, the seven labels at their paper positions, then the seven arrows', () => {
    const an = fig.layout.annotations;
    expect(an.map((a) => a.text)).toEqual(['1727', '1227', '727', '227', '使用温度/℃', '2020',
      'C/C', 'CMC', '高温MMC', '纤维增韧<br>聚合物<br>（高温）', '金属/超耐热<br>合金', '低温MMC', '纤维增韧<br>聚合物',
      '', '', '', '', '', '', '']);
    expect(an.slice(0, 4).map((a) => [a.xref, a.x, a.yref, a.y, a.xanchor])).toEqual(
      [1727, 1227, 727, 227].map((v) => ['paper', -0.03, 'y', v, 'right']));
    expect(an[4]).toMatchObject({ xref: 'paper', yref: 'paper', x: -0.27, y: 0.66, textangle: -90, font: { size: 15 } });
    expect(an[5]).toMatchObject({ xref: 'paper', yref: 'paper', x: 1.048, y: -0.055, xanchor: 'center' });
    expect(an.slice(6, 13).map((a) => [a.xref, a.yref, a.x, a.y, a.font.size, a.showarrow])).toEqual([
      [1.2357, 0.968], [1.2536, 0.8653], [1.3607, 0.6484], [1.3179, 0.3037], [-0.4179, 0.3699], [-0.4536, 0.258], [-0.475, 0.0662]
    ].map(([x, y]) => ['paper', 'paper', x, y, 20, false]));
    expect(an.slice(13).map((a) => [a.x, a.y, a.ax, a.ay, a.arrowcolor, a.arrowwidth, a.arrowhead])).toEqual([
      [1995.43, 1409.8, 178, -83], [1999.58, 1237.5, 154, -77], [1991.9, 738.2, 202, -92], [1993.56, 275.7, 192, -98],
      [1965.31, 567.6, -97, -36], [1977.77, 302.5, -174, -54], [1969.26, 131.4, -157, -18]
    ].map((a) => [...a, '#FE6702', 3.5, 2]));
  });

  it('is laid out in fixed pixels: 760 × 629 with a 343 × 537 plot area', () => {
    const { layout } = fig;
    expect(layout).toMatchObject({ width: 760, height: 629, autosize: false, margin: { l: 228, r: 189, t: 21, b: 71 } });
    expect(layout.width - layout.margin.l - layout.margin.r).toBe(343);
    expect(layout.height - layout.margin.t - layout.margin.b).toBe(537);
    expect(layout.xaxis).toMatchObject({ range: [1959.08, 2017.24], tickvals: [1960, 1970, 1980, 1990, 2000, 2010], ticklen: 5 });
    expect(layout.yaxis).toMatchObject({ range: [77.7, 1783.7], showticklabels: false, ticklen: 5 });
    expect(layout.yaxis.tickvals).toBeUndefined();
    expect(source.meta.fitStage).toEqual({ padX: 24, reserveY: 24 });
  });
});
