// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import type { Lesson } from '../../host/commands';
import { installFakeShell, removeFakeShell } from '../../host/testing/fake-shell';
import { sendRelay, useShowLink } from './show-link';
import { elapsedText, forwardedKey, plainKey, presenterView, RELAY_EVENT, type RelayMessage, type ShowState } from './show-messages';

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

describe('the link between the show and the presenter view', () => {
  afterEach(removeFakeShell);

  /** A host whose relay delivers each message to every page, as the real one does. */
  function relayingHost() {
    const sent: RelayMessage[] = [];
    const host = installFakeShell({
      present_relay: ({ message }) => {
        sent.push(message as RelayMessage);
        host.fireEvent(RELAY_EVENT, message);
        return null;
      },
    });
    return sent;
  }
  const flush = () => act(async () => {});

  it('sends the state at every change and when asked, replays keys from the presenter view and says when it ends', async () => {
    const sent = relayingHost();
    const show = (index: number, linked = true) => ({ linked, lesson, index, screen: 'show' as const, ended: false, startedAt: 5 });
    const { rerender, unmount } = renderHook((props) => useShowLink(props), { initialProps: show(0) });
    await flush();
    expect(sent).toEqual([{ from: 'show', show: { lesson, index: 0, screen: 'show', ended: false, startedAt: 5 } }]);

    rerender(show(1));
    await flush();
    expect(sent.at(-1)).toMatchObject({ from: 'show', show: { index: 1 } });

    const keys: string[] = [];
    const onKey = (event: KeyboardEvent) => keys.push(`${event.ctrlKey ? 'Ctrl+' : ''}${event.key}`);
    window.addEventListener('keydown', onKey, true);
    sendRelay({ from: 'presenter', key: plainKey('PageDown') });
    sendRelay({ from: 'presenter', key: { ...plainKey('z'), ctrlKey: true } });
    sendRelay({ from: 'presenter', hello: true });
    await flush();
    window.removeEventListener('keydown', onKey, true);
    expect(keys).toEqual(['PageDown', 'Ctrl+z']);
    expect(sent.at(-1)).toMatchObject({ from: 'show', show: { index: 1 } });

    unmount();
    await flush();
    expect(sent.at(-1)).toEqual({ from: 'show', ended: true });
  });

  it('sends nothing on one screen', async () => {
    const sent = relayingHost();
    renderHook(() => useShowLink({ linked: false, lesson, index: 0, screen: 'show', ended: false, startedAt: 0 }));
    await flush();
    expect(sent).toEqual([]);
  });
});
