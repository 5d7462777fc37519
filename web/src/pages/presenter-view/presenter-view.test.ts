// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import type { Lesson } from '../../host/commands';
import { forwardedKey, type ShowState } from '../../lib/show-relay';
import { elapsedText, presenterView } from './presenter-view-model';

const lesson: Lesson = {
  name: '课',
  modules: ['fig-cutting-tool-speed', 'no-such-module', 'microscope-3d'],
  notes: ['先讲刀具', '', '最后看显微镜'],
};
const at = (index: number, extra: Partial<ShowState> = {}): ShowState => ({
  lesson,
  index,
  screen: 'show',
  ended: false,
  startedAt: new Date(2027, 0, 1, 9, 0, 0).getTime(),
  ...extra,
});
const nine = (h: number, m: number, s: number) => new Date(2027, 0, 1, h, m, s);

describe('the presenter view', () => {
  it('shows the position, the module, the next one and the note', () => {
    const view = presenterView(at(0), nine(9, 5, 7));
    expect(view).toMatchObject({ position: '1 / 3', elapsed: '05:07', clock: '09:05', note: '先讲刀具', cover: null });
    expect(view.current).toEqual({ title: expect.any(String), thumb: 'animations/fig-cutting-tool-speed/thumb.png' });
    expect(view.next).toEqual({ title: 'no-such-module', thumb: null });
  });

  it('has no next module at the last one and no note where there is none', () => {
    expect(presenterView(at(2), nine(9, 0, 0))).toMatchObject({ position: '3 / 3', next: null, note: '最后看显微镜' });
    expect(presenterView(at(1), nine(9, 0, 0)).note).toBe('');
    expect(presenterView({ ...at(0), lesson: { name: '课', modules: ['microscope-3d'] } }, nine(9, 0, 0)).note).toBe('');
  });

  it.each([
    [{ screen: 'black' as const }, '黑屏中'],
    [{ screen: 'white' as const }, '白屏中'],
    [{ ended: true }, '本节课结束'],
    [{ ended: true, screen: 'black' as const }, '本节课结束'],
  ])('names what the audience sees instead of the module: %o', (extra, cover) => {
    expect(presenterView(at(2, extra), nine(9, 0, 0)).cover).toBe(cover);
  });

  it.each([
    [0, '00:00'],
    [-5000, '00:00'],
    [59_999, '00:59'],
    [61_000, '01:01'],
    [3_600_000 + 62_000, '1:01:02'],
  ])('counts %i ms as %s', (ms, text) => expect(elapsedText(ms)).toBe(text));

  it('forwards a key with its modifiers and nothing else of the event', () => {
    const event = new KeyboardEvent('keydown', { key: 'z', code: 'KeyZ', ctrlKey: true });
    expect(forwardedKey(event)).toEqual({ key: 'z', code: 'KeyZ', ctrlKey: true, altKey: false, shiftKey: false, metaKey: false });
  });
});
