import { afterEach, describe, expect, it, vi } from 'vitest';
import { ANIMATIONS } from './animations';
import { allTags, animDocUrl, findAnim } from './lookup';

describe('registry', () => {
  it('holds distinct ids, the figures marked, in the order of the module records', () => {
    expect(ANIMATIONS.length).toBeGreaterThan(0);
    expect(new Set(ANIMATIONS.map((a) => a.id)).size).toBe(ANIMATIONS.length);
    expect(ANIMATIONS[0].id).toBe('materials-tetrahedron');
    expect(ANIMATIONS.filter((a) => a.kind === 'figure').every((a) => a.id.startsWith('fig-'))).toBe(true);
    // The clock carries the chart tag but is no figure: no badge, no export.
    expect(findAnim('geologic-24-hour-clock')?.tags).toContain('图表复刻');
    expect(findAnim('geologic-24-hour-clock')).not.toHaveProperty('kind');
  });

  it('points every thumbnail into its own module folder and gives two or three tags', () => {
    for (const a of ANIMATIONS) {
      expect(a.thumb).toMatch(new RegExp(`^animations/${a.id}/thumb\\.(png|svg)$`));
      expect(a.tags.length === 2 || a.tags.length === 3, a.id).toBe(true);
    }
    expect(findAnim('materials-tetrahedron')?.thumb).toBe('animations/materials-tetrahedron/thumb.svg');
  });

  it('collects tags at their first occurrence', () => {
    const tags = allTags();
    expect(new Set(tags).size).toBe(tags.length);
    expect(new Set(tags)).toEqual(new Set(ANIMATIONS.flatMap((a) => a.tags)));
    for (let i = 1; i < tags.length; i++) {
      const first = (tag: string) => ANIMATIONS.findIndex((a) => a.tags.includes(tag));
      expect(first(tags[i - 1]) <= first(tags[i]), tags[i]).toBe(true);
    }
    expect(tags.slice(0, 4)).toEqual(['材料科学基础', '四要素模型', '交互3D', '图表复刻']);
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

  describe('puts module documents on an origin of their own', () => {
    afterEach(() => vi.unstubAllGlobals());
    it.each([
      ['the app', 'lumifa://localhost/index.html', 'lumifa://modules'],
      ['lumifa-serve', 'http://127.0.0.1:4173/index.html', 'http://localhost:4173'],
      ['a development server', 'http://localhost:5173/', 'http://localhost:5173'],
    ])('in %s', (_, page, modules) => {
      const url = new URL(page);
      // A custom scheme's URL has no origin to the URL parser: the engine gives it scheme://host.
      vi.stubGlobal('location', { protocol: url.protocol, hostname: url.hostname, port: url.port, origin: url.protocol === 'lumifa:' ? 'lumifa://localhost' : url.origin });
      expect(animDocUrl('microscope-3d')).toBe(`${modules}/animations/microscope-3d/index.html`);
    });
  });
});
