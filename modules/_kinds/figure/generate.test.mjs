// @vitest-environment jsdom
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { readModules } from '../../../tools/modules/modules.mjs';
import { buildFigure, FigureSourceError, readFigureSource, renderFigure, REPO_ROOT, TEMPLATE_DIR } from './generate.mjs';
import { evaluateFigure, loadTheme } from './evaluate.mjs';

const META = {
  documentTitle: '样例 · Lumifa 图表',
  heading: '样例标题',
  subtitle: '样例说明',
  hint: '悬停读数'
};
const CHART = 'function buildFigure() { return { data: [], layout: {} }; }';

function parse(html) {
  return new DOMParser().parseFromString(html, 'text/html');
}

describe('document skeleton', () => {
  const template = parse(buildFigure('figure-template', TEMPLATE_DIR));

  it('has the head in order, one nonce-carrying style element and the page structure', () => {
    const head = [...template.head.children].map((el) => el.tagName.toLowerCase());
    expect(head).toEqual(['meta', 'meta', 'title', 'style']);
    expect(template.documentElement.lang).toBe('zh-CN');
    expect(template.querySelector('meta[charset]').getAttribute('charset')).toBe('UTF-8');
    expect(template.querySelector('meta[name=viewport]').content).toBe('width=device-width, initial-scale=1.0');
    expect(template.title).toBe('图表模板 · Lumifa 汽水苏打图表');
    const styles = template.querySelectorAll('style');
    expect(styles).toHaveLength(1);
    expect(styles[0].getAttribute('nonce')).toBe('lumifa-style-nonce');
    expect(template.querySelector('.pagehead h1').textContent).toBe('图表标题（替换）');
    expect(template.querySelector('.pagehead p').textContent).toBe('轴说明 / 读图提示（替换）');
    expect(template.querySelector('#mainrow > #stage > #chart')).not.toBeNull();
    const row = template.querySelector('#stage > .btnrow');
    expect([...row.children].map((el) => el.id || el.className)).toEqual(['bFs', 'hint']);
    expect(row.querySelector('#bFs').className).toBe('kbtn');
    expect(row.querySelector('#bFs').textContent).toBe('全屏');
  });

  it('loads the runtime by relative paths, in order, and adds lf-fullscreen.js only for a fitted stage', () => {
    const srcs = (doc) => [...doc.querySelectorAll('script')].map((s) => s.getAttribute('src'));
    const runtime = [
      '../_theme/lf-theme.js',
      '../_vendor/plotly-cartesian.min.js',
      '../_vendor/plotly-locale-zh-cn.js',
      '../_theme/lf-label-drag.js',
    ];
    expect(srcs(template)).toEqual([...runtime, null]);
    const fitted = parse(renderFigure({ id: 'fig-fitted', meta: { ...META, fitStage: { padX: 24, reserveY: 24 } }, chart: CHART }));
    expect(srcs(fitted)).toEqual([...runtime, '../_theme/lf-fullscreen.js', null]);
  });

  it('writes no hexadecimal colour into the style sheet and the theme font into --pell-font-sans', () => {
    const css = template.querySelector('style').textContent;
    const declarations = css.match(/\{[^}]*\}/g).join('');
    expect(declarations).not.toMatch(/#[0-9a-f]{3,8}\b/i);
    expect(css).toContain(`--pell-font-sans: ${loadTheme().font};`);
  });

  it('references nothing outside its own origin', () => {
    const figures = readModules().filter((m) => m.record.kind === 'figure');
    for (const [id, dir] of [['figure-template', TEMPLATE_DIR], ...figures.map((m) => [m.id, m.dir])]) {
      expect(buildFigure(id, dir)).not.toMatch(/(?:https?:)?\/\/[a-z0-9.-]+\.[a-z]{2,}/i);
    }
  });

  it('escapes the page texts and appends the figure style sheet after the shared one', () => {
    const html = renderFigure({
      id: 'fig-escaped',
      meta: { ...META, heading: '<b>粗</b> & {{css}}' },
      chart: CHART,
      css: '#chart { min-height: 430px; }'
    });
    const doc = parse(html);
    expect(doc.querySelector('h1').textContent).toBe('<b>粗</b> & {{css}}');
    const css = doc.querySelector('style').textContent;
    expect(css.indexOf('#chart { min-height: 430px; }')).toBeGreaterThan(css.indexOf('.export #chart'));
  });
});

