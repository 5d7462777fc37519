// Drawing strokes on a 2D canvas whose transform is in the stage's CSS pixels. A stroke is a
// smoothed curve: straight to the midpoint of its first two points, quadratic curves through the
// midpoints with the points as control points, and straight to its last point.
import { pointCount, widthScale, type StageSize, type Stroke } from './stroke-model';

/** Opacity of a highlighter stroke. */
export const HIGHLIGHTER_ALPHA = 0.4;

type Ctx = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

function style(ctx: Ctx, stroke: Stroke) {
  ctx.strokeStyle = stroke.color;
  ctx.fillStyle = stroke.color;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
}

function hasUniformWidth(p: number[]): boolean {
  for (let i = 5; i < p.length; i += 3) if (p[i] !== p[2]) return false;
  return true;
}

/**
 * Draws piece `k` of a stroke (1 ≤ k ≤ point count), the part that point k makes final: piece 1
 * runs from the first point to the first midpoint, piece k the curve into the next midpoint, and
 * piece n (n = point count) the straight end to the last point. With `path` false the piece is
 * stroked on its own at the width of its control point.
 */
function piece(ctx: Ctx, p: number[], k: number, W: number, H: number, scale: number, path: boolean) {
  const n = p.length / 3;
  const x = (i: number) => p[i * 3] * W;
  const y = (i: number) => p[i * 3 + 1] * H;
  const mx = (i: number) => (x(i) + x(i + 1)) / 2;
  const my = (i: number) => (y(i) + y(i + 1)) / 2;
  if (!path) {
    ctx.lineWidth = p[Math.max(0, k - 1) * 3 + 2] * scale;
    ctx.beginPath();
  }
  if (k === 1) {
    if (!path) ctx.moveTo(x(0), y(0));
    if (n > 1) ctx.lineTo(mx(0), my(0));
  } else if (k < n) {
    if (!path) ctx.moveTo(mx(k - 2), my(k - 2));
    ctx.quadraticCurveTo(x(k - 1), y(k - 1), mx(k - 1), my(k - 1));
  } else {
    if (!path) ctx.moveTo(mx(n - 2), my(n - 2));
    ctx.lineTo(x(n - 1), y(n - 1));
  }
  if (!path) ctx.stroke();
}

/** Draws a single-point stroke as a dot. */
function dot(ctx: Ctx, p: number[], W: number, H: number, scale: number) {
  ctx.beginPath();
  ctx.arc(p[0] * W, p[1] * H, (p[2] * scale) / 2, 0, Math.PI * 2);
  ctx.fill();
}

/** Draws a whole stroke, opaque; the caller sets the highlighter's opacity. */
export function paintStroke(ctx: Ctx, stroke: Stroke, stage: StageSize) {
  const p = stroke.points;
  const n = pointCount(stroke);
  if (n === 0) return;
  const scale = widthScale(stage);
  style(ctx, stroke);
  if (n === 1) return dot(ctx, p, stage.width, stage.height, scale);
  if (hasUniformWidth(p)) {
    // One path: a translucent stroke then shows no darker joints.
    ctx.lineWidth = p[2] * scale;
    ctx.beginPath();
    ctx.moveTo(p[0] * stage.width, p[1] * stage.height);
    for (let k = 1; k <= n; k++) piece(ctx, p, k, stage.width, stage.height, scale, true);
    ctx.stroke();
    return;
  }
  for (let k = 1; k <= n; k++) piece(ctx, p, k, stage.width, stage.height, scale, false);
}

/**
 * Draws the pieces of a stroke being drawn that became final since `from` points were drawn (0 at
 * the start); with `finished` also the end piece. Returns the new count to pass next time.
 */
export function paintGrowth(ctx: Ctx, stroke: Stroke, from: number, stage: StageSize, finished: boolean): number {
  const p = stroke.points;
  const n = pointCount(stroke);
  const scale = widthScale(stage);
  style(ctx, stroke);
  if (from === 0 && n > 0) dot(ctx, p, stage.width, stage.height, scale);
  // Pieces 1 … n-1 are final once point n exists; piece n only when the stroke ends.
  const last = finished ? n : n - 1;
  for (let k = Math.max(1, from); k <= last; k++) if (n > 1) piece(ctx, p, k, stage.width, stage.height, scale, false);
  return Math.max(from, last + 1);
}

/** Draws the given strokes with highlighters beneath pens, as the layer shows them. */
export function paintAll(ctx: Ctx, strokes: readonly Stroke[], stage: StageSize) {
  ctx.globalAlpha = HIGHLIGHTER_ALPHA;
  for (const s of strokes) if (s.kind === 'highlighter') paintStroke(ctx, s, stage);
  ctx.globalAlpha = 1;
  for (const s of strokes) if (s.kind === 'pen') paintStroke(ctx, s, stage);
}
