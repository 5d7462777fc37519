// The ink of one module: strokes relative to the module's content box, with an undo and a redo
// stack. Pure logic; drawing and pointer input live in the layer component.
import type { StoredStroke } from '../host/commands';

export type StrokeKind = 'pen' | 'highlighter';
export type InkTool = StrokeKind | 'eraser';

/** A size of the module's content box in CSS pixels. */
export interface StageSize {
  width: number;
  height: number;
}

/**
 * One stroke. Points are stored flat, three numbers each: u and v, the position as a fraction of
 * the content box's width and height (outside 0…1 beyond the box), and w, the width as a fraction
 * of the box's shorter side, so a stroke keeps its place and weight on what it marks when the
 * module lays its content out at another size or place.
 */
export interface Stroke {
  /** Creation order; strokes are always kept sorted by it. */
  readonly id: number;
  readonly kind: StrokeKind;
  readonly color: string;
  readonly points: number[];
}

type Action = { kind: 'add'; strokes: Stroke[] } | { kind: 'remove'; strokes: Stroke[]; gesture?: number };

/**
 * What changed: `added` names the one stroke appended, which a painter may draw on its own;
 * `changed` the strokes removed or put back, so a painter redraws only where they lie.
 */
export interface InkChange {
  added?: Stroke;
  changed?: readonly Stroke[];
}

let nextStrokeId = 1;

/** Digits kept of each stored number: a ten-thousandth of the box is below a pixel. */
const STORED_DIGITS = 4;

/** A stroke as it is kept across restarts, without its id. */
export function storedStroke(stroke: Stroke): StoredStroke {
  const scale = 10 ** STORED_DIGITS;
  return { kind: stroke.kind, color: stroke.color, points: stroke.points.map((n) => Math.round(n * scale) / scale) };
}

/** A kept stroke as a new stroke, or null when it is not one (wrong kind, no points, not numbers). */
export function strokeFromStored(stored: unknown): Stroke | null {
  const s = stored as Partial<StoredStroke> | null;
  if (typeof s !== 'object' || s === null || (s.kind !== 'pen' && s.kind !== 'highlighter') || typeof s.color !== 'string') return null;
  const points = s.points;
  if (!Array.isArray(points) || points.length === 0 || points.length % 3 !== 0) return null;
  if (!points.every((n) => typeof n === 'number' && Number.isFinite(n))) return null;
  return { id: nextStrokeId++, kind: s.kind, color: s.color, points: [...points] };
}

/** Starts a stroke at its first point; `width` is in CSS pixels at the given box size. */
export function startStroke(kind: StrokeKind, color: string, u: number, v: number, width: number, stage: StageSize): Stroke {
  const stroke: Stroke = { id: nextStrokeId++, kind, color, points: [] };
  addPoint(stroke, u, v, width, stage);
  return stroke;
}

/** Appends a point; returns false when it lies within a quarter pixel of the last one. */
export function addPoint(stroke: Stroke, u: number, v: number, width: number, stage: StageSize): boolean {
  const p = stroke.points;
  if (p.length >= 3) {
    const dx = (u - p[p.length - 3]) * stage.width;
    const dy = (v - p[p.length - 2]) * stage.height;
    if (dx * dx + dy * dy < 1 / 16) return false;
  }
  p.push(u, v, width / shorterSide(stage));
  return true;
}

export function pointCount(stroke: Stroke): number {
  return stroke.points.length / 3;
}

function shorterSide(stage: StageSize): number {
  return Math.max(1, Math.min(stage.width, stage.height));
}

/** Scale from a stored width to CSS pixels at a box size. */
export function widthScale(stage: StageSize): number {
  return shorterSide(stage);
}

/** The box-relative position of a point given in client coordinates, for the box's client rectangle. */
export function toBox(clientX: number, clientY: number, rect: DOMRectReadOnly | { left: number; top: number; width: number; height: number }) {
  return {
    u: rect.width > 0 ? (clientX - rect.left) / rect.width : 0,
    v: rect.height > 0 ? (clientY - rect.top) / rect.height : 0,
  };
}

/**
 * The width of a point in CSS pixels: a pen follows its pressure (0.25× at the lightest touch,
 * 1× at the middle, 1.75× pressed hard); mouse and touch draw at the chosen width.
 */
export function pressureWidth(base: number, pointerType: string, pressure: number): number {
  if (pointerType !== 'pen') return base;
  const p = Number.isFinite(pressure) ? Math.min(1, Math.max(0, pressure)) : 0.5;
  return base * (0.25 + 1.5 * p);
}

/** Distance from (px, py) to the segment (ax, ay)–(bx, by). */
function segmentDistance(px: number, py: number, ax: number, ay: number, bx: number, by: number): number {
  const dx = bx - ax;
  const dy = by - ay;
  const length2 = dx * dx + dy * dy;
  const t = length2 > 0 ? Math.min(1, Math.max(0, ((px - ax) * dx + (py - ay) * dy) / length2)) : 0;
  const ex = px - (ax + t * dx);
  const ey = py - (ay + t * dy);
  return Math.sqrt(ex * ex + ey * ey);
}

interface Bounds {
  minU: number;
  minV: number;
  maxU: number;
  maxV: number;
  maxW: number;
}

// Bounds of finished strokes, computed once: points never change after a stroke is added.
const boundsCache = new WeakMap<Stroke, Bounds>();

