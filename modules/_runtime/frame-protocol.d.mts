export declare const FRAME_MESSAGES: Readonly<{
  stageFullscreen: 'lf-stage-fullscreen';
  frameShown: 'lf-frame-shown';
  presenting: 'lf-presenting';
  exportPng: 'lf-export-png';
  exportPngResult: 'lf-export-png-result';
  exportRelay: 'lf-export-relay';
  exportAsk: 'lf-export-ask';
  exportDone: 'lf-export-done';
  contentBox: 'lf-content-box';
  followPointer: 'lf-follow-pointer';
  pointerAt: 'lf-pointer-at';
  pointerWheel: 'lf-pointer-wheel';
  frameKey: 'lf-frame-key';
  keysTaken: 'lf-keys-taken';
  framePointer: 'lf-frame-pointer';
  labelsAsk: 'lf-labels-ask';
  labels: 'lf-labels';
  labelsSave: 'lf-labels-save';
  picture: 'lf-picture';
  pictureResult: 'lf-picture-result';
}>;

export type ExportStatus = 'saved' | 'cancelled' | 'failed';
export declare const EXPORT_STATUSES: readonly ExportStatus[];
