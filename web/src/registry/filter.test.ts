import { describe, expect, it } from 'vitest';
import { ANIMATIONS } from './animations';
import { filterAnims, pinFavorites } from './filter';

const ids = (list: readonly { id: string }[]) => list.map((a) => a.id);

describe('filterAnims', () => {
  it.each([
    ['tetrahedron', null, []],
    ['3D', null, ['materials-tetrahedron', 'microscope-3d', 'microscope-turret']],
    ['3d', null, ['materials-tetrahedron', 'microscope-3d', 'microscope-turret']],
    [' 地图 ', null, ['materials-origin-map', 'mse-origin-map', 'xj-enterprise-map']],
    ['材料科学与工程', null, ['mse-origin-map']],
    ['演进 strength', null, ['fig-strength-density-evolution']],
    ['高温', '图表复刻', [
      'fig-engine-temperature-evolution',
      'fig-blade-materials-history',
      'fig-specific-strength-vs-temperature',
      'fig-high-temp-composites-timeline',
    ]],
    // Only exact tags filter; the id, description and version are never searched.
    ['', '图表', []],
    ['fig-cutting', null, []],
    ['1.0.0', null, []],
    // Spaces count for nothing; each keyword must find the record, in any field.
    ['24小时', null, ['geologic-24-hour-clock']],
    ['地质 24 小时钟', null, ['geologic-24-hour-clock']],
    ['企业 地图', null, ['xj-enterprise-map']],
    ['地图 显微镜', null, []],
    ['Turbine 叶片', null, ['fig-blade-materials-history']],
    // A title's characters in order, others between; 三维 for 3D.
    ['材料四面体', null, ['materials-tetrahedron']],
    ['三维', null, ['materials-tetrahedron', 'microscope-3d', 'microscope-turret']],
    ['三维模型', null, ['microscope-3d']],
    // Pinyin of the title or a tag, whole or as initials, any case.
    ['simianti', null, ['materials-tetrahedron']],
    ['smt', null, ['materials-tetrahedron']],
    ['XWJ', null, ['microscope-3d']],
    ['xinjiang', null, ['xj-enterprise-map']],
    ['shengyuan ditu', null, ['materials-origin-map', 'mse-origin-map']],
    ['wjzd', null, ['microscope-turret']],
  ])('keyword %j with tag %j', (keyword, tag, expected) => {
    expect(ids(filterAnims(ANIMATIONS, keyword, tag))).toEqual(expected);
  });

  it('keeps the whole registry in order for an empty or blank query', () => {
    expect(ids(filterAnims(ANIMATIONS, '', null))).toEqual(ids(ANIMATIONS));
    expect(ids(filterAnims(ANIMATIONS, ' \t\n ', null))).toEqual(ids(ANIMATIONS));
  });

  it('selects the ten records of tag 图表复刻, the clock among them', () => {
    const got = ids(filterAnims(ANIMATIONS, '', '图表复刻'));
    expect(got).toHaveLength(10);
    expect(got).toContain('geologic-24-hour-clock');
  });

  it.each([
    ['regex syntax', '.*'],
    ['an unclosed group', '(?:'],
    ['an unclosed class', '[a-'],
    ['a backslash escape', '\\d'],
    ['an emoji', '😀'],
    ['10 000 characters', 'x'.repeat(10_000)],
  ])('takes %s as plain text', (_, keyword) => {
    expect(filterAnims(ANIMATIONS, keyword, null)).toEqual([]);
  });

  it('matches regex characters literally where the text has them', () => {
    expect(ids(filterAnims(ANIMATIONS, '(1600–2000)', null))).toEqual(['fig-strength-density-evolution']);
  });
});

describe('pinFavorites', () => {
  it('puts favourites first in list order, not in favourites order', () => {
    const got = ids(pinFavorites(ANIMATIONS, ['microscope-turret', 'materials-tetrahedron']));
    const rest = ids(ANIMATIONS).filter((id) => id !== 'microscope-turret' && id !== 'materials-tetrahedron');
    expect(got).toEqual(['materials-tetrahedron', 'microscope-turret', ...rest]);
  });

  it('ignores favourites that no record has and those outside the list', () => {
    const list = filterAnims(ANIMATIONS, '3D', null);
    expect(ids(pinFavorites(list, ['no-such-module', 'fig-cutting-tool-speed', 'microscope-turret']))).toEqual([
      'microscope-turret',
      'materials-tetrahedron',
      'microscope-3d',
    ]);
  });
});
