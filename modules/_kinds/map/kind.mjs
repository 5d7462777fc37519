// A map document: the map template with the layout and texts of the folder's map.json and the
// data its layout draws.
import { renderMap } from './generate.mjs';

export const render = (m) => renderMap(m.dir);
