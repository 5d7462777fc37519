// @vitest-environment jsdom
// The frame side of the viewer's messages, as the build puts it into a module document: where it
// goes, and how it answers the viewer (here the test window is its own parent, as a top-level
// document is).
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FRAME_MESSAGES } from '../../modules/_runtime/frame-protocol.mjs';
import { withFrameLink } from './frame-link.mjs';

const TAG = withFrameLink('');
const script = /<script>\n([\s\S]*)\n<\/script>\n$/.exec(TAG)[1];

describe('placing the script', () => {
  it.each([
    ['before the first script of the head', '<!DOCTYPE html><html><head><meta charset="utf-8"><script src="a.js"></script></head><body></body></html>',
      '<!DOCTYPE html><html><head><meta charset="utf-8">' + TAG + '<script src="a.js"></script></head><body></body></html>'],
    ['at the end of a head without scripts', '<html><head><title>x</title></head><body><script>1</script></body></html>',
      '<html><head><title>x</title>' + TAG + '</head><body><script>1</script></body></html>'],
    ['after the doctype of a document without head', '<!doctype html>\n<p>text</p>', '<!doctype html>\n' + TAG + '<p>text</p>'],
    ['first in a bare fragment', '第一版', TAG + '第一版'],
  ])('%s', (_, html, expected) => {
    expect(withFrameLink(html)).toBe(expected);
  });

  it('carries the declared message names', () => {
    expect(script.endsWith(`(${JSON.stringify(FRAME_MESSAGES)});`)).toBe(true);
  });
});

// The window listeners of the scripts installed so far, removed after each test.
const installed = [];
afterEach(() => {
  for (const args of installed.splice(0)) window.removeEventListener(...args);
});

/** Runs the script afresh in this window and returns its LFFrame. */
function install() {
  const add = vi.spyOn(window, 'addEventListener');
  new Function(script)();
  installed.push(...add.mock.calls);
  add.mockRestore();
  return window.LFFrame;
}

/** Delivers a message as if `source` (by default the parent, this window) had posted it. */
const deliver = (data, source = window.parent, origin = window.location.origin) => window.dispatchEvent(new MessageEvent('message', { data, source, origin }));
const { stageFullscreen: FULL, frameShown: SHOWN, presenting: PRESENTING } = FRAME_MESSAGES;

