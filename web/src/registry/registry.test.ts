import { describe, expect, it } from 'vitest';
import { ANIMATIONS } from './animations';
import { allTags, animDocPath, findAnim } from './lookup';

describe('registry', () => {
  it('holds sixteen distinct ids, nine of them figures', () => {
    expect(new Set(ANIMATIONS.map((a) => a.id)).size).toBe(16);
    expect(ANIMATIONS.filter((a) => a.kind === 'figure').map((a) => a.id)).toEqual([
      'fig-strength-density-evolution',
      'fig-engine-temperature-evolution',
      'fig-cutting-tool-speed',
      'fig-blade-materials-history',
      'fig-specific-strength-vs-mach',
      'fig-specific-strength-vs-temperature',
      'fig-high-temp-composites-timeline',
      'fig-material-start-time',
      'fig-materials-rel-importance',
    ]);
  });

  it('points every thumbnail into its own module folder', () => {
    for (const a of ANIMATIONS) {
      expect(a.thumb).toBe(`animations/${a.id}/${a.id === 'materials-tetrahedron' ? 'thumb.svg' : 'thumb.png'}`);
      expect(a.tags.length === 2 || a.tags.length === 3, a.id).toBe(true);
    }
  });

  it('collects tags at their first occurrence', () => {
    expect(allTags()).toEqual([
      '材料科学基础', '四要素模型', '交互3D', '图表复刻', '力学性能', '高温材料', '刀具材料', '复合材料',
      '地球科学', '交互时间轴', '材料发展史', '生源地', '信息地图', '交互地图', '实习就业', '金相实验',
    ]);
  });

  it.each([
    ['microscope-3d', 'microscope-3d'],
    ['Microscope-3D', undefined],
    [' microscope-3d', undefined],
    ['microscope-3d ', undefined],
    ['_theme', undefined],
    ['', undefined],
  ])('findAnim(%j) finds %j', (id, expected) => {
    expect(findAnim(id)?.id).toBe(expected);
  });

  it('derives the document path from the id', () => {
    expect(animDocPath('microscope-3d')).toBe('animations/microscope-3d/index.html');
  });
});
