// The materials science and engineering major's 2026 intake for its origin map: 88 of the whole
// school's students (modules/materials-origin-map/origins.mjs), drawn from that set's records
// after it, to match the published totals and examples.
import { DEST, drawSchool } from '../materials-origin-map/origins.mjs';
import { originSet, strictlyInside } from '../_kinds/map/origin-set.mjs';
import { sample } from '../_kinds/map/random.mjs';

/**
 * Per province: [province, records, fixed counties with counts] ('#2a', '#2b': two of the
 * province's two-student counties); the rest are drawn from the province's whole-school records
 * with one student each.
 */
const PLAN = [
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
/** The published first records; the others follow in a drawn order. */
const FIRST = ['太康县', '射洪市', '灌阳县'];

/** Bounds the drawn counties keep to, so that the fixed ones stay the extremes. */
const BOUNDS = { x0: 90.0, x1: 762.0, y0: 196.6, y1: 620.0, km: 3566 };

/** This map's set: { dest, origins, stats }. */
export function origins(seatRows) {
  const { dest, rand, records: school } = drawSchool(seatRows);
  const out = [];
  for (const [prov, count, fixed] of PLAN) {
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
    const pool = inProv.filter((r) => !recs.some((q) => q.code === r.code) && r.name !== '江津区' && strictlyInside(r, BOUNDS, dest));
    out.push(...recs, ...sample(pool, count - recs.length, rand).map((r) => ({ ...r, n: 1 })));
  }
  const first = FIRST.map((name) => out.find((r) => r.name === name));
  const rest = out.filter((r) => !first.includes(r));
  for (let i = rest.length - 1; i > 0; i--) {
    const j = Math.floor(rand() * (i + 1));
    [rest[i], rest[j]] = [rest[j], rest[i]];
  }
  return originSet(DEST, [...first, ...rest], dest);
}
