// The preference algorithms: nothing changes on screen before the host answers, and each
// answer is applied as it arrives, so the last one to arrive wins.
import { favToggle, prefsGet, recentTouch } from '../host/commands';
import { appStore } from './app-store';
import { catalogStore } from './catalog-store';

/** Reads the preferences from the host; a failure keeps the lists and still marks them loaded. */
export async function loadPreferences(): Promise<void> {
  const { setFavorites, setRecents, setLoaded } = catalogStore.getState();
  try {
    const prefs = await prefsGet();
    setFavorites(prefs.favorites);
    setRecents(prefs.recents);
  } catch {
    // The page works without favourites and recents.
  }
  setLoaded(true);
}

/** Toggles a favourite in the host; rejects with the host's failure and then changes nothing. */
export async function toggleFavorite(id: string): Promise<void> {
  const list = await favToggle(id);
  catalogStore.getState().setFavorites(list);
}

/** Records a module as opened; a failed record is ignored. */
export async function recordRecent(id: string): Promise<void> {
  try {
    catalogStore.getState().setRecents(await recentTouch(id));
  } catch {
    // Only the recents update is lost.
  }
}

/** Shows a module in the viewer at once, then records it as recent. */
export async function openModule(id: string): Promise<void> {
  appStore.getState().openAnim(id);
  await recordRecent(id);
}
