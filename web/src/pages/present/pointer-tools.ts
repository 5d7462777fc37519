// The pointer tools while presenting (laser, spotlight, zoom): which one is on, the zoom's
// factor, and the geometry that puts each where the pointer is.
import type { PointerTool, PresenterKey } from './present-keys';

/** The zoom's factor when it comes on, and its bounds for the wheel. */
export const ZOOM_START = 2;
export const ZOOM_MIN = 1.25;
export const ZOOM_MAX = 6;

/** The factor one wheel notch (100 CSS pixels of scroll) multiplies or divides the zoom by. */
const ZOOM_PER_NOTCH = 1.25;

/**
 * The tool after a presenting key, or undefined when the key is not the tools' to handle:
 * a tool's key turns it on (another one off) or off again; Escape turns an active tool off
 * before it may end the show.
 */
export function pointerToolAfter(tool: PointerTool | null, key: PresenterKey): PointerTool | null | undefined {
  if (key.type === 'pointer') return tool === key.tool ? null : key.tool;
  if (key.type === 'leave' && tool !== null) return null;
  return undefined;
}

/** The zoom's factor after a wheel turn of `deltaY` CSS pixels (towards the user zooms out). */
export function zoomAfterWheel(factor: number, deltaY: number): number {
  const next = factor * ZOOM_PER_NOTCH ** (-deltaY / 100);
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, next));
}

export interface Point {
  x: number;
  y: number;
}

/**
 * The CSS transform (origin at the stage's top-left corner) that magnifies the stage by `factor`
 * around `at`: the point under the pointer stays under it, and everything else moves away from it.
 */
export function zoomTransform(at: Point, factor: number): string {
  return `translate(${at.x * (1 - factor)}px, ${at.y * (1 - factor)}px) scale(${factor})`;
}

/**
 * Where on the stage a point of the zoomed frame's own viewport shows, with the zoom around
 * `at` by `factor` (the frame fills the stage).
 */
export function stagePointOfFrame(local: Point, at: Point, factor: number): Point {
  return { x: at.x + factor * (local.x - at.x), y: at.y + factor * (local.y - at.y) };
}
