// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { FRAME_MESSAGES } from '../lib/frame-protocol';
import { contentBoxOf, useContentBox } from './content-box';
import { moduleOrigin } from '../registry/lookup';

describe('a content-box message', () => {
  it.each([
    ['a box', { x: 12, y: -4.5, width: 800, height: 450 }, { x: 12, y: -4.5, width: 800, height: 450 }],
    ['no size', { x: 0, y: 0, width: 0, height: 450 }, null],
    ['a negative size', { x: 0, y: 0, width: 10, height: -1 }, null],
    ['a text for a number', { x: '0', y: 0, width: 10, height: 10 }, null],
    ['a missing member', { x: 0, y: 0, width: 10 }, null],
    ['not finite', { x: 0, y: Infinity, width: 10, height: 10 }, null],
    ['far beyond any screen', { x: 0, y: 0, width: 1e9, height: 10 }, null],
  ])('%s', (_, data, expected) => {
    expect(contentBoxOf(data)).toEqual(expected);
  });
});

describe('following a frame', () => {
  it("takes its frame's boxes only, from the modules' origin, and none of another document loaded since", () => {
    const frame = document.body.appendChild(document.createElement('iframe'));
    frame.setAttribute('src', 'about:blank#a');
    const other = document.body.appendChild(document.createElement('iframe'));
    const send = (source: Window | null, members: object, origin = moduleOrigin()) =>
      act(() => void window.dispatchEvent(new MessageEvent('message', { data: { type: FRAME_MESSAGES.contentBox, ...members }, source, origin })));
    const { result, rerender } = renderHook(({ key }) => useContentBox(() => frame, key), { initialProps: { key: 'a' } });
    expect(result.current).toBeNull();

    send(frame.contentWindow, { x: 1, y: 2, width: 300, height: 200 });
    send(other.contentWindow, { x: 0, y: 0, width: 5, height: 5 });
    send(frame.contentWindow, { x: 1, y: 2, width: -3, height: 200 });
    send(frame.contentWindow, { x: 9, y: 9, width: 90, height: 90 }, 'lumifa://localhost'); // not the modules' origin
    expect(result.current).toEqual({ x: 1, y: 2, width: 300, height: 200 });

    frame.setAttribute('src', 'about:blank#b'); // another module: its box is not known yet
    rerender({ key: 'b' });
    expect(result.current).toBeNull();
    send(frame.contentWindow, { x: 0, y: 0, width: 640, height: 480 });
    expect(result.current).toEqual({ x: 0, y: 0, width: 640, height: 480 });
  });
});
