// Checks the data block of the generated enterprise map against the data package's published
// counts, code tables, formats and example records.
import { fileURLToPath } from 'node:url';
import { describe, expect, test } from 'vitest';
import { insideRings } from '../_kinds/map/extract/geo.mjs';
import { extractDataBlock, renderMap } from '../_kinds/map/generate.mjs';
import { cut } from './enterprises.mjs';

const html = await renderMap(fileURLToPath(new URL('.', import.meta.url)));
const { GEO, CATS, REGIONS, REGF, ENTS, STATS } = new Function(extractDataBlock(html) + '\nreturn { GEO, CATS, REGIONS, REGF, ENTS, STATS };')();
const rings = (d) => d.split('Z').filter(Boolean).map((r) => r.slice(1).split(' ').map((p) => p.split(',').map(Number)));
const PATH = /^(M-?\d+(\.\d)?,-?\d+(\.\d)?( -?\d+(\.\d)?,-?\d+(\.\d)?)*Z)+$/;
const len = (s) => [...s].length;

const PREF = '乌鲁木齐市 克拉玛依市 吐鲁番市 哈密市 昌吉回族自治州 博尔塔拉蒙古自治州 巴音郭楞蒙古自治州 阿克苏地区 克孜勒苏柯尔克孜自治州 喀什地区 和田地区 伊犁哈萨克自治州 塔城地区 阿勒泰地区 石河子市 阿拉尔市 图木舒克市 五家渠市 北屯市 铁门关市 双河市 可克达拉市 昆玉市 胡杨河市'.split(' ');
const REGION_ROWS = [
  ['BJ-WLMQ', '北疆-乌鲁木齐', '乌鲁木齐市'], ['BJ-KLMY', '北疆-克拉玛依', '克拉玛依市'], ['BJ-CJ', '北疆-昌吉', '昌吉回族自治州'],
  ['BJ-SHS', '北疆-石河子', '石河子市'], ['BJ-YL', '北疆-伊犁', '伊犁哈萨克自治州'], ['BJ-TC', '北疆-塔城', '塔城地区'],
  ['BJ-BT4', '北疆-兵团四师', '可克达拉市'], ['BJ-ALT', '北疆-阿勒泰', '阿勒泰地区'], ['BJ-BZ', '北疆-博州', '博尔塔拉蒙古自治州'],
  ['BJ-BT5', '北疆-兵团五师', '双河市'], ['BJ-BT6', '北疆-兵团六师', '五家渠市'], ['BJ-BT7', '北疆-兵团七师', '胡杨河市'],
  ['DJ-HM', '东疆-哈密', '哈密市'], ['DJ-TLF', '东疆-吐鲁番', '吐鲁番市'], ['NJ-BZ', '南疆-巴州', '巴音郭楞蒙古自治州'],
  ['NJ-AKS', '南疆-阿克苏', '阿克苏地区'], ['NJ-BT1', '南疆-兵团一师', '阿拉尔市'], ['NJ-KS', '南疆-喀什', '喀什地区'],
  ['NJ-KZ', '南疆-克州', '克孜勒苏柯尔克孜自治州'], ['NJ-HT', '南疆-和田', '和田地区'],
];
const NATURE_CLASSES = ['民营', '待核实', '上市民企', '地方国企', '上市国企', '央企', '事业单位', '混合所有制'];
const FAMILIES = ['工艺技术', '生产操作', '设备机械', '分析检验', '安全环保', '质量管理', '电气仪表', '研发设计', '储运物流', '焊接加工', '学徒实习', '技术销售'];

/** Region readout per outline: [n, top three "name count"] in the tooltip's order. */
function readout(outline) {
  const pi = PREF.indexOf(outline);
  const cats = CATS.map(() => 0);
  let n = 0;
  for (const e of ENTS) {
    if (REGF[e[4]] !== pi) continue;
    n += 1;
    cats[e[3]] += 1;
  }
  const top = cats.map((c, i) => [c, i]).filter(([c]) => c > 0).sort((a, b) => b[0] - a[0] || a[1] - b[1]).slice(0, 3);
  return [n, top.map(([c, i]) => `${CATS[i][1]} ${c}`)];
}

