// The whole school's 2026 intake for the origin map: where the 176 students come from, drawn from
// the seat table to match the published totals, distributions and examples (see
// modules/_kinds/map/origin-set.mjs). The single-major map draws its students from this set.
import { countyRecord, originSet, resolveFixed, seatIndex, strictlyInside } from '../_kinds/map/origin-set.mjs';
import { mulberry32, sample } from '../_kinds/map/random.mjs';

/** Where the students go: the school, at 和田县 (its seat's position on the map). */
export const DEST = { name: '和田县', prov: '新疆维吾尔自治区', city: '和田地区', x: 110.6, y: 333.9 };
const DEST_CODE = '653221';
const SEED = 20260915;

/**
 * Positions the published figures fix: the quoted first records and the ends of the stated x/y
 * ranges, of this map and of the single-major one (whose records are this set's). They lie within
 * 0.3 units of the seat table's projected seats (its sources differ slightly).
 */
const PINNED = {
  621226: [522.3, 392],
  654023: [127.7, 196.6],
  130126: [671.7, 310.4],
  411627: [679.4, 394.4],
  510981: [525.6, 457.8],
  450327: [619.4, 564.4],
  230521: [943.8, null],
  370683: [762.0, null],
  231225: [null, 134.4],
  530827: [null, 627.2],
};

/**
 * Per province: [province, records, counties fixed by name with their counts]. The rest of a
 * province's records are drawn from its seat table; `twos` of the drawn ones get 2 students.
 */
const PLAN = [
  ['新疆维吾尔自治区', 30, { 霍城县: 3, 巴楚县: 1, 洛浦县: 1 }, 3],
  ['河南省', 18, { 太康县: 1, 郑州市区: 1 }, 4],
  ['甘肃省', 16, { 礼县: 3 }, 2],
  ['四川省', 12, { 射洪市: 1 }, 2],
  ['重庆市', 6, { '江津区#500116': 1, '江津区#500381': 1 }, 0],
  ['河北省', 8, { 灵寿县: 2 }, 0],
  ['山东省', 6, { 莱州市: 1 }, 0],
  ['江苏省', 5, { 涟水县: 1, 睢宁县: 1 }, 0],
  ['山西省', 7, {}, 1],
  ['陕西省', 7, {}, 1],
  ['安徽省', 6, {}, 1],
  ['湖南省', 5, {}, 1],
  ['湖北省', 5, {}, 0],
  ['广西壮族自治区', 4, { 灌阳县: 1 }, 0],
  ['广东省', 2, { 新兴县: 1 }, 0],
  ['贵州省', 4, {}, 0],
  ['黑龙江省', 3, { 集贤县: 1, 明水县: 1 }, 0],
  ['江西省', 3, {}, 0],
  ['云南省', 3, { 孟连傣族拉祜族佤族自治县: 1 }, 0],
  ['青海省', 2, {}, 0],
  ['宁夏回族自治区', 2, {}, 0],
  ['内蒙古自治区', 1, {}, 0],
  ['吉林省', 1, {}, 0],
];

/** Bounds the drawn (not fixed) counties keep to, so that the fixed ones stay the extremes. */
const BOUNDS = { x0: 90.0, x1: 943.8, y0: 134.4, y1: 627.2, km: 4298 };

/**
 * The whole school's records, sorted by count, with what a set drawn from them needs: the seat
 * index, the destination's [lon, lat] and the random stream after this set's draws.
 */
export function drawSchool(seatRows) {
  const seats = seatIndex(seatRows);
  const d = seats.byCode.get(DEST_CODE);
  const dest = [d.lon, d.lat];
  const rand = mulberry32(SEED);
  const records = [];
  for (const [prov, count, fixed, twos] of PLAN) {
    const fixedRecs = Object.entries(fixed).map(([label, n]) => countyRecord(resolveFixed(seats, prov, label), n, PINNED));
    const taken = new Set(fixedRecs.map((r) => r.name));
    const pool = seats.rows.filter((s) => s.prov === prov && !taken.has(s.name) && !s.name.endsWith('市区') && s.code !== DEST_CODE && strictlyInside(s, BOUNDS, dest));
    const drawn = sample(pool, count - fixedRecs.length, rand).map((s) => countyRecord(s, 1, PINNED));
    sample(drawn, twos, rand).forEach((r) => (r.n = 2));
    records.push(...fixedRecs, ...drawn);
  }
  records.sort((a, b) => b.n - a.n || a.code.localeCompare(b.code));
  return { seats, dest, rand, records };
}

/** This map's set: { dest, origins, stats }. */
export function origins(seatRows) {
  const { dest, records } = drawSchool(seatRows);
  return originSet(DEST, records, dest);
}
