import { PAGE_IDS, appStore } from '../stores/app-store';
import { presentByKey } from '../stores/present-store';

/** The id of the catalogue's search field, which "/" focuses. */
export const SEARCH_FIELD_ID = 'catalog-search';

// Checked by shape, not by class: keys handed over from a module frame come from its own realm.
function isTyping(target: EventTarget | null): boolean {
  const el = target as Partial<HTMLElement> | null;
  if (!el || typeof el.tagName !== 'string') return false;
  return el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.isContentEditable === true;
}

/**
 * Handles one key-down of the shell: Ctrl/Meta+1..4, F5 / Shift+F5 (presenting), Escape on the
 * viewer, "/" on the catalogue.
 */
export function handleShortcut(event: KeyboardEvent): void {
  // F5 means nothing to a text field: it presents wherever the focus is (and never reloads the page).
  if (event.key === 'F5' && !event.ctrlKey && !event.altKey && !event.metaKey) {
    event.preventDefault();
    void presentByKey(event.shiftKey);
    return;
  }
  if (isTyping(event.target)) return;
  const { activePage, setPage, backToCatalog } = appStore.getState();

  if ((event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey) {
    const n = Number(event.key);
    if (Number.isInteger(n) && n >= 1 && n <= PAGE_IDS.length) {
      event.preventDefault();
      setPage(PAGE_IDS[n - 1]);
      return;
    }
  }

  if (event.key === 'Escape' && activePage === 'viewer') {
    backToCatalog();
    return;
  }

  if (event.key === '/' && activePage === 'catalog') {
    const field = document.getElementById(SEARCH_FIELD_ID);
    if (field) {
      event.preventDefault();
      field.focus();
    }
  }
}
