// @vitest-environment jsdom
// The catalogue keeps the charts' label positions for its module frames, under the keys the
// charts themselves used while they shared the catalogue's origin.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { keepFrameLabels } from './frame-labels';

let stop = () => {};
beforeEach(() => {
  localStorage.clear();
  stop = keepFrameLabels();
});
afterEach(() => {
  stop();
  document.body.replaceChildren();
  vi.restoreAllMocks();
});

/** A frame showing `src`, and the messages posted to it. */
function frame(src: string) {
  const f = document.body.appendChild(document.createElement('iframe'));
  f.src = src;
  const post = vi.spyOn(f.contentWindow!, 'postMessage').mockImplementation(() => {});
  const send = (data: unknown, origin = location.origin) =>
    window.dispatchEvent(new MessageEvent('message', { data, source: f.contentWindow, origin }));
  return { post, send };
}

const chart = () => `${location.origin}/animations/fig-cutting-tool-speed/index.html`;
const SAVED = { items: { 't#0': { text: '高速钢', x: 1, y: 2 } } };

describe('label positions of the module frames', () => {
  it('hands a chart the positions saved under its key before the modules had an origin of their own', () => {
    localStorage.setItem('lf-labels:fig-cutting-tool-speed', JSON.stringify(SAVED));
    const { post, send } = frame(chart());
    send({ type: 'lf-labels-ask' });
    expect(post.mock.calls).toEqual([[{ type: 'lf-labels', store: SAVED }, location.origin]]);
  });

  it('keeps and forgets positions only for the module the frame was given', () => {
    const { send } = frame(chart());
    send({ type: 'lf-labels-save', store: SAVED, module: 'fig-other' });
    expect(Object.keys(localStorage)).toEqual(['lf-labels:fig-cutting-tool-speed']);
    expect(JSON.parse(localStorage.getItem('lf-labels:fig-cutting-tool-speed')!)).toEqual(SAVED);
    send({ type: 'lf-labels-save', store: null });
    expect(localStorage.length).toBe(0);
  });

  it.each([
    ['another origin', chart(), 'lumifa://elsewhere', { type: 'lf-labels-save', store: SAVED }, []],
    ['a frame of no module', `${location.origin}/index.html`, undefined, { type: 'lf-labels-save', store: SAVED }, []],
    ['positions that are no object', chart(), undefined, { type: 'lf-labels-save', store: '{"items":{}}' }, [null]],
    ['a list for positions', chart(), undefined, { type: 'lf-labels-save', store: [1] }, [null]],
  ])('ignores %s', (_, src, origin, data, answers) => {
    const { post, send } = frame(src);
    send(data, origin);
    send({ type: 'lf-labels-ask' }, origin);
    expect(localStorage.length).toBe(0);
    expect(post.mock.calls.map(([m]) => (m as { store: unknown }).store)).toEqual(answers);
  });
});