describe('the frame side of the handshakes', () => {
  afterEach(() => vi.restoreAllMocks());

  it('follows the stage into and out of full screen, and hands it back when the page leaves by itself', () => {
    const frame = install();
    const post = vi.spyOn(window, 'postMessage').mockImplementation(() => {});
    let up = false;
    const shows = [];
    frame.followStageFullscreen({ shown: () => up, show: (on) => shows.push((up = on)) });
    deliver({ type: FULL, on: true });
    expect([shows, frame.holdsStage()]).toEqual([[true], true]);
    deliver({ type: FULL, on: true }); // already shown: nothing to do
    expect(shows).toEqual([true]);
    up = false; // the page's own button left the layout
    frame.leaveStageFullscreen();
    frame.leaveStageFullscreen();
    expect(post.mock.calls).toEqual([[{ type: FULL, on: false }, window.location.origin, []]]);
    expect(frame.holdsStage()).toBe(false);
    deliver({ type: FULL, on: true });
    deliver({ type: FULL, on: false }); // the viewer left: no message back
    expect(shows).toEqual([true, true, false]);
    expect(post).toHaveBeenCalledTimes(1);
  });

  it('keeps what the viewer told before the page asks, and passes it on at once', () => {
    const frame = install();
    deliver({ type: SHOWN, on: true });
    deliver({ type: SHOWN, on: false });
    deliver({ type: FULL, on: true });
    const shown = [];
    frame.onShown((on) => shown.push(on));
    const shows = [];
    frame.followStageFullscreen({ shown: () => false, show: (on) => shows.push(on) });
    expect([shown, shows]).toEqual([[false], [true]]);
    deliver({ type: SHOWN, on: true });
    expect(shown).toEqual([false, true]);
  });

  it('holds the full-screen layout while presented, whatever the stage does, and marks the root for the class', () => {
    const frame = install();
    let up = false;
    const shows = [];
    frame.followStageFullscreen({ shown: () => up, show: (on) => shows.push((up = on)) });
    deliver({ type: PRESENTING, on: true });
    expect([shows, frame.presented(), document.documentElement.classList.contains('lf-presenting')]).toEqual([[true], true, true]);
    deliver({ type: FULL, on: true });
    deliver({ type: FULL, on: false }); // the stage's full screen ends, the presentation goes on
    expect(shows).toEqual([true]);
    deliver({ type: PRESENTING, on: false });
    expect([shows, frame.presented(), document.documentElement.classList.contains('lf-presenting')]).toEqual([[true, false], false, false]);
  });

  it("hides a diagram's full-screen button while presented", () => {
    const frame = install();
    const box = document.body.appendChild(document.createElement('div'));
    const button = box.appendChild(document.createElement('button'));
    button.append('全屏');
    frame.fullscreenButton({ button, box });
    deliver({ type: PRESENTING, on: true });
    expect([box.classList.contains('fixed'), button.style.display]).toEqual([true, 'none']);
    deliver({ type: PRESENTING, on: false });
    expect([box.classList.contains('fixed'), button.style.display]).toEqual([false, '']);
  });

  it('ignores, without an error, messages from another window and messages that do not fit', () => {
    const frame = install();
    const shown = vi.fn();
    const shows = vi.fn();
    const asked = vi.fn();
    frame.onShown(shown);
    frame.followStageFullscreen({ shown: () => false, show: shows });
    frame.on(FRAME_MESSAGES.exportPng, asked);
    const other = document.body.appendChild(document.createElement('iframe')).contentWindow;
    for (const [data, source, origin] of [
      [{ type: SHOWN, on: true }, other],
      [{ type: FULL, on: true }, null],
      [{ type: SHOWN, on: true }, window.parent, 'lumifa://elsewhere'],
      [{ type: FULL, on: true }, window.parent, ''],
      [{ type: FRAME_MESSAGES.exportPng }, other],
      [{ type: SHOWN, on: 'yes' }],
      [{ type: FULL, on: 1 }],
      [{ type: FULL }],
      [{ type: PRESENTING, on: 'yes' }],
      [{ type: 'lf-no-such-message', on: true }],
      [null],
      ['lf-frame-shown'],
      [42],
    ]) {
      expect(() => deliver(data, source, origin)).not.toThrow();
    }
    expect([shown.mock.calls, shows.mock.calls, asked.mock.calls]).toEqual([[], [], []]);
    deliver({ type: FRAME_MESSAGES.exportPng, ink: null });
    expect(asked).toHaveBeenCalledWith({ type: FRAME_MESSAGES.exportPng, ink: null });
  });
});

describe('following the pointer for the viewer', () => {
  afterEach(() => vi.restoreAllMocks());
  const { followPointer: FOLLOW, pointerAt: AT, pointerWheel: WHEEL } = FRAME_MESSAGES;

  it('reports moves and wheel turns only while asked, and keeps the wheel from the page meanwhile', () => {
    install();
    const post = vi.spyOn(window, 'postMessage').mockImplementation(() => {});
    const reports = () => post.mock.calls.map(([message]) => message).filter((m) => m.type === AT || m.type === WHEEL);
    const body = document.body;
    const pageWheel = vi.fn();
    body.addEventListener('wheel', pageWheel);
    const move = (x, y) => body.dispatchEvent(new MouseEvent('pointermove', { bubbles: true, clientX: x, clientY: y }));
    const wheel = (deltaY, deltaMode = 0) => body.dispatchEvent(new WheelEvent('wheel', { bubbles: true, cancelable: true, deltaY, deltaMode }));

    move(1, 2);
    expect(wheel(100)).toBe(true);
    deliver({ type: FOLLOW, on: 'yes' });
    deliver({ type: FOLLOW, on: true }, window, 'lumifa://elsewhere'); // not from the parent's origin
    move(3, 4);
    expect(reports()).toEqual([]);
    expect(pageWheel).toHaveBeenCalledTimes(1);

    deliver({ type: FOLLOW, on: true });
    deliver({ type: FOLLOW, on: true }); // told twice: still one report per move
    move(10, 20);
    expect(wheel(-100)).toBe(false);
    expect(wheel(3, 1)).toBe(false); // three lines
    expect(reports()).toEqual([
      { type: AT, x: 10, y: 20 },
      { type: WHEEL, deltaY: -100 },
      { type: WHEEL, deltaY: 48 },
    ]);
    expect(pageWheel).toHaveBeenCalledTimes(1);

    deliver({ type: FOLLOW, on: false });
    move(5, 6);
    expect(wheel(100)).toBe(true);
    expect(reports()).toHaveLength(3);
    expect(pageWheel).toHaveBeenCalledTimes(2);
    body.removeEventListener('wheel', pageWheel);
  });
});

