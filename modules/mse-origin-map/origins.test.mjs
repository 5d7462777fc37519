// The single major's origin set, as its document carries it, and its relation to the whole school's.
import { fileURLToPath } from 'node:url';
import { expect, test } from 'vitest';
import { describeOriginSet, originDocument } from '../_kinds/map/origin-checks.mjs';

const doc = await originDocument(fileURLToPath(new URL('.', import.meta.url)));
const school = await originDocument(fileURLToPath(new URL('../materials-origin-map', import.meta.url)));

describeOriginSet(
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
  doc,
);

test('the single-major set is a part of the whole school, and 莱州市 is farthest on the map only', () => {
  const { ORIGINS, DEST } = doc;
  for (const r of ORIGINS) {
    const whole = school.ORIGINS.filter((s) => s[0] === r[0] && s[1] === r[1]);
    expect(whole.length, r[0]).toBeGreaterThan(0);
    expect(Math.max(...whole.map((s) => s[3])), r[0]).toBeGreaterThanOrEqual(r[3]);
  }
  const onMap = ORIGINS.map((r) => Math.hypot(r[4] - DEST.x, r[5] - DEST.y));
  expect(ORIGINS[onMap.indexOf(Math.max(...onMap))][0]).toBe('莱州市');
});