describe('geometry', () => {
  test('24 outline records in order with label flags, about 3,100 pairs', () => {
    expect(GEO.vb).toEqual([0, 0, 1016, 883]);
    expect(GEO.pref.map((p) => p[0])).toEqual(PREF);
    expect(GEO.pref.map((p) => p[4])).toEqual(PREF.map((_, i) => (i < 14 ? 1 : 0)));
    let pairs = 0;
    for (const [name, d, lx, ly] of GEO.pref) {
      expect(d, name).toMatch(PATH);
      const rs = rings(d);
      expect(rs.length, name).toBeGreaterThanOrEqual(1);
      expect(rs.length, name).toBeLessThanOrEqual(6);
      pairs += rs.reduce((s, r) => s + r.length, 0);
      expect(insideRings(rs, [lx, ly]), `${name} label point`).toBe(true);
    }
    expect(pairs).toBeGreaterThan(2900);
    expect(pairs).toBeLessThan(3300);
    const pts = GEO.pref.flatMap(([, d]) => rings(d).flat());
    expect(Math.min(...pts.map((p) => p[0]))).toBeCloseTo(8, 0);
    expect(Math.max(...pts.map((p) => p[0]))).toBeCloseTo(1008, 0);
    expect(Math.min(...pts.map((p) => p[1]))).toBeGreaterThanOrEqual(8);
    expect(Math.max(...pts.map((p) => p[1]))).toBeLessThan(875);
  });

  test('the locator inset: 32 province rings and one 新疆 ring inside the box', () => {
    expect(GEO.inset.box).toEqual([14, 735, 176, 140]);
    expect(GEO.inset.lp).toEqual([102, 747]);
    expect(rings(GEO.inset.d)).toHaveLength(32);
    expect(rings(GEO.inset.xj)).toHaveLength(1);
    for (const [x, y] of rings(GEO.inset.d).flat()) expect(x >= 14 && x <= 190 && y >= 747 && y <= 875).toBe(true);
  });
});

describe('code tables', () => {
  test('categories with their colours and site counts', () => {
    expect(CATS).toEqual([
      ['SH', '石油化工', '#c5221f'], ['MH', '煤化工', '#8c4300'], ['LJ', '氯碱化工', '#188038'], ['HF', '化肥·精细化工', '#00796b'],
      ['GJ', '硅基新材料', '#1a73e8'], ['JS', '金属材料', '#7627bb'], ['JC', '建材·无机非金属', '#5f6368'], ['HX', '化纤纺织', '#c2185b'],
      ['GF', '高分子·复合材料', '#3949ab'], ['ZB', '装备制造·新材料', '#6e6a0f'], ['FJ', '风电装备', '#00838f'], ['YJ', '科研院所·检测', '#005f73'],
    ]);
    const counts = CATS.map((_, i) => ENTS.filter((e) => e[3] === i).length);
    expect(counts).toEqual([17, 38, 7, 31, 15, 69, 14, 23, 20, 9, 27, 14]);
  });

  test('regions map to their outlines; four outlines have no region', () => {
    expect(REGIONS).toEqual(REGION_ROWS.map(([code, name]) => [code, name]));
    expect(REGF.map((pi) => PREF[pi])).toEqual(REGION_ROWS.map((r) => r[2]));
    expect(PREF.filter((_, pi) => !REGF.includes(pi))).toEqual(['图木舒克市', '北屯市', '铁门关市', '昆玉市']);
    expect(STATS).toEqual({ ents: 270, sites: 284, regions: 20, cats: 12, gen: '2026-10-07' });
  });
});

