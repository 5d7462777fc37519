// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { appStore, type PageId } from '../stores/app-store';
import { SEARCH_FIELD_ID, handleShortcut } from './shortcuts';

const initial = appStore.getState();

/** Sends one key-down from `target` through the shell's handler; returns the event. */
function press(key: string, init: KeyboardEventInit = {}, target: HTMLElement = document.body) {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init });
  target.addEventListener('keydown', handleShortcut, { once: true });
  target.dispatchEvent(event);
  return event;
}

function viewing(page: PageId, animId: string | null = null) {
  appStore.setState({ activePage: page, activeAnimId: animId });
}

beforeEach(() => appStore.setState(initial, true));
afterEach(() => (document.body.innerHTML = ''));

describe('page switch shortcuts', () => {
  it.each([
    ['1', { ctrlKey: true }, 'catalog'],
    ['2', { ctrlKey: true }, 'viewer'],
    ['3', { ctrlKey: true }, 'settings'],
    ['3', { metaKey: true }, 'settings'],
    ['3', { ctrlKey: true, metaKey: true }, 'settings'],
    ['4', { ctrlKey: true }, 'lessons'],
  ])('Ctrl/Meta %s %o shows %s and closes the open module', (key, mods, page) => {
    viewing('viewer', 'microscope-3d');
    if (page === 'viewer') viewing('settings');
    const event = press(key, mods);
    expect(event.defaultPrevented).toBe(true);
    expect(appStore.getState()).toMatchObject({ activePage: page, activeAnimId: null });
  });

  it.each([
    ['Ctrl+Shift+1', '1', { ctrlKey: true, shiftKey: true }],
    ['Ctrl+Alt+1', '1', { ctrlKey: true, altKey: true }],
    ['Ctrl+5', '5', { ctrlKey: true }],
    ['Ctrl+0', '0', { ctrlKey: true }],
    ['Ctrl+Space', ' ', { ctrlKey: true }],
    ['plain 2', '2', {}],
  ])('%s is left alone', (_, key, mods) => {
    viewing('settings');
    const event = press(key, mods);
    expect(event.defaultPrevented).toBe(false);
    expect(appStore.getState().activePage).toBe('settings');
  });

  it('never takes keys from a text field, a text area or editable content', () => {
    const fields = [document.createElement('input'), document.createElement('textarea'), document.createElement('div')];
    fields[2].contentEditable = 'true';
    Object.defineProperty(fields[2], 'isContentEditable', { value: true }); // jsdom lacks it
    for (const field of fields) {
      document.body.appendChild(field);
      viewing('viewer', 'microscope-3d');
      press('1', { ctrlKey: true }, field);
      press('Escape', {}, field);
      expect(appStore.getState().activePage, field.tagName).toBe('viewer');
    }
  });
});

describe('Escape', () => {
  it('returns from the viewer to the catalogue, whatever modifiers are held', () => {
    viewing('viewer', 'microscope-3d');
    press('Escape', { ctrlKey: true });
    expect(appStore.getState()).toMatchObject({ activePage: 'catalog', activeAnimId: null });
  });

  it.each(['catalog', 'settings'] as const)('does nothing on the %s page', (page) => {
    viewing(page);
    press('Escape');
    expect(appStore.getState().activePage).toBe(page);
  });
});

describe('"/"', () => {
  function searchField() {
    const field = document.createElement('input');
    field.id = SEARCH_FIELD_ID;
    document.body.appendChild(field);
    return field;
  }

  it('focuses the search field on the catalogue without typing a slash', () => {
    const field = searchField();
    const event = press('/');
    expect(event.defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(field);
  });

  it('is typed as a slash inside the search field', () => {
    const field = searchField();
    field.focus();
    expect(press('/', {}, field).defaultPrevented).toBe(false);
  });

  it('does nothing on the other pages or without a search field', () => {
    searchField();
    for (const page of ['viewer', 'settings'] as const) {
      viewing(page);
      expect(press('/').defaultPrevented).toBe(false);
      expect(document.activeElement).toBe(document.body);
    }
    document.body.innerHTML = '';
    viewing('catalog');
    expect(press('/').defaultPrevented).toBe(false);
  });
});
