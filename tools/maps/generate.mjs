// Writes the map documents from the shared template pieces and the committed
// data in ./data (no large packages needed). `node tools/maps/generate.mjs`
// rewrites them; the drift test compares a fresh run with the committed files.
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { DEST, buildOrigins } from './origins.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, '..', '..');
const read = (p) => readFileSync(join(here, p), 'utf8');
const readJson = (p) => JSON.parse(read(p));

export const BOUNDARY_SOURCE = 'ECharts 4.9.0 地图数据（省级行政区划、三沙市）、world-geo-json-zh 2.1.5（南海十段线）';

const escHtml = (s) => String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

/** JSON for inline script: no "</" sequence can end the script element early. */
const js = (v) => JSON.stringify(v).replace(/<\//g, '<\\/');
const jsRows = (rows) => '[\n' + rows.map(js).join(',\n') + '\n]';

/** Fills {{name}} placeholders; every placeholder must be given. */
export function fill(template, values) {
  return template.replace(/\{\{(\w+)\}\}/g, (_, name) => {
    if (!(name in values)) throw new Error(`no value for {{${name}}}`);
    return values[name];
  });
}

/** Card markup: [value id, text before the value, unit, caption (a string, or {id, text})]. */
function cards(list) {
  return list
    .map(([id, pre, unit, cap]) => {
      const caption = typeof cap === 'string' ? `<span>${escHtml(cap)}</span>` : `<span id="${cap.id}">${escHtml(cap.text)}</span>`;
      return `<div class="card"><b>${escHtml(pre)}<span id="${id}">–</span><i>${escHtml(unit)}</i></b>${caption}</div>`;
    })
    .join('');
}

/** The data block between the marker lines: one `const` per entry, arrays of rows one row a line. */
export function dataBlock(consts) {
  const body = Object.entries(consts).map(([name, v]) => {
    if (Array.isArray(v)) return `const ${name} = ${jsRows(v)};`;
    if (name === 'GEO') {
      const parts = Object.entries(v).map(([key, val]) => `${js(key)}:${Array.isArray(val) && Array.isArray(val[0]) ? jsRows(val) : js(val)}`);
      return `const ${name} = {${parts.join(',\n')}};`;
    }
    return `const ${name} = ${js(v)};`;
  });
  return '//<<DATA\n' + body.join('\n') + '\n//DATA>>\n';
}

/** Returns the text between the data markers of a document. */
export function extractDataBlock(html) {
  const m = html.match(/\n\/\/<<DATA\n([\s\S]*?)\n\/\/DATA>>\n/);
  if (!m) throw new Error('no data block');
  return m[1];
}

function page({ title, subtitle, subId, aria, cardList, stage, buttons, foot, css, data, scripts }) {
  return fill(read('template/page.html'), {
    title: escHtml(title),
    subtitle: escHtml(subtitle),
    subAttr: subId ? ` id="${subId}"` : '',
    aria: escHtml(aria),
    cards: cards(cardList),
    stage,
    buttons,
    foot: escHtml(foot),
    style: css.map(read).join(''),
    script: dataBlock(data) + scripts.map(read).join(''),
  });
}

const ORIGIN_CARDS = [
  ['cTotal', '', '人', '生源总数'],
  ['cCounties', '', '个', '覆盖区县'],
  ['cProv', '', '个', '省级行政区'],
  ['cFar', '≈', 'km', { id: 'cFarName', text: '最远直线距离' }],
];

const ORIGIN_STAGE = [
  '<canvas id="fx" aria-hidden="true"></canvas>',
  '<div id="legend"><span><i class="ko"></i>生源地（大小∝人数）</span><span><i class="kd"></i>目的地</span></div>',
  '<div id="tip"></div>',
].join('\n');

const ORIGIN_BUTTONS =
  '<button id="bPlay" class="kbtn" type="button">▶ 演示播放</button><button id="bFs" class="kbtn" type="button">全屏</button><span class="hint">悬停省域/圆点查看生源统计 · 双击复位视图</span>';

const ORIGIN_DOCS = [
  {
    id: 'materials-origin-map',
    set: 'school',
    title: '砚汀学院生源地图',
    subtitle: '砚汀学院 2026 级 176 名新生自 23 个省级行政区、156 个区县汇聚新疆和田县（悬停查看 · 滚轮缩放 · 拖拽平移）',
    aria: '中国地图：生源地飞线汇聚和田县',
    foot: '数据：砚汀学院 2026 级新生生源地（身份证前 6 位 → 行政区划码，区县级聚合，不含个人信息）· 底图边界：',
  },
  {
    id: 'mse-origin-map',
    set: 'mse',
    title: '材料科学与工程生源地图',
    subtitle: '88 名材料科学与工程专业 2026 级新生自 16 个省级行政区、83 个区县汇聚新疆和田县（悬停查看 · 滚轮缩放 · 拖拽平移）',
    aria: '中国地图：材料科学与工程专业生源地飞线汇聚和田县',
    foot: '数据：材料科学与工程专业 2026 级新生生源地（身份证前 6 位 → 行政区划码，区县级聚合，不含个人信息）· 底图边界：',
  },
];

/** Builds every map document: a map from repository path to file text. */
export function buildDocuments() {
  const geo = readJson('data/china-geo.json');
  const sets = buildOrigins(readJson('data/county-seats.json'));
  const docs = {};
  for (const d of ORIGIN_DOCS) {
    docs[`web/public/animations/${d.id}/index.html`] = page({
      ...d,
      cardList: ORIGIN_CARDS,
      stage: ORIGIN_STAGE,
      buttons: ORIGIN_BUTTONS,
      foot: d.foot + BOUNDARY_SOURCE,
      css: ['template/base.css', 'template/flow.css'],
      data: { GEO: geo, DEST, ORIGINS: sets[d.set].origins, STATS: sets[d.set].stats },
      scripts: ['template/view.js', 'template/flow.js'],
    });
  }
  return docs;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  for (const [path, text] of Object.entries(buildDocuments())) writeFileSync(join(root, path), text);
}
