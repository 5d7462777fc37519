// A chart: the skeleton around the folder's figure.json, chart.js and optional figure.css. The
// blank template's document is served beside the modules for chart authors.
import { buildFigure, TEMPLATE_DIR } from './generate.mjs';

export const render = (m) => buildFigure(m.id, m.dir, m.where);

export const sharedFiles = () => [['_template/figure-template.html', buildFigure('figure-template', TEMPLATE_DIR)]];
