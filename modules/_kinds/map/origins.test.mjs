// Checks the data blocks of the generated origin-map documents against the
// published totals, distributions and examples, and against the seat table.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, test } from 'vitest';
import { extractDataBlock, renderMap } from './generate.mjs';
import { chinaProjection, greatCircleKm } from './projection.mjs';

const read = (p) => readFileSync(new URL(p, import.meta.url), 'utf8');
const docText = (id) => renderMap(fileURLToPath(new URL(`../../${id}`, import.meta.url)));
const dataOf = (id) => new Function(extractDataBlock(docText(id)) + '\nreturn { GEO, DEST, ORIGINS, STATS };')();

const SEATS = JSON.parse(read('./data/county-seats.json'));
const seatOf = (name, prov) => SEATS.find((r) => r[1] === name && r[3] === prov);
const HOTAN = SEATS.find((r) => r[0] === '653221');

const PROVINCES = '北京市 天津市 河北省 山西省 内蒙古自治区 辽宁省 吉林省 黑龙江省 上海市 江苏省 浙江省 安徽省 福建省 江西省 山东省 河南省 湖北省 湖南省 广东省 广西壮族自治区 海南省 重庆市 四川省 贵州省 云南省 西藏自治区 陕西省 甘肃省 青海省 宁夏回族自治区 新疆维吾尔自治区 台湾省 香港特别行政区 澳门特别行政区'.split(' ');

function perProvince(origins) {
  const by = {};
  for (const [name, prov, , n] of origins) {
    by[prov] ??= { n: 0, names: new Set(), records: 0 };
    by[prov].n += n;
    by[prov].records += 1;
    by[prov].names.add(name);
  }
  return by;
}

const CASES = [
  {
    id: 'materials-origin-map',
    records: 156,
    total: 176,
    provinces: 23,
    counts: { 1: 138, 2: 16, 3: 2 },
    x: [90.0, 943.8],
    y: [134.4, 627.2],
    first: [
      ['礼县', '甘肃省', '陇南市', 3, 522.3, 392],
      ['霍城县', '新疆维吾尔自治区', '伊犁哈萨克自治州', 3, 127.7, 196.6],
      ['灵寿县', '河北省', '石家庄市', 2, 671.7, 310.4],
    ],
    regions: { 河南省: [22, 18], 重庆市: [6, 5] },
    farName: '集贤县(黑龙江省)',
    farKm: 4298,
  },
  {
    id: 'mse-origin-map',
    records: 83,
    total: 88,
    provinces: 16,
    counts: { 1: 79, 2: 3, 3: 1 },
    x: [90.0, 762.0],
    y: [196.6, 620.0],
    first: [
      ['太康县', '河南省', '周口市', 1, 679.4, 394.4],
      ['射洪市', '四川省', '遂宁市', 1, 525.6, 457.8],
      ['灌阳县', '广西壮族自治区', '桂林市', 1, 619.4, 564.4],
    ],
    regions: { 重庆市: [4, 3] },
    farName: '涟水县(江苏省)',
    // The seat table puts 涟水县 3566.3 km from 和田县 (published figure: 3567).
    farKm: 3566,
  },
];

