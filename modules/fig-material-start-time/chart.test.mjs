import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { readFigureSource, REPO_ROOT } from '../_kinds/figure/generate.mjs';
import { evaluateFigure, loadTheme } from '../_kinds/figure/evaluate.mjs';

const ID = 'fig-material-start-time';
const fig = evaluateFigure({ id: ID, ...readFigureSource(path.join(REPO_ROOT, 'modules', ID)) });
const theme = loadTheme();
const stripTags = (s) => s.replace(/<[^>]*>/g, '');

// [name, node x, label x, label y, hover text]
const NODES = [
  ['石器', 6, 6.0, 0.52, '<b>石器</b>　100 万年前<br>距今 100 万 年'],
  ['陶器', 4, 4.1761, -0.52, '<b>陶器</b>　约 1 万年前<br>距今 1 万 年'],
  ['青铜', 3.8467, 4.0375, 0.52, '<b>青铜</b>　公元前 5000 年<br>距今 7026 年'],
  ['铁器', 3.5087, 3.3032, -0.52, '<b>铁器</b>　公元前 1200 年<br>距今 3226 年'],
  ['水泥', 3.3066, 3.1599, 0.52, '<b>水泥</b>　公元 0 年<br>距今 2026 年'],
  ['钢', 2.3541, 2.5156, -0.52, '<b>钢</b>　公元 1800 年<br>距今 226 年'],
  ['高分子材料', 2.0755, 2.2957, 0.52, '<b>高分子材料</b>　20 世纪初<br>距今 119 年'],
  ['硅', 1.8808, 1.6753, -0.52, '<b>硅</b>　公元 1950 年<br>距今 76 年'],
  ['先进复合材料', 1.415, 1.2682, 0.52, '<b>先进复合材料</b>　21 世纪<br>距今 26 年']
];

describe('log timeline nodes', () => {
  const labels = fig.layout.annotations.slice(0, 9);
  const hover = fig.data[10];

  it.each(NODES.map((row, i) => [i, ...row]))('node %i %s at x %f, label at (%f, %f)', (i, name, x, lx, ly, text) => {
    expect(fig.data[9].x[i]).toBeCloseTo(x, 4);
    expect(labels[i].x).toBeCloseTo(lx, 4);
    expect(labels[i].y).toBe(ly);
    expect(labels[i].yanchor).toBe(ly > 0 ? 'bottom' : 'top');
    expect(stripTags(labels[i].text).startsWith(name)).toBe(true);
    expect(hover.hovertext[i]).toBe(text);
  });

  it('ends each leader line two thirds of the way to its label', () => {
    NODES.forEach(([, x, lx, ly], i) => {
      const leader = fig.data[i];
      expect(leader.x[0]).toBeCloseTo(x, 4);
      expect(leader.x[1]).toBeCloseTo(lx, 4);
      expect(leader.y[0]).toBe(0);
      expect(leader.y[1]).toBeCloseTo(ly * 0.66, 12);
    });
    expect(fig.data[1].y[1]).toBeCloseTo(-0.343, 3);
  });

  it('colours the nodes with the eight series colours, then warn', () => {
    const colours = [...theme.series, theme.warn];
    expect(hover.hoverlabel.bordercolor).toEqual(colours);
    // glow layers at 0.13, 0.40 and 1 of the node colour: first (bubble-gum pink) and ninth (warn)
    const glow = fig.data[9].marker.color;
    expect([0, 9, 18].map((k) => [glow[k], glow[k + 8]])).toEqual([
      ['rgba(236,72,153,0.13)', 'rgba(225,29,72,0.13)'],
      ['rgba(236,72,153,0.4)', 'rgba(225,29,72,0.4)'],
      ['rgba(236,72,153,1)', 'rgba(225,29,72,1)']
    ]);
  });
});

describe('log timeline layout', () => {
  it('draws 11 traces: leaders, the glow of the nodes and the today dot, then the hover layer', () => {
    expect(fig.data).toHaveLength(11);
    // One trace, its points drawn in order: each glow layer of all nodes, widest first, then the
    // today dot's layers at the gate.
    const glow = fig.data[9];
    const xs = NODES.map(([, x]) => x);
    expect(glow.x).toHaveLength(30);
    glow.x.forEach((x, k) => expect(x).toBeCloseTo(k < 27 ? xs[k % 9] : 0, 4));
    expect(glow.y).toEqual(Array(30).fill(0));
    expect(glow.marker.size).toEqual([...Array(9).fill(26), ...Array(9).fill(13), ...Array(9).fill(7), 26, 13, 6.5]);
    expect(glow.marker.color.slice(27)).toEqual(['rgba(255,107,53,0.16)', 'rgba(255,107,53,0.45)', theme.accent]);
    // Per-point sizes must not bring in the library's bubble look (0.7 opacity, white outline).
    expect(glow.marker).toMatchObject({ opacity: 1, line: { width: 0 } });
    expect(fig.data.filter((t) => t.hoverinfo !== 'skip')).toEqual([fig.data[10]]);
  });

  it('keeps only the nine material labels draggable: decade texts and 今天 name their axes', () => {
    const anns = fig.layout.annotations;
    expect(anns.map((a) => stripTags(a.text)).slice(9)).toEqual(['100 万年', '10 万年', '1 万年', '1000 年', '100 年', '10 年', '今天']);
    expect(anns.filter((a) => a.xref === undefined && a.yref === undefined)).toEqual(anns.slice(0, 9));
    expect(anns.slice(9).every((a) => a.xref === 'x' && a.yref === 'y' && a.showarrow === false)).toBe(true);
  });

  it('has a reversed, fixed, hidden x axis and a decade mark per decade text', () => {
    expect(fig.layout.xaxis).toMatchObject({ range: [6.42, -0.42], visible: false, fixedrange: true });
    expect(fig.layout.yaxis).toMatchObject({ range: [-1.55, 1.55], domain: [0.1, 0.9], visible: false, fixedrange: true });
    expect(fig.layout.shapes.slice(4).map((s) => s.x0)).toEqual([6, 5, 4, 3, 2, 1]);
    expect(fig.config.scrollZoom).toBe(false);
  });
});