describe('the keys and pointer moves handed to the viewer', () => {
  afterEach(() => {
    vi.restoreAllMocks();
    vi.useRealTimers();
    document.body.replaceChildren();
  });

  /** Installs the script, lets the viewer take `keys`, and returns the messages it posts. */
  function link(keys) {
    vi.useFakeTimers();
    install();
    const post = vi.spyOn(window, 'postMessage').mockImplementation(() => {});
    deliver({ type: FRAME_MESSAGES.keysTaken, by: 'shell', keys });
    return () => post.mock.calls.map(([message]) => message);
  }

  /** Presses a key on `target` and returns whether its default was prevented. */
  function press(init, target = document.body) {
    const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
    target.dispatchEvent(event);
    vi.runAllTimers();
    return event.defaultPrevented;
  }

  it('asks which keys the viewer takes as soon as it runs', () => {
    const post = vi.spyOn(window, 'postMessage').mockImplementation(() => {});
    install();
    expect(post.mock.calls).toEqual([[{ type: FRAME_MESSAGES.keysTaken }, window.location.origin, []]]);
  });

  it.each([
    ['a taken key', { key: 'F5' }, true],
    ['a taken key with Ctrl', { key: '1', ctrlKey: true }, true],
    ['a taken key with Meta', { key: '1', metaKey: true }, true],
    ['a taken key with Shift', { key: 'PageDown', shiftKey: true }, true],
    ['a taken key with Alt', { key: 'PageDown', altKey: true }, false],
    ['a key taken only with Ctrl, pressed without', { key: '1' }, false],
    ['a key not taken', { key: 'x' }, false],
  ])('%s: prevented %s', (_, init, prevented) => {
    const posted = link(['F5', 'Ctrl+1', 'PageDown']);
    const module = vi.fn();
    document.addEventListener('keydown', module);
    expect(press(init)).toBe(prevented);
    expect(module).toHaveBeenCalledTimes(prevented ? 0 : 1);
    document.removeEventListener('keydown', module);
    expect(posted()).toEqual([expect.objectContaining({ type: FRAME_MESSAGES.frameKey, key: init.key, ctrlKey: !!init.ctrlKey, altKey: !!init.altKey })]);
  });

  it('leaves a text field its keys, F5 apart, and describes the focused element', () => {
    const posted = link(['i', 'F5']);
    const field = document.body.appendChild(document.createElement('input'));
    expect([press({ key: 'i' }, field), press({ key: 'F5' }, field)]).toEqual([false, true]);
    expect(posted()[0].target).toEqual({ tagName: 'INPUT', type: null, editable: false });
  });

  it('drops the keys of a listener that stopped, keeping the others', () => {
    link(['i']);
    deliver({ type: FRAME_MESSAGES.keysTaken, by: 'ink', keys: ['b'] });
    deliver({ type: FRAME_MESSAGES.keysTaken, by: 'shell', keys: [] });
    deliver({ type: FRAME_MESSAGES.keysTaken, by: 'ink', keys: [7] }); // does not fit: ignored
    expect([press({ key: 'i' }), press({ key: 'b' })]).toEqual([false, true]);
  });

  it.each([
    ['with nothing to leave', () => {}, false],
    ['over the full-window layout', () => document.body.appendChild(document.createElement('div')).classList.add('fixed'), true],
    ['cancelled by a handler of the module', () => document.addEventListener('keydown', (e) => e.preventDefault(), { once: true }), true],
  ])('says whether the module holds Escape: %s', (_, arrange, holds) => {
    const posted = link([]);
    arrange();
    press({ key: 'Escape' });
    expect(posted()[0].holdsEscape).toBe(holds);
  });

  it('tells pointer moves at most every 100 ms', () => {
    const posted = link([]);
    vi.setSystemTime(1000);
    const move = () => window.dispatchEvent(new Event('pointermove'));
    move();
    vi.setSystemTime(1050);
    move();
    vi.setSystemTime(1100);
    move();
    expect(posted()).toEqual([{ type: FRAME_MESSAGES.framePointer }, { type: FRAME_MESSAGES.framePointer }]);
  });
});