describe('figure sources that cannot make a document', () => {
  it.each([
    ['an id that is not kebab-case', { id: 'Fig_1' }, /lower-case words/],
    ['a missing text', { meta: { ...META, hint: undefined } }, /"hint"/],
    ['an empty text', { meta: { ...META, heading: '  ' } }, /"heading"/],
    ['an unknown member', { meta: { ...META, subtitel: 'x' } }, /unknown member "subtitel"/],
    ['a fitStage option of the wrong type', { meta: { ...META, fitStage: { padX: '24' } } }, /fitStage\.padX/],
    ['an unknown fitStage option', { meta: { ...META, fitStage: { pad: 24 } } }, /fitStage\.pad"/],
    ['chart code without buildFigure', { chart: 'const X = 1;' }, /buildFigure/],
    ['chart code that would close the script element', { chart: `${CHART}\nconst s = '</script>';` }, /<\/script/],
    ['a hexadecimal colour in figure.css', { css: '.hint { color: #6B6459; }' }, /hexadecimal/]
  ])('rejects %s', (_, override, message) => {
    const source = { id: 'fig-bad', meta: META, chart: CHART, ...override };
    expect(() => renderFigure(source)).toThrow(FigureSourceError);
    expect(() => renderFigure(source)).toThrow(message);
  });

  it('names the folder of unreadable figure.json', () => {
    expect(() => readFigureSource(path.join(REPO_ROOT, 'modules/_kinds/figure/skeleton'))).toThrow(/modules\/_kinds\/figure\/skeleton: missing figure\.json/);
  });
});

describe('chart code helpers', () => {
  const run = (chart) => evaluateFigure({ chart: `function buildFigure() { return ${chart}; }` });

  it('builds rgba() colours from theme hex values', () => {
    expect(run("[rgba(LF_THEME.series[0], 0.16), rgba(FIG_ACCENT, 1)]")).toEqual(['rgba(236,72,153,0.16)', 'rgba(255,107,53,1)']);
  });

  it('styles axes in the house style, with the grid switchable and overrides winning', () => {
    const [plain, bare] = run("[figAxis({ title: '年份', range: [0, 1], tickvals: [0, 1] }), figAxis({ title: 'y', grid: false, ticklen: 8 })]");
    expect(plain).toMatchObject({
      title: { text: '年份', font: { color: '#6B6459', size: 15 } },
      range: [0, 1], tickvals: [0, 1], zeroline: false, linecolor: '#9A938A', ticks: 'outside',
      tickcolor: '#9A938A', ticklen: 6, tickfont: { color: '#2B2620', size: 13 }, gridcolor: '#EBE7DF'
    });
    expect(bare).toMatchObject({ gridcolor: 'rgba(0,0,0,0)', ticklen: 8 });
    expect(bare).not.toHaveProperty('grid');
  });

  it('pins footnotes below the plot in paper coordinates', () => {
    expect(run("footnote('注：x', { yshift: -70, size: 12, color: FIG_WARN })")).toMatchObject({
      xref: 'paper', yref: 'paper', x: 0.5, y: 0, yanchor: 'top', yshift: -70, showarrow: false, text: '注：x',
      font: { size: 12, color: '#E11D48' }
    });
  });

  it('sees export mode from the query string', () => {
    const chart = 'function buildFigure() { return EXPORT; }';
    expect(evaluateFigure({ chart })).toBe(false);
    expect(evaluateFigure({ chart }, { exportMode: true })).toBe(true);
  });

  it('gives the template its sample series', () => {
    const fig = evaluateFigure({ id: 'figure-template', ...readFigureSource(TEMPLATE_DIR) });
    expect(fig.data).toHaveLength(1);
    expect(fig.data[0]).toMatchObject({ name: '示例系列', mode: 'lines+markers', x: [1, 2, 3, 4], y: [2, 5, 3, 6], line: { color: '#FF6B35', width: 3 } });
    expect(fig.layout.margin).toEqual({ l: 64, r: 28, t: 24, b: 96 });
    expect([fig.layout.xaxis.title.text, fig.layout.yaxis.title.text]).toEqual(['X 轴', 'Y 轴']);
  });
});