describe('site records', () => {
  test('counts: records, names, multi-site enterprises and empty fields', () => {
    expect(ENTS).toHaveLength(284);
    const byName = new Map();
    ENTS.forEach((e, i) => byName.set(e[0], [...(byName.get(e[0]) ?? []), i]));
    expect(byName.size).toBe(267);
    const multi = [...byName.values()].filter((l) => l.length > 1);
    expect(multi).toHaveLength(14);
    expect(multi.every((l) => l.length <= 3)).toBe(true);
    expect(multi.some((l) => l.length === 3)).toBe(true);
    const empty = (f) => ENTS.filter((e) => e[f] === '').length;
    expect([empty(2), empty(11), empty(13)]).toEqual([107, 47, 13]);
    expect(ENTS.filter((e) => e[15] !== '')).toHaveLength(2);
    expect(empty(1)).toBe(0);
  });

  test('every record has 17 fields of the right type and format', () => {
    for (const e of ENTS) {
      const at = `${e[0]} / ${e[6]}`;
      expect(e, at).toHaveLength(17);
      expect(e.filter((v, i) => ![3, 4, 8, 9].includes(i)).every((v) => typeof v === 'string'), at).toBe(true);
      expect(Number.isInteger(e[3]) && e[3] >= 0 && e[3] < 12, at).toBe(true);
      expect(Number.isInteger(e[4]) && e[4] >= 0 && e[4] < 20, at).toBe(true);
      expect(NATURE_CLASSES, at).toContain(e[5].split(' · ')[0]);
      expect(e[5].split(' · ')[1], at).toBeTruthy();
      expect(len(e[11]), at).toBeLessThanOrEqual(200);
      if (e[11].endsWith('…')) expect(len(e[11]), at).toBe(200);
      if (e[13]) {
        for (const item of e[13].split('；')) {
          const parts = item.split(' ');
          expect(parts.length, `${at}: ${item}`).toBeGreaterThanOrEqual(3);
          expect(['投产', '在建', '规划', '待核实'], `${at}: ${item}`).toContain(parts[parts.length - 1]);
        }
      }
      if (e[14]) {
        for (const item of e[14].split('；')) {
          const [family, posts, extra] = item.split(':');
          expect(FAMILIES, `${at}: ${item}`).toContain(family);
          expect(posts && extra === undefined, `${at}: ${item}`).toBe(true);
        }
      }
      const m = /^(.+)（(\d{4}-\d{2}-\d{2})）$/.exec(e[16]);
      expect(m, at).not.toBeNull();
      expect(len(m[1]), at).toBeLessThanOrEqual(40);
      if (m[1].endsWith('…')) expect(len(m[1]), at).toBe(40);
    }
    expect(ENTS.some((e) => e[11].endsWith('…')), 'a profile shows the cut').toBe(true);
    expect(ENTS.some((e) => e[16].includes('…（')), 'a source title shows the cut').toBe(true);
  });

  test('the two example records are in the data as published', () => {
    expect(ENTS).toContainEqual(['洛浦天山水泥有限责任公司', '洛浦天山水泥', '天山材料', 6, 19, '央企 · 天山材料（中国建材）旗下', '洛浦厂区', '和田地区洛浦县', 296, 718.2, '园区级示意', '', '水泥', '熟料 4500t/d 投产', '工艺技术:熟料煅烧；分析检验:化验分析；质量管理:质量控制', '', '天山材料债券受托管理报告（洛浦4500t/d熟料线）（2026-09-29）']);
    expect(ENTS).toContainEqual(['新疆宏泰重工有限公司', '宏泰重工（若羌）', '', 10, 14, '民营 · 民营企业', '若羌塔筒基地', '巴州若羌县（新能源装备制造产业园）', 649.3, 593.4, '园区级（±3km）', '', '风电塔筒制造（焊接核心）', '风机塔筒 300套/年 投产', '焊接加工:塔筒焊接（二保焊/埋弧焊）、焊接工艺员、UT探伤；生产操作:防腐', '', '第四批专项调研来源（风电装备）（2026-09-29）']);
  });

  test('sites lie inside their region, each at a position of its own', () => {
    const outline = PREF.map((_, pi) => rings(GEO.pref[pi][1]));
    for (const e of ENTS) expect(insideRings(outline[REGF[e[4]]], [e[8], e[9]]), `${e[0]} / ${e[6]}`).toBe(true);
    const pts = ENTS.map((e) => [e[8], e[9]]);
    let nearest = Infinity;
    for (let i = 0; i < pts.length; i++) {
      for (let j = i + 1; j < pts.length; j++) nearest = Math.min(nearest, Math.hypot(pts[i][0] - pts[j][0], pts[i][1] - pts[j][1]));
    }
    // Dots of radius 0.55 at the deepest zoom stay apart.
    expect(nearest).toBeGreaterThanOrEqual(1);
  });

  test.each([
    ['乌鲁木齐市', 51, ['金属材料 13', '科研院所·检测 9', '煤化工 6']],
    ['哈密市', 35, ['煤化工 12', '风电装备 12', '金属材料 6']],
    ['图木舒克市', 0, []],
  ])('region readout of %s', (outline, n, top) => {
    expect(readout(outline)).toEqual([n, top]);
  });
});

test.each([
  ['short', 10, 'short'],
  ['一二三四五', 5, '一二三四五'],
  ['一二三四五六', 5, '一二三四…'],
])('cut(%s, %i)', (text, n, want) => {
  expect(cut(text, n)).toBe(want);
});
