/** One module of the library, as the catalogue and the viewer know it. */
export interface AnimMeta {
  /** Lower-case words joined by hyphens; also the module's folder name. */
  id: string;
  /** Chinese display title. */
  title: string;
  /** English subtitle shown under the title. */
  titleEn?: string;
  /** Two or three tags, shown in this order. */
  tags: string[];
  /** Card teaser; searched. */
  summary: string;
  /** Long text of the viewer's information panel. */
  description?: string;
  /** Semantic version of the module's content (carried, not shown). */
  version: string;
  /** Date the module was added, YYYY-MM-DD (carried, not shown). */
  addedAt: string;
  /** Thumbnail URL relative to the catalogue document. */
  thumb: string;
  /** "figure" marks a chart replica: badge on the card, export in the viewer. */
  kind?: "figure";
}
