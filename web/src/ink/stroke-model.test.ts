import { describe, expect, it } from 'vitest';
import { DEFAULT_SETTINGS, loadSettings, SETTINGS_KEY } from './palette-settings';
import {
  addPoint,
  InkDocument,
  pointCount,
  pressureWidth,
  startStroke,
  storedStroke,
  strokeArea,
  strokeFromStored,
  toBox,
  touches,
  type StageSize,
  type Stroke,
} from './stroke-model';

const STAGE: StageSize = { width: 1000, height: 500 };

/** A pen stroke through stage pixels at a width in CSS pixels. */
function line(points: [number, number][], width = 4, stage = STAGE): Stroke {
  const [first, ...rest] = points;
  const s = startStroke('pen', '#e11d48', first[0] / stage.width, first[1] / stage.height, width, stage);
  for (const [x, y] of rest) addPoint(s, x / stage.width, y / stage.height, width, stage);
  return s;
}

const ids = (doc: InkDocument) => doc.strokes.map((s) => s.id);

describe('undo and redo', () => {
  it('undoes and redoes adding, erasing and clearing, each one step', () => {
    const doc = new InkDocument();
    const [a, b, c] = [line([[0, 0], [10, 0]]), line([[0, 50], [10, 50]]), line([[0, 90], [10, 90]])];
    doc.add(a);
    doc.add(b);
    doc.add(c);
    doc.erase([b], 1);
    expect(ids(doc)).toEqual([a.id, c.id]);
    doc.clear();
    expect(doc.strokes).toEqual([]);

    expect(doc.undo()).toBe(true);
    expect(ids(doc)).toEqual([a.id, c.id]);
    expect(doc.undo()).toBe(true);
    expect(ids(doc)).toEqual([a.id, b.id, c.id]); // back in its place between a and c
    expect(doc.undo()).toBe(true);
    expect(ids(doc)).toEqual([a.id, b.id]);

    expect(doc.redo()).toBe(true);
    expect(doc.redo()).toBe(true);
    expect(doc.redo()).toBe(true);
    expect(doc.strokes).toEqual([]);
    expect(doc.redo()).toBe(false);
    expect(doc.canRedo).toBe(false);
  });

  it('a new stroke after an undo drops what could have been redone', () => {
    const doc = new InkDocument();
    doc.add(line([[0, 0], [10, 0]]));
    doc.undo();
    expect(doc.canRedo).toBe(true);
    const next = line([[0, 9], [10, 9]]);
    doc.add(next);
    expect(doc.canRedo).toBe(false);
    expect(ids(doc)).toEqual([next.id]);
  });

  it('one eraser drag is one step; a second drag is another', () => {
    const doc = new InkDocument();
    const strokes = [0, 1, 2, 3].map((i) => line([[0, i * 20], [10, i * 20]]));
    strokes.forEach((s) => doc.add(s));
    doc.erase([strokes[0]], 7);
    doc.erase([strokes[2]], 7);
    doc.erase([strokes[3]], 8);
    expect(ids(doc)).toEqual([strokes[1].id]);
    doc.undo();
    expect(ids(doc)).toEqual([strokes[1].id, strokes[3].id]);
    doc.undo();
    expect(ids(doc)).toEqual(strokes.map((s) => s.id));
  });

  it('tells each change with the strokes it concerns, where a painter must draw again', () => {
    const doc = new InkDocument();
    const told: { added?: number; changed?: number[] }[] = [];
    doc.subscribe((c) => told.push({ added: c.added?.id, changed: c.changed?.map((s) => s.id) }));
    const [a, b] = [line([[0, 0], [10, 0]]), line([[0, 50], [10, 50]])];
    doc.add(a);
    doc.add(b);
    doc.erase([a], 1);
    doc.undo();
    doc.redo();
    doc.clear();
    doc.undo();
    doc.undo(); // the erase: puts a back
    doc.undo(); // the adding of b: takes b away
    expect(told).toEqual([
      { added: a.id, changed: undefined },
      { added: b.id, changed: undefined },
      { added: undefined, changed: [a.id] },
      { added: undefined, changed: [a.id] },
      { added: undefined, changed: [a.id] },
      { added: undefined, changed: [b.id] },
      { added: undefined, changed: [b.id] },
      { added: undefined, changed: [a.id] },
      { added: undefined, changed: [b.id] },
    ]);
  });

  it('clearing or erasing nothing records no step and tells nobody', () => {
    const doc = new InkDocument();
    let told = 0;
    doc.subscribe(() => told++);
    doc.clear();
    doc.erase([line([[0, 0], [5, 5]])], 1);
    expect(doc.canUndo).toBe(false);
    expect(doc.undo()).toBe(false);
    expect(told).toBe(0);
    expect(doc.version).toBe(0);
  });
});

