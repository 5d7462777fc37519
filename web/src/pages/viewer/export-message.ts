// The viewer's side of the export exchange with a chart module in the stage frame.

export const EXPORT_REQUEST = 'lf-export-png';
export const EXPORT_RESULT = 'lf-export-png-result';

/** What a chart module answers to an export request. */
export interface ExportResult {
  type: typeof EXPORT_RESULT;
  module?: string;
  ok?: boolean;
  dataUrl?: string | null;
}

/** Reports whether a window message is an export result from the given frame window. */
export function isExportResult(event: MessageEvent, frame: Window | null | undefined): boolean {
  const data: unknown = event.data;
  return (
    frame != null &&
    event.source === frame &&
    typeof data === 'object' &&
    data !== null &&
    (data as { type?: unknown }).type === EXPORT_RESULT
  );
}

/** Returns the base64 text of a data URL: after its first comma, up to a further comma. */
export function dataUrlPayload(dataUrl: string): string {
  return dataUrl.split(',')[1] ?? '';
}

/** Returns the suggested file name: the module's title, else its id, else "图表", plus ".png". */
export function exportFileName(title: string | undefined, module: string | undefined): string {
  return `${title || module || '图表'}.png`;
}

/** Starts a browser download of a data URL under a file name; throws where that is refused. */
export function downloadDataUrl(dataUrl: string, fileName: string): void {
  const link = document.createElement('a');
  link.href = dataUrl;
  link.download = fileName;
  document.body.appendChild(link);
  try {
    link.click();
  } finally {
    link.remove();
  }
}
