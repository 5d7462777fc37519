// Synthetic, deterministic student-origin data for the two origin maps. No
// student list exists here, so county-level counts are generated to match the
// published totals and examples; names, prefectures, provinces and seats are
// real (from the committed seat table). Nothing personal is generated.
import { chinaProjection, greatCircleKm, round1 } from './projection.mjs';
import { mulberry32, sample } from './random.mjs';

export const DEST = { name: '和田县', prov: '新疆维吾尔自治区', city: '和田地区', x: 110.6, y: 333.9 };
const DEST_CODE = '653221';

/** Old code that still appears on identity cards and resolves to the same district. */
const ALIAS_CODES = { 500381: '500116' };

/**
 * Positions the published figures fix: the quoted first records and the ends
 * of the stated x/y ranges. They lie within 0.3 units of the seat table's
 * projected seats (its sources differ slightly).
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
 * Whole-school plan per province: [province, records, counties fixed by name
 * with their counts]. The rest of a province's records are drawn from its
 * seat table; `twos` of the drawn ones get 2 students.
 */
const SCHOOL_PLAN = [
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

/**
 * Single-major plan: a subset of the whole school's students. Per province:
 * [province, records, fixed counties with counts]; the rest are drawn from the
 * province's whole-school records with one student each.
 */
const MSE_PLAN = [
  ['河南省', 12, { 太康县: 1, '#2a': 2, '#2b': 2 }],
  ['新疆维吾尔自治区', 16, { 霍城县: 3, 巴楚县: 1, 洛浦县: 1 }],
  ['甘肃省', 10, { 礼县: 2 }],
  ['四川省', 8, { 射洪市: 1 }],
  ['重庆市', 4, { '江津区#500116': 1, '江津区#500381': 1 }],
  ['河北省', 5, {}],
  ['山东省', 3, { 莱州市: 1 }],
  ['江苏省', 2, { 涟水县: 1 }],
  ['山西省', 4, {}],
  ['陕西省', 4, {}],
  ['安徽省', 3, {}],
  ['湖南省', 3, {}],
  ['湖北省', 3, {}],
  ['广西壮族自治区', 3, { 灌阳县: 1 }],
  ['广东省', 1, { 新兴县: 1 }],
  ['贵州省', 2, {}],
];
const MSE_FIRST = ['太康县', '射洪市', '灌阳县'];

/** Bounds the drawn (not fixed) counties keep to, so that the fixed ones stay the extremes. */
const SCHOOL_BOUNDS = { x0: 90.0, x1: 943.8, y0: 134.4, y1: 627.2, km: 4298 };
const MSE_BOUNDS = { x0: 90.0, x1: 762.0, y0: 196.6, y1: 620.0, km: 3566 };

function seatPosition(code, seat) {
  const pin = PINNED[code] || [null, null];
  return [pin[0] ?? round1(chinaProjection.x(seat.lon)), pin[1] ?? round1(chinaProjection.y(seat.lat))];
}

/** Indexes the seat table ([code, name, prefecture, province, lon, lat] rows). */
export function seatIndex(rows) {
  const byCode = new Map(rows.map(([code, name, city, prov, lon, lat]) => [code, { code, name, city, prov, lon, lat }]));
  return { byCode, rows: [...byCode.values()] };
}

function strictlyInside(seat, b, dest) {
  const x = chinaProjection.x(seat.lon);
  const y = chinaProjection.y(seat.lat);
  return x > b.x0 + 0.5 && x < b.x1 - 0.5 && y > b.y0 + 0.5 && y < b.y1 - 0.5 && greatCircleKm(dest, [seat.lon, seat.lat]) < b.km - 20;
}

function resolveFixed(seats, prov, label) {
  const [name, code] = label.split('#');
  if (code) return { ...seats.byCode.get(ALIAS_CODES[code] || code), code };
  const hits = seats.rows.filter((s) => s.prov === prov && s.name === name);
  if (hits.length !== 1) throw new Error(`${prov} ${name}: ${hits.length} seats match`);
  return hits[0];
}

function record(seat, n) {
  const [x, y] = seatPosition(seat.code, seat);
  return { code: seat.code, name: seat.name, prov: seat.prov, city: seat.city, n, x, y, lon: seat.lon, lat: seat.lat };
}

function buildSchool(seats, dest, rand) {
  const out = [];
  for (const [prov, count, fixed, twos] of SCHOOL_PLAN) {
    const fixedRecs = Object.entries(fixed).map(([label, n]) => record(resolveFixed(seats, prov, label), n));
    const taken = new Set(fixedRecs.map((r) => r.name));
    const pool = seats.rows.filter((s) => s.prov === prov && !taken.has(s.name) && !s.name.endsWith('市区') && s.code !== DEST_CODE && strictlyInside(s, SCHOOL_BOUNDS, dest));
    const drawn = sample(pool, count - fixedRecs.length, rand).map((s) => record(s, 1));
    sample(drawn, twos, rand).forEach((r) => (r.n = 2));
    out.push(...fixedRecs, ...drawn);
  }
  return out.sort((a, b) => b.n - a.n || a.code.localeCompare(b.code));
}

function buildMse(school, dest, rand) {
  const out = [];
  for (const [prov, count, fixed] of MSE_PLAN) {
    const inProv = school.filter((r) => r.prov === prov);
    const recs = [];
    for (const [label, n] of Object.entries(fixed)) {
      const [name, code] = label.split('#');
      // '#2a'-style labels take one of the province's two-student counties.
      const hit = name
        ? inProv.find((r) => r.name === name && (!code || r.code === code))
        : inProv.find((r) => r.n === 2 && !recs.some((q) => q.code === r.code));
      if (!hit || hit.n < n) throw new Error(`${prov} ${label}: no whole-school record with ${n} students`);
      recs.push({ ...hit, n });
    }
    const pool = inProv.filter((r) => !recs.some((q) => q.code === r.code) && r.name !== '江津区' && strictlyInside(r, MSE_BOUNDS, dest));
    out.push(...recs, ...sample(pool, count - recs.length, rand).map((r) => ({ ...r, n: 1 })));
  }
  const first = MSE_FIRST.map((name) => out.find((r) => r.name === name));
  const rest = out.filter((r) => !first.includes(r));
  for (let i = rest.length - 1; i > 0; i--) {
    const j = Math.floor(rand() * (i + 1));
    [rest[i], rest[j]] = [rest[j], rest[i]];
  }
  return [...first, ...rest];
}

/** Card figures: students, records, provinces and the farthest origin on the globe. */
export function originStats(recs, dest) {
  let far = null;
  let farKm = -1;
  for (const r of recs) {
    const km = greatCircleKm(dest, [r.lon, r.lat]);
    if (km > farKm) {
      farKm = km;
      far = r;
    }
  }
  return {
    total: recs.reduce((s, r) => s + r.n, 0),
    counties: recs.length,
    provinces: new Set(recs.map((r) => r.prov)).size,
    farName: `${far.name}(${far.prov})`,
    farKm: Math.round(farKm),
  };
}

const toRow = (r) => [r.name, r.prov, r.city, r.n, r.x, r.y];

/** Builds both data sets from the seat table: { school, mse }, each { origins, stats }. */
export function buildOrigins(seatRows) {
  const seats = seatIndex(seatRows);
  const d = seats.byCode.get(DEST_CODE);
  const dest = [d.lon, d.lat];
  const rand = mulberry32(20260915);
  const school = buildSchool(seats, dest, rand);
  const mse = buildMse(school, dest, rand);
  return {
    school: { origins: school.map(toRow), stats: originStats(school, dest) },
    mse: { origins: mse.map(toRow), stats: originStats(mse, dest) },
  };
}
