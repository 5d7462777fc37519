import { describe, expect, it } from 'vitest';
import { stagePointOfFrame, pointerToolAfter, zoomAfterWheel, zoomTransform, ZOOM_MAX, ZOOM_MIN } from './pointer-tools';
import { presentAction, type PointerTool, type PresenterKey } from './present-keys';

const key = (k: string, inkOn = false) => presentAction({ key: k, ctrlKey: false, altKey: false, metaKey: false }, inkOn);

describe('the pointer keys and the digits', () => {
  it.each<[string, boolean, PresenterKey | null]>([
    ['l', false, { type: 'pointer', tool: 'laser' }],
    ['L', true, { type: 'pointer', tool: 'laser' }],
    ['s', false, { type: 'pointer', tool: 'spotlight' }],
    ['Z', false, { type: 'pointer', tool: 'zoom' }],
    ['3', false, { type: 'digit', digit: '3' }],
    // With ink on the digits are the pen's colours and type no number; Enter still moves on.
    ['3', true, null],
    ['0', true, null],
    ['Enter', true, { type: 'enter' }],
    ['PageDown', true, { type: 'next' }],
  ])('%j with ink on %s → %j', (k, inkOn, action) => expect(key(k, inkOn)).toEqual(action));

  it('leaves Ctrl+Z to the ink', () => {
    expect(presentAction({ key: 'z', ctrlKey: true, altKey: false, metaKey: false })).toBeNull();
  });
});

describe('which tool is on', () => {
  const run = (...pressed: string[]) => {
    let tool: PointerTool | null = null;
    const left: string[] = [];
    for (const k of pressed) {
      const action = key(k)!;
      const next = pointerToolAfter(tool, action);
      if (next === undefined) left.push(k);
      else tool = next;
    }
    return { tool, left };
  };
  it.each([
    [['l'], 'laser', []],
    [['l', 'l'], null, []],
    [['l', 's'], 'spotlight', []],
    [['z', 'l', 'l'], null, []],
    // Escape turns the tool off first; the next one is the show's.
    [['z', 'Escape'], null, []],
    [['s', 'Escape', 'Escape'], null, ['Escape']],
    [['Escape'], null, ['Escape']],
    // The other keys are the show's, the tool stays on.
    [['l', 'PageDown', 'b'], 'laser', ['PageDown', 'b']],
  ])('%j → %s, leaving %j to the show', (pressed, tool, left) => expect(run(...pressed)).toEqual({ tool, left }));
});

describe('the zoom', () => {
  it('changes by the wheel within its bounds, one notch at a time', () => {
    expect(zoomAfterWheel(2, -100)).toBeCloseTo(2.5);
    expect(zoomAfterWheel(2, 100)).toBeCloseTo(1.6);
    expect(zoomAfterWheel(2, 0)).toBe(2);
    expect(zoomAfterWheel(ZOOM_MAX, -100)).toBe(ZOOM_MAX);
    expect(zoomAfterWheel(1.4, 1000)).toBe(ZOOM_MIN);
    expect(zoomAfterWheel(2, -100_000)).toBe(ZOOM_MAX);
  });

  // The transform as a function of a stage point, read back from its CSS text.
  const apply = (css: string, p: { x: number; y: number }) => {
    const [tx, ty, s] = /translate\((.+)px, (.+)px\) scale\((.+)\)/.exec(css)!.slice(1).map(Number);
    return { x: tx + s * p.x, y: ty + s * p.y };
  };

  it.each([
    [{ x: 300, y: 200 }, 2],
    [{ x: 0, y: 0 }, 3],
    [{ x: 1399, y: 917 }, 1.25],
  ])('keeps the point under the pointer %j in place at %d×, and magnifies around it', (at, factor) => {
    const css = zoomTransform(at, factor);
    expect(apply(css, at)).toEqual(at);
    const near = apply(css, { x: at.x + 10, y: at.y - 5 });
    expect(near.x - at.x).toBeCloseTo(10 * factor);
    expect(near.y - at.y).toBeCloseTo(-5 * factor);
  });

  it('puts a point of the zoomed frame where the transform shows it', () => {
    const at = { x: 300, y: 200 };
    for (const local of [at, { x: 310, y: 190 }, { x: 0, y: 0 }]) {
      const shown = stagePointOfFrame(local, at, 2);
      const css = apply(zoomTransform(at, 2), local);
      expect(shown.x).toBeCloseTo(css.x);
      expect(shown.y).toBeCloseTo(css.y);
    }
  });
});