function bounds(stroke: Stroke): Bounds {
  let b = boundsCache.get(stroke);
  if (b) return b;
  const p = stroke.points;
  b = { minU: Infinity, minV: Infinity, maxU: -Infinity, maxV: -Infinity, maxW: 0 };
  for (let i = 0; i < p.length; i += 3) {
    b.minU = Math.min(b.minU, p[i]);
    b.maxU = Math.max(b.maxU, p[i]);
    b.minV = Math.min(b.minV, p[i + 1]);
    b.maxV = Math.max(b.maxV, p[i + 1]);
    b.maxW = Math.max(b.maxW, p[i + 2]);
  }
  boundsCache.set(stroke, b);
  return b;
}

/** A rectangle in CSS pixels from the content box's corner. */
export interface StageArea {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

/** The area a stroke covers when drawn at this box size, its line's width and a pixel included. */
export function strokeArea(stroke: Stroke, stage: StageSize): StageArea {
  const b = bounds(stroke);
  const margin = (b.maxW * widthScale(stage)) / 2 + 1;
  return {
    x0: b.minU * stage.width - margin,
    y0: b.minV * stage.height - margin,
    x1: b.maxU * stage.width + margin,
    y1: b.maxV * stage.height + margin,
  };
}

/**
 * Whether an eraser of `radius` CSS pixels at (x, y), CSS pixels from the box's corner, touches the stroke drawn at this
 * box size: its distance to the stroke's centre line is at most the radius plus half the width.
 */
export function touches(stroke: Stroke, x: number, y: number, radius: number, stage: StageSize): boolean {
  const W = stage.width;
  const H = stage.height;
  const scale = widthScale(stage);
  const b = bounds(stroke);
  const margin = radius + (b.maxW * scale) / 2;
  if (x < b.minU * W - margin || x > b.maxU * W + margin || y < b.minV * H - margin || y > b.maxV * H + margin) return false;
  const p = stroke.points;
  for (let i = 0; i < p.length; i += 3) {
    const j = i + 3 < p.length ? i + 3 : i;
    const reach = radius + (Math.max(p[i + 2], p[j + 2]) * scale) / 2;
    if (segmentDistance(x, y, p[i] * W, p[i + 1] * H, p[j] * W, p[j + 1] * H) <= reach) return true;
  }
  return false;
}

/** The strokes of one module and the history of changes to them. */
export class InkDocument {
  private list: Stroke[] = [];
  private undoStack: Action[] = [];
  private redoStack: Action[] = [];
  private listeners = new Set<(change: InkChange) => void>();
  private changes = 0;

  /** Counts the changes so far; a view compares it to know whether to draw again. */
  get version(): number {
    return this.changes;
  }

  /** The strokes in drawing order (oldest first). */
  get strokes(): readonly Stroke[] {
    return this.list;
  }

  get canUndo(): boolean {
    return this.undoStack.length > 0;
  }

  get canRedo(): boolean {
    return this.redoStack.length > 0;
  }

  /** Calls `listener` after every change; returns the unsubscribe function. */
  subscribe(listener: (change: InkChange) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Adds a finished stroke. */
  add(stroke: Stroke): void {
    this.record({ kind: 'add', strokes: [stroke] });
    this.insert([stroke]);
    this.notify({ added: stroke });
  }

  /**
   * Removes the strokes an eraser touched. Calls with the same `gesture` number (one eraser drag)
   * make a single undo step.
   */
  erase(strokes: Stroke[], gesture: number): void {
    const gone = this.remove(strokes);
    if (gone.length === 0) return;
    const top = this.undoStack[this.undoStack.length - 1];
    if (top?.kind === 'remove' && top.gesture === gesture && this.redoStack.length === 0) top.strokes.push(...gone);
    else this.record({ kind: 'remove', strokes: gone, gesture });
    this.notify({ changed: gone });
  }

  /** Finds the strokes touched by an eraser of `radius` CSS pixels at (x, y) from the box's corner. */
  hits(x: number, y: number, radius: number, stage: StageSize): Stroke[] {
    return this.list.filter((s) => touches(s, x, y, radius, stage));
  }

  /** Puts back kept strokes in place of none, with no history: only for a document still empty. */
  restore(strokes: Stroke[]): void {
    if (this.list.length > 0 || strokes.length === 0) return;
    this.list = [...strokes];
    this.notify({ changed: strokes });
  }

  /** Removes every stroke as one undoable step. */
  clear(): void {
    if (this.list.length === 0) return;
    const all = this.list;
    this.record({ kind: 'remove', strokes: [...all] });
    this.list = [];
    this.notify({ changed: all });
  }

  undo(): boolean {
    const action = this.undoStack.pop();
    if (!action) return false;
    this.redoStack.push(action);
    if (action.kind === 'add') this.remove(action.strokes);
    else this.insert(action.strokes);
    this.notify({ changed: action.strokes });
    return true;
  }

  redo(): boolean {
    const action = this.redoStack.pop();
    if (!action) return false;
    this.undoStack.push(action);
    if (action.kind === 'add') this.insert(action.strokes);
    else this.remove(action.strokes);
    this.notify({ changed: action.strokes });
    return true;
  }

  private record(action: Action): void {
    this.undoStack.push(action);
    this.redoStack = [];
  }

  // Puts strokes back in creation order, so that undoing an erase restores what lay above what.
  private insert(strokes: Stroke[]): void {
    this.list = [...this.list, ...strokes].sort((a, b) => a.id - b.id);
  }

  private remove(strokes: Stroke[]): Stroke[] {
    const doomed = new Set(strokes);
    const gone = this.list.filter((s) => doomed.has(s));
    if (gone.length) this.list = this.list.filter((s) => !doomed.has(s));
    return gone;
  }

  private notify(change: InkChange): void {
    this.changes++;
    for (const listener of this.listeners) listener(change);
  }
}
