import type { DragEvent } from 'react';

/**
 * A drag over or onto a text field that carries files or links (a thumbnail, a file from the
 * desktop) is refused, so that the field never receives a URL; plain text drops as usual.
 */
export function refuseNonText(event: DragEvent): void {
  const types = event.dataTransfer.types;
  if (!types.includes('Files') && !types.includes('text/uri-list')) return;
  event.preventDefault();
  event.dataTransfer.dropEffect = 'none';
}
