// The messages between the viewer and the module document in its stage frame, declared once:
// the front end imports these names, and the build writes them, with frame-link.js, into every
// module document. Each message is an object `{ type, ...members }`, posted with postMessage;
// a side ignores, without a reply or an error, any message whose type or members do not fit.
export const FRAME_MESSAGES = Object.freeze({
  /** Both ways, `{ on: boolean }`: the viewer tells whether its stage is full screen; the module
   * sends `on: false` when its own button or Escape leaves the layout it shows for it. */
  stageFullscreen: 'lf-stage-fullscreen',
  /** Viewer → module, `{ on: boolean }`: whether anyone sees the frame (a presentation's hidden
   * frame is told `false`, so the module's own clock stands still). */
  frameShown: 'lf-frame-shown',
  /** Viewer → module, `{ on: boolean }`: whether the frame is part of a presentation; while it is,
   * the module shows its full-screen layout, scaled to the frame and sized for the class, without
   * its editing controls (the document's root element carries the class `lf-presenting`). */
  presenting: 'lf-presenting',
  /** Viewer → chart, `{ ink? }`: asks for the export picture, with the viewer's ink over it. */
  exportPng: 'lf-export-png',
  /** Chart → viewer, `{ module, ok, png }`: the answer to one request; `png` is the PNG file's
   * bytes (an ArrayBuffer, transferred) or null when `ok` is false. */
  exportPngResult: 'lf-export-png-result',
  /** Both ways, `{}`: the chart asks once it has loaded whether the viewer saves its exports;
   * the viewer answers with the same message. */
  exportRelay: 'lf-export-relay',
  /** Chart → viewer, `{}`: the chart's own export button was pressed; the viewer runs its own
   * export (same picture, name and dialog) and answers with exportDone. */
  exportAsk: 'lf-export-ask',
  /** Viewer → chart, `{ status: "saved" | "cancelled" | "failed" }`: how that export ended. */
  exportDone: 'lf-export-done',
  /** Module → viewer, `{ x, y, width, height }`: the box in the frame's CSS pixels that the
   * module lays its content out in (a chart's axes, else its stage), sent once it is laid out
   * and again whenever it moves or changes size; the viewer keeps ink relative to it. */
  contentBox: 'lf-content-box',
  /** Viewer → module, `{ on: boolean }`: while on (a presentation's zoom), the document reports
   * the pointer's moves and the wheel's turns with pointerAt and pointerWheel, and the wheel
   * does nothing else in it. */
  followPointer: 'lf-follow-pointer',
  /** Module → viewer, `{ x, y }`: where the pointer is, in CSS pixels of the frame's viewport. */
  pointerAt: 'lf-pointer-at',
  /** Module → viewer, `{ deltaY }`: a wheel turn over the document, in CSS pixels (down > 0). */
  pointerWheel: 'lf-pointer-wheel',
});

/** The export outcomes a chart's button can show. */
export const EXPORT_STATUSES = Object.freeze(['saved', 'cancelled', 'failed']);
