// What the lesson's slides and handout show of each module, and where a slide puts it.
import type { Lesson } from '../../host/commands';
import type { AnimMeta } from '../../registry/anim-meta';
import { findAnim } from '../../registry/lookup';
import { entriesOf } from '../../stores/lesson-list';

/** One module as the exports show it. */
export interface ExportItem {
  id: string;
  title: string;
  /** The viewer's information text (the card's summary where a module has none). */
  description: string;
  /** The teacher's notes for the module in this lesson; "" when there are none. */
  notes: string;
  /** A chart replica, whose picture is its own export. */
  figure: boolean;
}

/** The lesson's modules in showing order, each with its note; sheets and ids this version does not have are left out. */
export function exportItems(lesson: Lesson, find: (id: string) => AnimMeta | undefined = findAnim): ExportItem[] {
  return entriesOf(lesson).flatMap(({ id, note }) => {
    const record = find(id);
    if (!record) return [];
    return [{ id, title: record.title, description: (record.description ?? record.summary).trim(), notes: note.trim(), figure: record.kind === 'figure' }];
  });
}

/** A rectangle on a slide, in inches. */
export interface SlideBox {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** The slide (16 : 9, in inches), its title band and the margin around the picture. */
export const SLIDE = { width: 10, height: 5.625, titleHeight: 0.6, margin: 0.15 } as const;

/** The title band across the slide's top. */
export const TITLE_BOX: SlideBox = { x: SLIDE.margin, y: 0.05, w: SLIDE.width - 2 * SLIDE.margin, h: SLIDE.titleHeight - 0.05 };

/** Where a picture of `width` × `height` pixels goes: as large as fits below the title band, centred, in its proportions. */
export function pictureBox(width: number, height: number): SlideBox {
  const area = { x: SLIDE.margin, y: SLIDE.titleHeight, w: SLIDE.width - 2 * SLIDE.margin, h: SLIDE.height - SLIDE.titleHeight - SLIDE.margin };
  if (width <= 0 || height <= 0) return area;
  const scale = Math.min(area.w / width, area.h / height);
  const w = width * scale;
  const h = height * scale;
  return { x: area.x + (area.w - w) / 2, y: area.y + (area.h - h) / 2, w, h };
}