describe.each(CASES)('$id data block', (c) => {
  const { GEO, DEST, ORIGINS, STATS } = dataOf(c.id);

  test('totals, count distribution and first records', () => {
    expect(ORIGINS).toHaveLength(c.records);
    expect(ORIGINS.reduce((s, r) => s + r[3], 0)).toBe(c.total);
    expect(new Set(ORIGINS.map((r) => r[1])).size).toBe(c.provinces);
    const counts = {};
    for (const r of ORIGINS) counts[r[3]] = (counts[r[3]] ?? 0) + 1;
    expect(counts).toEqual(c.counts);
    expect(ORIGINS.slice(0, 3)).toEqual(c.first);
  });

  test('records are well formed and inside the stated ranges', () => {
    for (const r of ORIGINS) {
      expect(r, JSON.stringify(r)).toHaveLength(6);
      expect(PROVINCES).toContain(r[1]);
      expect(Number.isInteger(r[3]) && r[3] >= 1).toBe(true);
      for (const v of r.slice(4)) expect(Math.round(v * 10) / 10).toBe(v);
    }
    const xs = ORIGINS.map((r) => r[4]);
    const ys = ORIGINS.map((r) => r[5]);
    expect([Math.min(...xs), Math.max(...xs)]).toEqual(c.x);
    expect([Math.min(...ys), Math.max(...ys)]).toEqual(c.y);
  });

  test('names and seats are real: every record is a county of its province, at its seat', () => {
    for (const [name, prov, city, , x, y] of ORIGINS) {
      const seat = seatOf(name, prov);
      expect(seat, `${prov} ${name}`).toBeDefined();
      expect(seat[2], `${name} prefecture`).toBe(city);
      expect(Math.abs(chinaProjection.x(seat[4]) - x), `${name} x`).toBeLessThan(0.35);
      expect(Math.abs(chinaProjection.y(seat[5]) - y), `${name} y`).toBeLessThan(0.35);
    }
  });

  test('region readouts, duplicates and the special records', () => {
    const by = perProvince(ORIGINS);
    for (const [prov, [n, m]] of Object.entries(c.regions)) expect([by[prov].n, by[prov].names.size], prov).toEqual([n, m]);
    expect(by['北京市']).toBeUndefined();
    const jiangjin = ORIGINS.filter((r) => r[0] === '江津区');
    expect(jiangjin).toHaveLength(2);
    expect(jiangjin[0]).toEqual(jiangjin[1]);
    expect(jiangjin[0][1]).toBe('重庆市');
    const luopu = ORIGINS.find((r) => r[0] === '洛浦县');
    expect(luopu[4] - DEST.x).toBeCloseTo(6, 1);
    expect(Math.abs(luopu[5] - DEST.y)).toBeLessThan(1.5);
  });

  test('STATS match the records; the farthest origin is farthest on the globe', () => {
    const km = ORIGINS.map(([name, prov]) => {
      const s = seatOf(name, prov);
      return greatCircleKm([HOTAN[4], HOTAN[5]], [s[4], s[5]]);
    });
    const far = km.indexOf(Math.max(...km));
    expect(`${ORIGINS[far][0]}(${ORIGINS[far][1]})`).toBe(c.farName);
    expect(STATS).toEqual({
      total: c.total,
      counties: c.records,
      provinces: c.provinces,
      farName: c.farName,
      farKm: c.farKm,
    });
    expect(GEO.prov.map((p) => p[0])).toEqual(PROVINCES);
  });
});

test('the whole-school set is sorted by count; a 市区 record repeats its province', () => {
  const { ORIGINS } = dataOf('materials-origin-map');
  expect(ORIGINS.map((r) => r[3])).toEqual([...ORIGINS.map((r) => r[3])].sort((a, b) => b - a));
  const urban = ORIGINS.find((r) => r[0] === '郑州市区');
  expect(urban.slice(1, 3)).toEqual(['河南省', '河南省']);
});

test('the single-major set is a part of the whole school, and 莱州市 is farthest on the map only', () => {
  const school = dataOf('materials-origin-map').ORIGINS;
  const { ORIGINS, DEST } = dataOf('mse-origin-map');
  for (const r of ORIGINS) {
    const whole = school.filter((s) => s[0] === r[0] && s[1] === r[1]);
    expect(whole.length, r[0]).toBeGreaterThan(0);
    expect(Math.max(...whole.map((s) => s[3])), r[0]).toBeGreaterThanOrEqual(r[3]);
  }
  const onMap = ORIGINS.map((r) => Math.hypot(r[4] - DEST.x, r[5] - DEST.y));
  expect(ORIGINS[onMap.indexOf(Math.max(...onMap))][0]).toBe('莱州市');
});

test('both documents share geometry, destination and every line of code outside the data block', () => {
  const a = dataOf('materials-origin-map');
  const b = dataOf('mse-origin-map');
  expect(a.GEO).toEqual(b.GEO);
  expect(a.DEST).toEqual({ name: '和田县', prov: '新疆维吾尔自治区', city: '和田地区', x: 110.6, y: 333.9 });
  expect(b.DEST).toEqual(a.DEST);
  const code = (id) => docText(id).split('//DATA>>\n')[1];
  expect(code('materials-origin-map')).toBe(code('mse-origin-map'));
});
