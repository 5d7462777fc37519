// Whiteboard sheets as items of a lesson, beside its module ids (which never hold a colon): a
// white sheet (白板) or a blackboard (黑板) to write on while presenting. The host's files write
// a sheet as { sheet = "white" }; the host and the page pass it as this text.

export type SheetColour = 'white' | 'black';

const PREFIX = 'sheet:';

export const SHEET_TITLES: Record<SheetColour, string> = { white: '白板', black: '黑板' };

export function sheetItem(colour: SheetColour): string {
  return PREFIX + colour;
}

/** The colour of a sheet item, or null for a module id. */
export function sheetColour(item: string): SheetColour | null {
  const colour = item.startsWith(PREFIX) ? item.slice(PREFIX.length) : '';
  return colour === 'white' || colour === 'black' ? colour : null;
}
