// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import type { Lesson } from '../../host/commands';
import { installFakeShell, removeFakeShell } from '../../host/testing/fake-shell';
import { plainKey, RELAY_EVENT, sendRelay, type RelayMessage } from '../../lib/show-relay';
import { useShowLink } from './show-link';

const lesson: Lesson = { name: '课', modules: ['fig-cutting-tool-speed', 'microscope-3d'], notes: ['先讲刀具', ''] };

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
