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
  /** Module → viewer, `{ key, code, ctrlKey, shiftKey, altKey, metaKey, repeat, target,
   * holdsEscape }`: a key-down in the module document, sent once the document's own handlers ran
   * (a frame's keys never reach the top document). `target` describes the focused element
   * (`{ tagName, type, editable }`, or null); `holdsEscape` says that the document had a use for
   * the key: a full screen or full-window layout up when it was pressed, or a handler of its own
   * that cancelled it. */
  frameKey: 'lf-frame-key',
  /** Both ways. Module → viewer, `{}`: the document asks, once it starts, which keys the viewer
   * takes. Viewer → module, `{ by: string, keys: string[] }`: the keys one listener of the
   * viewer takes from now on (`[]`: none any more); the document then neither acts on them nor
   * lets them do their default, outside its text fields. A key is its `key` value, after
   * "Ctrl+" when pressed with Ctrl or Meta; Shift does not count, keys with Alt are never taken. */
  keysTaken: 'lf-keys-taken',
  /** Module → viewer, `{}`: the pointer moves over the module (at most every 100 ms). */
  framePointer: 'lf-frame-pointer',
  /** Chart → viewer, `{}`: asks for the chart's saved label positions (保存位置), which the
   * viewer keeps in the catalogue's storage for the module its frame shows. */
  labelsAsk: 'lf-labels-ask',
  /** Viewer → chart, `{ store: object | null }`: the answer, null when nothing is saved. */
  labels: 'lf-labels',
  /** Chart → viewer, `{ store: object | null }`: keep these positions for the module the frame
   * shows (null: forget them, 重置布局). */
  labelsSave: 'lf-labels-save',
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
