// @vitest-environment jsdom
import JSZip from 'jszip';
import { describe, expect, it } from 'vitest';
import type { AnimMeta } from '../../registry/anim-meta';
import { deckFile } from './export-deck';
import { exportItems, pictureBox, SLIDE } from './export-model';

const record = (id: string, more: Partial<AnimMeta> = {}): AnimMeta => ({
  id,
  title: `标题-${id}`,
  tags: [],
  summary: `摘要-${id}`,
  version: '1.0.0',
  addedAt: '2026-01-01',
  thumb: '',
  ...more,
});
const RECORDS = [record('a', { description: ' 说明-a ' }), record('b', { kind: 'figure' }), record('c')];
const find = (id: string) => RECORDS.find((r) => r.id === id);

describe('exportItems', () => {
  it("keeps the showing order, gives each module the lesson's note for it and leaves out sheets and unknown ids", () => {
    const lesson = { name: '课', modules: ['c', 'a', 'gone', 'sheet:white', 'b'], notes: ['', '  先讲 ', '不见', '板书', ''] };
    const items = exportItems(lesson, find);
    expect(items).toEqual([
      { id: 'c', title: '标题-c', description: '摘要-c', notes: '', figure: false },
      { id: 'a', title: '标题-a', description: '说明-a', notes: '先讲', figure: false },
      { id: 'b', title: '标题-b', description: '摘要-b', notes: '', figure: true },
    ]);
  });
});

describe('pictureBox', () => {
  it.each([
    ['a slide-size picture', 1920, 1080],
    ['a chart export', 2500, 1795],
    ['a tall picture', 500, 1000],
  ])('fits %s below the title band in its proportions, centred', (_, width, height) => {
    const box = pictureBox(width, height);
    expect(box.w / box.h).toBeCloseTo(width / height, 6);
    expect(box.y).toBeGreaterThanOrEqual(SLIDE.titleHeight);
    expect(box.y + box.h).toBeLessThanOrEqual(SLIDE.height - SLIDE.margin + 1e-9);
    expect(box.x + box.w / 2).toBeCloseTo(SLIDE.width / 2, 6);
    expect(Math.max(box.w / (SLIDE.width - 2 * SLIDE.margin), box.h / (SLIDE.height - SLIDE.titleHeight - SLIDE.margin))).toBeCloseTo(1, 6);
  });
});

describe('deckFile', () => {
  // The smallest PNG: 1 × 1, as the slides embed it.
  const PNG = Uint8Array.from(atob('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=='), (c) => c.charCodeAt(0));

  it('makes a slide per module with its title and picture, and its notes on the notes page', async () => {
    const items = exportItems({ name: '第一课', modules: ['a', 'b', 'c'], notes: ['备注：先问学生', '', '第三页的备注'] }, find);
    const pictures = items.map(() => ({ png: PNG, width: 1920, height: 1080 }));
    const zip = await JSZip.loadAsync(await deckFile('第一课', items, pictures));
    const text = (path: string) => zip.file(path)!.async('string');

    const slides = Object.keys(zip.files).filter((f) => /^ppt\/slides\/slide\d+\.xml$/.test(f));
    expect(slides).toHaveLength(3);
    const media = Object.keys(zip.files).filter((f) => f.startsWith('ppt/media/') && !zip.files[f].dir);
    expect(media).toHaveLength(3);
    for (const [n, item] of items.entries()) {
      const slide = await text(`ppt/slides/slide${n + 1}.xml`);
      expect(slide).toContain(item.title);
      expect(slide).toContain('<p:pic>');
      const rels = await text(`ppt/slides/_rels/slide${n + 1}.xml.rels`);
      const notesFile = /Target="\.\.\/notesSlides\/(notesSlide\d+\.xml)"/.exec(rels)?.[1];
      expect(notesFile, 'every slide has its notes page').toBeDefined();
      expect(await text(`ppt/notesSlides/${notesFile}`)).toContain(item.notes);
    }
    expect(await text('docProps/core.xml')).toContain('第一课');
  });
});
