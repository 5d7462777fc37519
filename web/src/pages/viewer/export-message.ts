// What the viewer does with the picture a chart module exports.

/** Returns the suggested file name: the module's title, else its id, else "图表", plus ".png". */
export function exportFileName(title: string | undefined, module: string | undefined): string {
  return `${title || module || '图表'}.png`;
}

/** How long a downloaded picture's object URL outlives the click that starts the download. */
const DOWNLOAD_URL_MS = 4000;

/** Starts a browser download of PNG bytes under a file name; throws where that is refused. */
export function downloadPng(png: ArrayBuffer, fileName: string): void {
  const url = URL.createObjectURL(new Blob([png], { type: 'image/png' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  document.body.appendChild(link);
  try {
    link.click();
  } finally {
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_URL_MS);
  }
}