describe('eraser hit test', () => {
  // A horizontal line from (100, 100) to (300, 100), 4 px wide; the eraser's radius is 10 px, so
  // it reaches 12 px from the centre line, round at the ends.
  const stroke = line([[100, 100], [200, 100], [300, 100]]);
  it.each([
    [200, 100, true],
    [150, 111.9, true],
    [150, 112.1, false],
    [88.5, 100, true],
    [87.5, 100, false],
    [310, 106, true],
    [320, 100, false],
    [200, 60, false],
  ])('eraser at (%d, %d) touches: %s', (x, y, hit) => {
    expect(touches(stroke, x, y, 10, STAGE)).toBe(hit);
  });

  it('works in stage pixels, whatever the stage size, and scales widths with the shorter side', () => {
    // The same stroke on a stage twice as large lies twice as far out and is twice as wide (8 px);
    // the eraser keeps its size.
    const big = { width: 2000, height: 1000 };
    expect(touches(stroke, 400, 200 + 13.9, 10, big)).toBe(true);
    expect(touches(stroke, 400, 200 + 14.1, 10, big)).toBe(false);
    // A stage stretched only in width moves the stroke but keeps its width (the shorter side is the same).
    const wide = { width: 3000, height: 500 };
    expect(touches(stroke, 600, 111.9, 10, wide)).toBe(true);
    expect(touches(stroke, 600, 112.1, 10, wide)).toBe(false);
  });

  it('a dot is hit around its point', () => {
    const dot = line([[500, 250]], 8);
    expect(pointCount(dot)).toBe(1);
    expect(touches(dot, 513.9, 250, 10, STAGE)).toBe(true);
    expect(touches(dot, 514.1, 250, 10, STAGE)).toBe(false);
  });

  it('finds every stroke it touches', () => {
    const doc = new InkDocument();
    const [a, b, c] = [line([[0, 100], [400, 100]]), line([[0, 110], [400, 110]]), line([[0, 300], [400, 300]])];
    [a, b, c].forEach((s) => doc.add(s));
    expect(doc.hits(200, 105, 10, STAGE)).toEqual([a, b]);
  });
});

describe('stroke area', () => {
  it('holds every point with half the widest width and a pixel, at the stage size given', () => {
    const s = line([[100, 100], [300, 50], [200, 400]], 6);
    expect(strokeArea(s, STAGE)).toEqual({ x0: 96, y0: 46, x1: 304, y1: 404 });
    // Twice the stage: twice the place and the width.
    expect(strokeArea(s, { width: 2000, height: 1000 })).toEqual({ x0: 193, y0: 93, x1: 607, y1: 807 });
  });
});

describe('stage-relative points', () => {
  it('maps client coordinates through the stage rectangle', () => {
    expect(toBox(356, 148, { left: 56, top: 48, width: 600, height: 400 })).toEqual({ u: 0.5, v: 0.25 });
    expect(toBox(10, 10, { left: 0, top: 0, width: 0, height: 0 })).toEqual({ u: 0, v: 0 });
  });

  it('stores widths relative to the shorter side and drops points closer than a quarter pixel', () => {
    const s = startStroke('highlighter', '#111111', 0.1, 0.1, 20, STAGE);
    expect(s.points).toEqual([0.1, 0.1, 20 / 500]);
    expect(addPoint(s, 0.1 + 0.2 / 1000, 0.1, 20, STAGE)).toBe(false);
    expect(addPoint(s, 0.1 + 0.3 / 1000, 0.1, 20, STAGE)).toBe(true);
    expect(pointCount(s)).toBe(2);
  });
});

describe('pressure', () => {
  it.each([
    ['pen', 0, 1],
    ['pen', 0.5, 4],
    ['pen', 1, 7],
    ['pen', 3, 7],
    ['pen', Number.NaN, 4],
    ['mouse', 0.9, 4],
    ['touch', 0.1, 4],
  ])('a %s at pressure %d draws a 4 px width at %d px', (type, pressure, width) => {
    expect(pressureWidth(4, type, pressure)).toBeCloseTo(width);
  });
});

describe('palette settings', () => {
  const stored = (text: string | null) => ({ getItem: (key: string) => (key === SETTINGS_KEY ? text : null) });
  it.each([null, 'not json', '[]', '{"tool":"laser","color":"#abcdef","width":7,"place":{"x":"1"}}'])(
    'takes the defaults from %j',
    (text) => expect(loadSettings(stored(text))).toEqual(DEFAULT_SETTINGS),
  );
  it('keeps valid choices', () => {
    const settings = { tool: 'highlighter', color: '#ffffff', width: 2, place: { x: 40, y: 300 } };
    expect(loadSettings(stored(JSON.stringify(settings)))).toEqual(settings);
  });
});

describe('strokes kept across restarts', () => {
  it('are stored rounded to a ten-thousandth and come back as new strokes', () => {
    const s = line([[100.123456, 50], [300, 250]]);
    const kept = storedStroke(s);
    expect(kept).toEqual({ kind: 'pen', color: '#e11d48', points: [0.1001, 0.1, 0.008, 0.3, 0.5, 0.008] });
    const back = strokeFromStored(JSON.parse(JSON.stringify(kept)))!;
    expect(back.points).toEqual(kept.points);
    expect(back.id).toBeGreaterThan(s.id);
  });

  it.each([
    ['no object', null],
    ['another kind', { kind: 'brush', color: '#000', points: [0, 0, 0.01] }],
    ['no colour', { kind: 'pen', points: [0, 0, 0.01] }],
    ['points not in threes', { kind: 'pen', color: '#000', points: [0, 0] }],
    ['no points', { kind: 'pen', color: '#000', points: [] }],
    ['a text among the points', { kind: 'pen', color: '#000', points: [0, '0', 0.01] }],
  ])('refuses %s', (_, stored) => {
    expect(strokeFromStored(stored)).toBeNull();
  });

  it('are restored only into a document without strokes, with nothing to undo', () => {
    const doc = new InkDocument();
    const kept = [line([[0, 0], [10, 0]]), line([[0, 50], [10, 50]])];
    doc.restore(kept);
    expect(ids(doc)).toEqual(kept.map((s) => s.id));
    expect(doc.canUndo).toBe(false);
    doc.restore([line([[0, 90], [10, 90]])]);
    expect(ids(doc)).toEqual(kept.map((s) => s.id));
  });
});
