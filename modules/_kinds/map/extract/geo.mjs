import { round1 } from '../projection.mjs';

// Geometry helpers for the extraction step: decoding echarts' compressed
// boundaries, border-preserving simplification and ring measures.

/** Decodes one echarts ring string (zigzag deltas, char code − 64) into [lon, lat] points. */
export function decodeRing(str, offset, scale = 1024) {
  const pts = [];
  let px = offset[0];
  let py = offset[1];
  for (let i = 0; i < str.length; i += 2) {
    let x = str.charCodeAt(i) - 64;
    let y = str.charCodeAt(i + 1) - 64;
    x = (x >> 1) ^ -(x & 1);
    y = (y >> 1) ^ -(y & 1);
    px += x;
    py += y;
    pts.push([px / scale, py / scale]);
  }
  return pts;
}

/** Returns a feature's polygons as arrays of rings of [lon, lat], decoding when the collection is encoded. */
export function featurePolygons(feature, encoded, scale = 1024) {
  const g = feature.geometry;
  const polys = g.type === 'Polygon' ? [g.coordinates] : g.coordinates;
  if (!encoded) return polys.map((p) => p.map((r) => r.map(([x, y]) => [x, y])));
  const offs = g.type === 'Polygon' ? [g.encodeOffsets] : g.encodeOffsets;
  return polys.map((p, i) => p.map((r, j) => decodeRing(r, offs[i][j], scale)));
}

/** Returns the outer rings of a feature (first ring of each polygon), without the closing repeat. */
export function outerRings(feature, encoded) {
  return featurePolygons(feature, encoded).map((p) => openRing(p[0]));
}

/** Drops the closing point that repeats the first one and consecutive duplicates. */
export function openRing(ring) {
  const out = [];
  for (const p of ring) {
    const q = out[out.length - 1];
    if (!q || q[0] !== p[0] || q[1] !== p[1]) out.push(p);
  }
  while (out.length > 1 && out[0][0] === out[out.length - 1][0] && out[0][1] === out[out.length - 1][1]) out.pop();
  return out;
}

/** Signed shoelace area of an open ring. */
export function ringArea(ring) {
  let a = 0;
  for (let i = 0, n = ring.length; i < n; i++) {
    const [x1, y1] = ring[i];
    const [x2, y2] = ring[(i + 1) % n];
    a += x1 * y2 - x2 * y1;
  }
  return a / 2;
}

/** Area-weighted centroid of a set of open rings (islands add, nothing subtracts). */
export function centroid(rings) {
  let ax = 0;
  let ay = 0;
  let at = 0;
  for (const ring of rings) {
    for (let i = 0, n = ring.length; i < n; i++) {
      const [x1, y1] = ring[i];
      const [x2, y2] = ring[(i + 1) % n];
      const c = x1 * y2 - x2 * y1;
      ax += (x1 + x2) * c;
      ay += (y1 + y2) * c;
      at += c;
    }
  }
  if (Math.abs(at) < 1e-12) {
    const pts = rings.flat();
    return [pts.reduce((s, p) => s + p[0], 0) / pts.length, pts.reduce((s, p) => s + p[1], 0) / pts.length];
  }
  return [ax / (3 * at), ay / (3 * at)];
}

function perpDist(p, a, b) {
  const dx = b[0] - a[0];
  const dy = b[1] - a[1];
  const len2 = dx * dx + dy * dy;
  if (len2 === 0) return Math.hypot(p[0] - a[0], p[1] - a[1]);
  const t = Math.max(0, Math.min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2));
  return Math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy);
}

/** Douglas–Peucker on an open polyline; both end points are kept. */
export function simplifyLine(pts, eps) {
  if (pts.length <= 2) return pts.slice();
  const keep = new Uint8Array(pts.length);
  keep[0] = keep[pts.length - 1] = 1;
  const stack = [[0, pts.length - 1]];
  while (stack.length) {
    const [i, j] = stack.pop();
    let best = -1;
    let bi = -1;
    for (let k = i + 1; k < j; k++) {
      const d = perpDist(pts[k], pts[i], pts[j]);
      if (d > best) {
        best = d;
        bi = k;
      }
    }
    if (best > eps) {
      keep[bi] = 1;
      stack.push([i, bi], [bi, j]);
    }
  }
  return pts.filter((_, k) => keep[k]);
}

