// Seeded randomness for the synthetic data generators: same seed, same data.

/** Returns a generator of floats in [0, 1) (mulberry32). */
export function mulberry32(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Picks k items of a list with a seeded generator (partial Fisher–Yates), keeping the list's order. */
export function sample(list, k, rand) {
  if (k > list.length) throw new Error(`cannot draw ${k} of ${list.length}`);
  const idx = list.map((_, i) => i);
  for (let i = 0; i < k; i++) {
    const j = i + Math.floor(rand() * (idx.length - i));
    [idx[i], idx[j]] = [idx[j], idx[i]];
  }
  return idx.slice(0, k).sort((a, b) => a - b).map((i) => list[i]);
}

/** Picks one item of a list. */
export const pick = (list, rand) => list[Math.floor(rand() * list.length)];
