// Where the keyboard focus goes on the catalogue: the first card, or back to the card of the
// module that was last opened when the catalogue comes back.

/** The id of the card grid, the target of the skip link. */
export const CARD_GRID_ID = 'catalog-cards';

let returnTo: string | null = null;

/** Remembers the module being opened, so that its card takes the focus on the way back. */
export function rememberOpened(id: string): void {
  returnTo = id;
}

/** Moves the focus to the card of the module last opened, once; reports whether it did. */
export function focusReturnedCard(): boolean {
  const id = returnTo;
  returnTo = null;
  const card = id ? document.querySelector<HTMLElement>(`#${CARD_GRID_ID} [data-anim-id="${CSS.escape(id)}"]`) : null;
  card?.focus();
  card?.scrollIntoView({ block: 'nearest' });
  return card != null;
}

/** The first card of the grid, if any. */
export function firstCard(): HTMLElement | null {
  return document.querySelector<HTMLElement>(`#${CARD_GRID_ID} [data-anim-id]`);
}