const key = (p) => p[0] + ',' + p[1];

/**
 * Simplifies rings so that borders shared by neighbours stay identical: rings
 * are cut into arcs wherever the set of rings sharing an edge changes, each
 * arc is simplified once and reused (reversed where needed) by every ring
 * that runs along it. `rings` are open rings of points in one plane; `keyOf`
 * maps a ring index to the point list used to detect sharing (defaults to
 * the points themselves).
 */
export function simplifyShared(rings, eps, keyRings = rings) {
  const edgeUse = new Map();
  const vertUse = new Map();
  keyRings.forEach((ring, r) => {
    const n = ring.length;
    for (let i = 0; i < n; i++) {
      const a = key(ring[i]);
      const b = key(ring[(i + 1) % n]);
      const e = a < b ? a + '|' + b : b + '|' + a;
      if (!edgeUse.has(e)) edgeUse.set(e, new Set());
      edgeUse.get(e).add(r);
      if (!vertUse.has(a)) vertUse.set(a, new Set());
      vertUse.get(a).add(r);
    }
  });
  const sig = (ring, i) => {
    const n = ring.length;
    const a = key(ring[i]);
    const b = key(ring[(i + 1) % n]);
    return [...edgeUse.get(a < b ? a + '|' + b : b + '|' + a)].sort((x, y) => x - y).join(',');
  };
  const cache = new Map();
  return rings.map((ring, r) => {
    const kr = keyRings[r];
    const n = ring.length;
    if (n < 4) return ring.slice();
    const breaks = [];
    for (let i = 0; i < n; i++) {
      const before = sig(kr, (i - 1 + n) % n);
      const after = sig(kr, i);
      if (before !== after || vertUse.get(key(kr[i])).size > after.split(',').length) breaks.push(i);
    }
    if (breaks.length === 0) {
      let far = 0;
      let best = -1;
      for (let i = 1; i < n; i++) {
        const d = Math.hypot(ring[i][0] - ring[0][0], ring[i][1] - ring[0][1]);
        if (d > best) {
          best = d;
          far = i;
        }
      }
      breaks.push(0, far);
    } else if (breaks.length === 1) {
      breaks.push((breaks[0] + Math.floor(n / 2)) % n);
      breaks.sort((a, b) => a - b);
    }
    const out = [];
    for (let b = 0; b < breaks.length; b++) {
      const s = breaks[b];
      const e = breaks[(b + 1) % breaks.length];
      const idx = [];
      for (let i = s; ; i = (i + 1) % n) {
        idx.push(i);
        if (i === e && idx.length > 1) break;
      }
      const fwd = idx.map((i) => key(kr[i])).join(';');
      let simp = cache.get(fwd);
      if (!simp) {
        const rev = idx.map((i) => key(kr[i])).reverse().join(';');
        const hit = cache.get(rev);
        if (hit) simp = hit.slice().reverse();
        else {
          simp = simplifyLine(idx.map((i) => ring[i]), eps);
          cache.set(fwd, simp);
        }
      }
      out.push(...simp.slice(0, -1));
    }
    return out;
  });
}

/** Rounds an open ring's points to one decimal and drops the duplicates that creates. */
export function roundRing(ring) {
  return openRing(ring.map(([x, y]) => [round1(x), round1(y)]));
}

/** Writes rings as path data: absolute M, blank-separated x,y pairs, Z. */
export function pathD(rings) {
  return rings.map((ring) => 'M' + ring.map(([x, y]) => x + ',' + y).join(' ') + 'Z').join('');
}

/** Even-odd point-in-polygon test over a set of rings. */
export function insideRings(rings, [x, y]) {
  let inside = false;
  for (const r of rings) {
    for (let i = 0, j = r.length - 1; i < r.length; j = i++) {
      const [xi, yi] = r[i];
      const [xj, yj] = r[j];
      if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
    }
  }
  return inside;
}
