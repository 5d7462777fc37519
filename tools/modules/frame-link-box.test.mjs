// @vitest-environment jsdom
// The content box a module document reports to the viewer: the module's own measure, else its
// #stage, else the whole window; sent once laid out, again when it moves and when the viewer
// asks, never twice the same. One install per file: every install listens on the window.
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { FRAME_MESSAGES } from '../../modules/_runtime/frame-protocol.mjs';
import { withFrameLink } from './frame-link.mjs';

const script = /<script>\n([\s\S]*)\n<\/script>\n$/.exec(withFrameLink(''))[1];
const BOX = FRAME_MESSAGES.contentBox;
const frameDone = () => new Promise((resolve) => setTimeout(resolve, 0));
const rect = (x, y, width, height) => ({ left: x, top: y, width, height, right: x + width, bottom: y + height, x, y });

let frame;
let posted;
const boxes = () => posted.filter((m) => m.type === BOX);

beforeAll(() => {
  document.body.innerHTML = '<div id="stage"></div>';
  new Function(script)();
  frame = window.LFFrame;
});

beforeEach(() => {
  posted = [];
  vi.spyOn(window, 'postMessage').mockImplementation((message) => void posted.push(message));
});

describe('the content box', () => {
  it('reports #stage, then the module measure, then #stage again when the measure has none', async () => {
    const stage = document.getElementById('stage');
    stage.getBoundingClientRect = () => rect(20, 60, 800, 500);
    window.dispatchEvent(new Event('resize'));
    await frameDone();
    expect(boxes()).toEqual([{ type: BOX, x: 20, y: 60, width: 800, height: 500 }]);

    let axes = { x: 90, y: 100, width: 600.5, height: 320 };
    frame.contentBox(() => axes);
    await frameDone();
    axes = null; // a chart not yet drawn: back to the stage
    frame.contentBoxChanged();
    await frameDone();
    expect(boxes().slice(1)).toEqual([
      { type: BOX, x: 90, y: 100, width: 600.5, height: 320 },
      { type: BOX, x: 20, y: 60, width: 800, height: 500 },
    ]);
  });

  it('sends a change once however often it is signalled, and nothing when the box stayed', async () => {
    const stage = document.getElementById('stage');
    stage.getBoundingClientRect = () => rect(0, 40, 1000, 600);
    frame.contentBox(() => null);
    document.getElementById('stage').className = 'fixed'; // a full-screen layout is a class change
    window.dispatchEvent(new Event('resize'));
    frame.contentBoxChanged();
    await frameDone();
    frame.contentBoxChanged();
    await frameDone();
    expect(boxes()).toEqual([{ type: BOX, x: 0, y: 40, width: 1000, height: 600 }]);
  });

  it('answers the viewer asking again, and ignores a box, or an ask from another window or origin', async () => {
    const other = document.body.appendChild(document.createElement('iframe')).contentWindow;
    window.dispatchEvent(new MessageEvent('message', { data: { type: BOX }, source: other }));
    window.dispatchEvent(new MessageEvent('message', { data: { type: BOX, x: 1, y: 1, width: 1, height: 1 }, source: window }));
    await frameDone();
    expect(boxes()).toEqual([]);
    window.dispatchEvent(new MessageEvent('message', { data: { type: BOX }, source: window, origin: 'lumifa://elsewhere' }));
    await frameDone();
    expect(boxes()).toEqual([]);
    window.dispatchEvent(new MessageEvent('message', { data: { type: BOX }, source: window, origin: window.location.origin }));
    await frameDone();
    expect(boxes()).toEqual([{ type: BOX, x: 0, y: 40, width: 1000, height: 600 }]);
  });

  it('falls back to the window when the measure throws or gives no usable box, and there is no stage', async () => {
    document.getElementById('stage').remove();
    for (const bad of [() => { throw new Error('not drawn'); }, () => ({ x: 0, y: 0, width: 0, height: 10 }), () => ({ x: NaN, y: 0, width: 5, height: 5 })]) {
      frame.contentBox(bad);
      await frameDone();
    }
    expect(boxes()).toEqual([{ type: BOX, x: 0, y: 0, width: window.innerWidth, height: window.innerHeight }]);
  });
});
