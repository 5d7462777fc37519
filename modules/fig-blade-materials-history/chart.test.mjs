import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { readFigureSource, REPO_ROOT } from '../_kinds/figure/generate.mjs';
import { evaluateFigure, loadTheme } from '../_kinds/figure/evaluate.mjs';

const ID = 'fig-blade-materials-history';
const fig = evaluateFigure({ id: ID, ...readFigureSource(path.join(REPO_ROOT, 'modules', ID)) });
const theme = loadTheme();

const NAMES = ['普通铸件', '定向凝固超级合金', '共晶合金', '单晶合金', '弥散强化超级合金', '隔热涂层', '纤维增强超级合金', '碳-碳', '陶瓷复合材料'];
const edgeAt = (trace, year) => trace.y[trace.x.indexOf(year)];

describe('band edges', () => {
  it('are 18 traces, lower then upper edge of each class, every upper edge filling down to its lower', () => {
    expect(fig.data.map((t) => t.name)).toEqual(NAMES.flatMap((n) => [`${n}（下缘）`, `${n}（上缘）`]));
    fig.data.forEach((t, i) => expect(t.fill, t.name).toBe(i % 2 ? 'tonexty' : undefined));
  });

  // [class, edge (0 lower, 1 upper), year, ℃]
  it.each([
    ['普通铸件', 0, 1950, 887],
    ['纤维增强超级合金', 1, 2016, 1643],
    ['隔热涂层', 1, 2025, 1569],
    ['陶瓷复合材料', 0, 1996, 1674],
    ['陶瓷复合材料', 1, 2010, 1746],
    ['陶瓷复合材料', 0, 2017, 1746],
    ['陶瓷复合材料', 1, 2017, 1746],
  ])('%s edge %i at %i lies at %f ℃', (name, edge, year, deg) => {
    expect(edgeAt(fig.data[2 * NAMES.indexOf(name) + edge], year)).toBe(deg);
  });

  it('name the edge and end with the class suffix in the hover text', () => {
    expect(fig.data[11].hovertemplate).toBe('隔热涂层（上缘）：%{x} 年，表面温度 %{y} ℃ · 与单晶基体叠加使用，沿用至今<extra></extra>');
    expect(fig.data[0].hovertemplate).toBe('普通铸件（下缘）：%{x} 年，表面温度 %{y} ℃<extra></extra>');
  });

  it('draw research-only classes dashed and fainter, the hottest class in the warn colour', () => {
    const style = (i) => {
      const upper = fig.data[2 * i + 1];
      return [upper.line.color, upper.line.width, upper.line.dash, upper.fillcolor];
    };
    expect(style(0)).toEqual([theme.series[0], 3, 'solid', 'rgba(236,72,153,0.13)']);
    expect(style(7)).toEqual([theme.series[7], 2.6, 'dash', 'rgba(168,85,247,0.08)']);
    expect(style(8)).toEqual([theme.warn, 3, 'solid', 'rgba(225,29,72,0.13)']);
  });
});

describe('annotations', () => {
  const ann = fig.layout.annotations;

  it('are the nine labels, the trend arrow, the note and the footnote, in that order', () => {
    expect(ann.map((a) => a.text)).toEqual([
      ...NAMES, '', '二代 / 三代 / 四代持续抬升',
      '注：实线带止于右缘＝沿用至今，中途停止＝被后续工艺更替；虚线＝未在服役发动机叶片上应用（研究/试验）',
    ]);
    expect(ann.map((a) => a.showarrow)).toEqual([...Array(10).fill(true), false, false]);
    expect(ann[11]).toMatchObject({ xref: 'paper', yref: 'paper', yshift: -66 });
    expect(ann[9]).toMatchObject({ x: 2017, y: 1746, ax: -52, ay: 7, arrowcolor: theme.warn, arrowwidth: 4.5 });
  });

  // [label, head year, head ℃, ax, ay] at 10.25 px per year and 0.569 px per ℃
  it.each([
    [0, 1958, 960, -61.5, 52.348],
    [4, 2004, 1450, 158.875, -21.053],
    [8, 1996, 1690, -25.625, -22.76],
  ])('label %i points at (%i, %i) with its text offset (%f, %f) px for the export size', (i, x, y, ax, ay) => {
    expect(ann[i]).toMatchObject({ x, y, arrowcolor: theme.series[0], font: { size: 13.5 } });
    expect(ann[i].ax).toBeCloseTo(ax, 6);
    expect(ann[i].ay).toBeCloseTo(ay, 6);
  });

  it('colour each label like its class, the ninth in the warn colour', () => {
    expect(ann.slice(0, 9).map((a) => a.font.color)).toEqual([...theme.seriesText, theme.warn]);
  });
});
