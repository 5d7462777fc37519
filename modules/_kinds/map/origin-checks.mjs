// The checks of an origin map's data block against its published totals, distributions and
// examples, and against the seat table; each origin map's origins.test.mjs runs them with its figures.
import { readFileSync } from 'node:fs';
import { describe, expect, test } from 'vitest';
import { extractDataBlock, renderMap } from './generate.mjs';
import { chinaProjection, greatCircleKm } from './projection.mjs';

const read = (p) => readFileSync(new URL(p, import.meta.url), 'utf8');

/** The document of the origin map in folder `dir` and its data block's values. */
export async function originDocument(dir) {
  const html = await renderMap(dir);
  return { html, ...new Function(extractDataBlock(html) + '\nreturn { GEO, DEST, ORIGINS, STATS };')() };
}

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

/**
 * Registers the checks of one map's data block `doc` (from originDocument) against `c`: records,
 * total, provinces, the count distribution, the x and y ranges, the first records, region
 * readouts and the farthest origin.
 */
export function describeOriginSet(c, doc) {
  describe(`${c.id} data block`, () => {
    const { GEO, DEST, ORIGINS, STATS } = doc;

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
}
