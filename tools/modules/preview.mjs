// Live preview for module authors: writes the module documents into the last build's content
// tree (build/content, which holds the catalogue), serves that folder with lumifa-serve --root and
// rebuilds a module's document whenever its folder changes; reload the page to see the edit.
//
// Usage: npm run preview [-- --port N]   (after make build; Ctrl+C ends it)
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { BUILD, startServer } from '../../tests/support/serve.mjs';
import { buildContent, watchContent } from './build.mjs';

const { values } = parseArgs({ options: { port: { type: 'string', default: '0' } } });
const content = join(BUILD, 'content');
if (!existsSync(join(content, 'index.html'))) {
  console.error(`${content} holds no catalogue: build the project first (make build)`);
  process.exit(1);
}
await buildContent(content);
const server = await startServer(content, BUILD, Number(values.port));
console.log(`preview: ${server.url}/index.html (modules: ${server.url}/animations/<id>/index.html)`);
await watchContent(content);
process.on('SIGINT', () => server.stop().then(() => process.exit(0)));
