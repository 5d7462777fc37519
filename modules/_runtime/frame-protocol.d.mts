export declare const FRAME_MESSAGES: Readonly<{
  stageFullscreen: 'lf-stage-fullscreen';
  frameShown: 'lf-frame-shown';
  exportPng: 'lf-export-png';
  exportPngResult: 'lf-export-png-result';
  exportRelay: 'lf-export-relay';
  exportAsk: 'lf-export-ask';
  exportDone: 'lf-export-done';
  picture: 'lf-picture';
  pictureResult: 'lf-picture-result';
}>;

export type ExportStatus = 'saved' | 'cancelled' | 'failed';
export declare const EXPORT_STATUSES: readonly ExportStatus[];
