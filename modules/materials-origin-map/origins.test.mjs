// The whole school's origin set, as its document carries it.
import { fileURLToPath } from 'node:url';
import { expect, test } from 'vitest';
import { describeOriginSet, originDocument } from '../_kinds/map/origin-checks.mjs';

const doc = await originDocument(fileURLToPath(new URL('.', import.meta.url)));

describeOriginSet(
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
  doc,
);

test('the whole-school set is sorted by count; a 市区 record repeats its province', () => {
  const { ORIGINS } = doc;
  expect(ORIGINS.map((r) => r[3])).toEqual([...ORIGINS.map((r) => r[3])].sort((a, b) => b - a));
  const urban = ORIGINS.find((r) => r[0] === '郑州市区');
  expect(urban.slice(1, 3)).toEqual(['河南省', '河南省']);
});
