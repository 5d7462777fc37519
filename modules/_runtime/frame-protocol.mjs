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
  /** Viewer → module, `{}`: asks for a picture of the module as the frame lays it out, once it
   * has loaded and drawn (the lesson's slides and handout render each module in a hidden frame);
   * a request while one is being answered gets no answer of its own. */
  picture: 'lf-picture',
  /** Module → viewer, `{ ok, png }`: the answer; `png` is a PNG of the frame's size in CSS
   * pixels (an ArrayBuffer, transferred) or null when `ok` is false. */
  pictureResult: 'lf-picture-result',
});

/** The export outcomes a chart's button can show. */
export const EXPORT_STATUSES = Object.freeze(['saved', 'cancelled', 'failed']);
