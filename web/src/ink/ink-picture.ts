import type { ContentBox } from './content-box';
import { paintAll } from './paint';
import type { InkDocument, StageSize } from './stroke-model';

/** The ink of a module as a transparent image of the stage, as a module's export takes it. */
export interface InkPicture {
  image: ImageBitmap;
  /** The stage's size in CSS pixels: the image covers exactly this area. */
  width: number;
  height: number;
}

/** Largest side of the picture in pixels. */
const MAX_SIDE = 4096;

/**
 * Draws a module's strokes, placed by its content box as laid out now, on a transparent image of
 * the stage at `scale` pixels per CSS pixel (less where the image would exceed 4096 pixels a
 * side); null when there is no ink. The module maps the stage's pixels onto its export.
 */
export async function inkPicture(doc: InkDocument, stage: StageSize, box: ContentBox, scale: number): Promise<InkPicture | null> {
  if (doc.strokes.length === 0 || stage.width <= 0 || stage.height <= 0) return null;
  const ratio = Math.min(scale, MAX_SIDE / stage.width, MAX_SIDE / stage.height);
  const canvas = document.createElement('canvas');
  canvas.width = Math.round(stage.width * ratio);
  canvas.height = Math.round(stage.height * ratio);
  const ctx = canvas.getContext('2d')!;
  ctx.setTransform(ratio, 0, 0, ratio, box.x * ratio, box.y * ratio);
  paintAll(ctx, doc.strokes, box);
  return { image: await createImageBitmap(canvas), width: stage.width, height: stage.height };
}
