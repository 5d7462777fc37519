// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, removeFakeShell } from '../host/testing/fake-shell';
import { appStore } from './app-store';
import { catalogStore } from './catalog-store';
import { loadPreferences, openModule, toggleFavorite } from './preferences';

const initialApp = appStore.getState();
const initialCatalog = catalogStore.getState();

beforeEach(() => {
  appStore.setState(initialApp, true);
  catalogStore.setState(initialCatalog, true);
});
afterEach(removeFakeShell);

/** A promise with its resolve and reject exposed, to answer host calls in any order. */
function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((ok, fail) => ((resolve = ok), (reject = fail)));
  return { promise, resolve, reject };
}

describe('appStore', () => {
  it('closes the open module on every page switch, the viewer included', () => {
    const { openAnim, setPage, backToCatalog } = appStore.getState();
    for (const page of ['viewer', 'catalog', 'settings'] as const) {
      openAnim('microscope-3d');
      setPage(page);
      expect(appStore.getState()).toMatchObject({ activePage: page, activeAnimId: null });
    }
    openAnim('no-such-module');
    expect(appStore.getState()).toMatchObject({ activePage: 'viewer', activeAnimId: 'no-such-module' });
    backToCatalog();
    expect(appStore.getState()).toMatchObject({ activePage: 'catalog', activeAnimId: null });
  });
});

describe('catalogStore', () => {
  it('selects one tag at a time and clears it on a second click', () => {
    const { toggleTag } = catalogStore.getState();
    toggleTag('交互3D');
    expect(catalogStore.getState().activeTag).toBe('交互3D');
    toggleTag('信息地图');
    expect(catalogStore.getState().activeTag).toBe('信息地图');
    toggleTag('信息地图');
    expect(catalogStore.getState().activeTag).toBeNull();
  });

  it('keeps the keyword untrimmed', () => {
    catalogStore.getState().setKeyword(' 地图 ');
    expect(catalogStore.getState().keyword).toBe(' 地图 ');
  });
});

describe('loadPreferences', () => {
  it('takes both lists as the host returns them, unsorted and undeduplicated', async () => {
    installFakeShell({ prefs_get: () => ({ favorites: ['b', 'a', 'a'], recents: ['x', 'no-such'] }) });
    await loadPreferences();
    expect(catalogStore.getState()).toMatchObject({ favorites: ['b', 'a', 'a'], recents: ['x', 'no-such'], loaded: true });
  });

  it('marks the lists loaded and keeps them when the host fails or is absent', async () => {
    catalogStore.setState({ favorites: ['microscope-3d'], recents: ['mse-origin-map'] });
    await loadPreferences();
    expect(catalogStore.getState()).toMatchObject({ favorites: ['microscope-3d'], recents: ['mse-origin-map'], loaded: true });

    installFakeShell({ prefs_get: () => Promise.reject('config lock poisoned') });
    await loadPreferences();
    expect(catalogStore.getState()).toMatchObject({ favorites: ['microscope-3d'], loaded: true });
  });
});

describe('toggleFavorite', () => {
  it('changes nothing before the host answers, then takes its list', async () => {
    const answer = deferred<string[]>();
    const shell = installFakeShell({ fav_toggle: () => answer.promise });
    const done = toggleFavorite('microscope-3d');
    expect(shell.invoke).toHaveBeenCalledWith('fav_toggle', { id: 'microscope-3d' });
    expect(catalogStore.getState().favorites).toEqual([]);
    answer.resolve(['microscope-3d']);
    await done;
    expect(catalogStore.getState().favorites).toEqual(['microscope-3d']);
  });

  it("rejects with the host's text and leaves the list", async () => {
    catalogStore.setState({ favorites: ['mse-origin-map'] });
    installFakeShell({ fav_toggle: ({ id }) => Promise.reject(`unknown animation id: ${id}`) });
    await expect(toggleFavorite('Microscope-3D')).rejects.toBe('unknown animation id: Microscope-3D');
    expect(catalogStore.getState().favorites).toEqual(['mse-origin-map']);
  });

  it('rejects outside the host', async () => {
    await expect(toggleFavorite('microscope-3d')).rejects.toBeInstanceOf(Error);
  });

  it('shows the answer that arrives last', async () => {
    const first = deferred<string[]>();
    const second = deferred<string[]>();
    const answers = [first, second];
    installFakeShell({ fav_toggle: () => answers.shift()!.promise });
    const a = toggleFavorite('microscope-3d');
    const b = toggleFavorite('microscope-3d');
    second.resolve([]);
    await b;
    first.resolve(['microscope-3d']);
    await a;
    expect(catalogStore.getState().favorites).toEqual(['microscope-3d']);
  });
});

describe('openModule', () => {
  it('shows the viewer before the host records the recent', async () => {
    const answer = deferred<string[]>();
    installFakeShell({ recent_touch: () => answer.promise });
    const done = openModule('microscope-turret');
    expect(appStore.getState()).toMatchObject({ activePage: 'viewer', activeAnimId: 'microscope-turret' });
    expect(catalogStore.getState().recents).toEqual([]);
    answer.resolve(['microscope-turret', 'microscope-3d']);
    await done;
    expect(catalogStore.getState().recents).toEqual(['microscope-turret', 'microscope-3d']);
  });

  it('opens the viewer and keeps the recents when recording fails', async () => {
    catalogStore.setState({ recents: ['mse-origin-map'] });
    installFakeShell({ recent_touch: () => Promise.reject('unknown animation id: x') });
    await openModule('x');
    expect(appStore.getState().activeAnimId).toBe('x');
    expect(catalogStore.getState().recents).toEqual(['mse-origin-map']);
  });
});
