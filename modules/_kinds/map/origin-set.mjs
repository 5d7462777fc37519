// Drawing a synthetic, deterministic student-origin set from the committed seat table, for the
// origin maps (each module's origins.mjs holds its plan). No student list exists here, so
// county-level counts are generated to match the published totals and examples; names,
// prefectures, provinces and seats are real. Nothing personal is generated.
import { chinaProjection, greatCircleKm, round1 } from './projection.mjs';

/** Old code that still appears on identity cards and resolves to the same district. */
const ALIAS_CODES = { 500381: '500116' };

/** Indexes the seat table ([code, name, prefecture, province, lon, lat] rows). */
export function seatIndex(rows) {
  const byCode = new Map(rows.map(([code, name, city, prov, lon, lat]) => [code, { code, name, city, prov, lon, lat }]));
  return { byCode, rows: [...byCode.values()] };
}

/** Whether a seat lies inside the bounds { x0, x1, y0, y1 } on the map and closer than km to dest. */
export function strictlyInside(seat, b, dest) {
  const x = chinaProjection.x(seat.lon);
  const y = chinaProjection.y(seat.lat);
  return x > b.x0 + 0.5 && x < b.x1 - 0.5 && y > b.y0 + 0.5 && y < b.y1 - 0.5 && greatCircleKm(dest, [seat.lon, seat.lat]) < b.km - 20;
}

/** The seat a plan names: "name" (unique in its province) or "name#code" (an old code allowed). */
export function resolveFixed(seats, prov, label) {
  const [name, code] = label.split('#');
  if (code) return { ...seats.byCode.get(ALIAS_CODES[code] || code), code };
  const hits = seats.rows.filter((s) => s.prov === prov && s.name === name);
  if (hits.length !== 1) throw new Error(`${prov} ${name}: ${hits.length} seats match`);
  return hits[0];
}

/** A county's record with n students at its seat on the map, or at its pinned position (pins: code → [x|null, y|null]). */
export function countyRecord(seat, n, pins) {
  const pin = pins[seat.code] || [null, null];
  const x = pin[0] ?? round1(chinaProjection.x(seat.lon));
  const y = pin[1] ?? round1(chinaProjection.y(seat.lat));
  return { code: seat.code, name: seat.name, prov: seat.prov, city: seat.city, n, x, y, lon: seat.lon, lat: seat.lat };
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

/** A set as the document carries it: destination, rows [name, province, prefecture, n, x, y], card figures. */
export function originSet(destination, recs, dest) {
  return { dest: destination, origins: recs.map((r) => [r.name, r.prov, r.city, r.n, r.x, r.y]), stats: originStats(recs, dest) };
}
