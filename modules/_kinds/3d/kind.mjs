// A 3D microscope document: the procedural model (made once per build, it is the same for every
// module) and the folder's viewer.json and scripts.
import { modelDeflated, renderDocument } from './generate.mjs';

let model;
export const render = (m) => renderDocument(m.dir, (model ??= modelDeflated()));
