import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { readFigureSource, REPO_ROOT } from '../_kinds/figure/generate.mjs';
import { evaluateFigure, loadTheme } from '../_kinds/figure/evaluate.mjs';

const ID = 'fig-specific-strength-vs-temperature';
const fig = evaluateFigure({ id: ID, ...readFigureSource(path.join(REPO_ROOT, 'modules', ID)) });
const theme = loadTheme();

// Caption, position, diameter in pixels (2.6 × the listed radius) and colour of each bubble.
const BUBBLES = [
  ['金属基<br>复合材料', 30, 1450, 119.6, theme.series[1]],
  ['陶瓷', 55, 1620, 98.8, theme.series[7]],
  ['金属间化<br>合物及其<br>复合材料', 75, 1150, 150.8, theme.series[6]],
  ['陶瓷基<br>复合材料', 105, 1560, 135.2, theme.series[4]],
  ['碳/碳<br>复合材料', 133, 2070, 140.4, theme.text]
];

describe('specific strength against service temperature', () => {
  it('draws the envelope line, then its region, then the bubbles, then their captions, both in order', () => {
    expect(fig.data).toHaveLength(4);
    const [line, region, bubbles, captions] = fig.data;
    expect(line).toMatchObject({
      mode: 'lines', name: '传统材料包络', line: { color: theme.warn, width: 3, shape: 'spline' },
      hovertemplate: '传统材料包络：%{x}，%{y} ℃<extra></extra>'
    });
    expect(region).toMatchObject({
      name: '传统材料（钛合金和高温合金）', fill: 'toself', fillcolor: 'rgba(236,72,153,0.16)', line: { width: 0 },
      fillpattern: { shape: '/', fgcolor: 'rgba(236,72,153,0.55)', size: 7 }, hoveron: 'fills', text: '传统材料（钛合金和高温合金）区域'
    });
    const at = { x: BUBBLES.map((b) => b[1]), y: BUBBLES.map((b) => b[2]) };
    expect(bubbles).toMatchObject({ mode: 'markers', ...at, cliponaxis: false });
    expect(bubbles.marker).toMatchObject({ color: BUBBLES.map((b) => b[4]), opacity: 0.92, line: { color: theme.bg, width: 2 } });
    bubbles.marker.size.forEach((size, i) => expect(size).toBeCloseTo(BUBBLES[i][3], 9));
    expect(bubbles.hovertemplate).toEqual(BUBBLES.map(([caption]) => caption.replace(/<br>/g, '') + '<extra></extra>'));
    expect(captions).toMatchObject({
      mode: 'text', text: BUBBLES.map((b) => b[0]), ...at, hoverinfo: 'skip', cliponaxis: false,
      textposition: 'middle center', textfont: { size: 13, color: theme.bg }
    });
    // A caption dragged away must leave its bubble in place.
    expect(captions.x).not.toBe(bubbles.x);
    expect(captions.y).not.toBe(bubbles.y);
  });

  it('closes the region between the envelope readings and the x axis', () => {
    const xs = [0, 10, 20, 35, 50, 65, 80, 92, 100];
    const ys = [1100, 1080, 1030, 930, 760, 560, 370, 220, 120];
    expect(fig.data[0].x).toEqual(xs);
    expect(fig.data[0].y).toEqual(ys);
    expect(fig.data[1].x).toEqual([...xs, ...xs.slice().reverse()]);
    expect(fig.data[1].y).toEqual([...ys, ...xs.map(() => 0)]);
  });

  it('has the placard as its one draggable annotation and the footnote pinned in paper coordinates', () => {
    const [placard, foot] = fig.layout.annotations;
    expect(fig.layout.annotations).toHaveLength(2);
    expect(placard).toMatchObject({ text: '传统材料<br>（钛合金和高温合金）', x: 38, y: 520, showarrow: false, borderpad: 5, borderwidth: 1 });
    expect(placard.xref ?? 'data').toBe('data');
    expect(foot).toMatchObject({ text: '不同材料的比强度和工作温度的比较', xref: 'paper', yref: 'paper', yshift: -70, font: { size: 13, color: theme.warn } });
  });
});
