// Time from the request of index.html to the first painted catalogue card, in the real host.
//
// Usage: node tools/bench/catalog-first-card.mjs [--runs 10]
// Each run starts the app afresh (new home folder) under Xvfb + openbox through WebKitWebDriver
// and reads the catalogue's "catalog:first-card" mark, which it records just after the frame
// that first shows the cards. Mark times count from the navigation's start, which is when the
// web view requests index.html.
import { parseArgs } from 'node:util';
import { launchApp, makeHome, removeHome, startDisplay, waitFor } from '../../tests/host/harness.mjs';

const { values } = parseArgs({ options: { runs: { type: 'string', default: '10' } } });
const runs = Number(values.runs);

const READ = `
  const mark = performance.getEntriesByName('catalog:first-card', 'mark')[0];
  const nav = performance.getEntriesByType('navigation')[0];
  return mark ? { firstCard: mark.startTime, domContentLoaded: nav ? nav.domContentLoadedEventEnd : null } : null;`;

async function measure(display) {
  const home = makeHome();
  const app = await launchApp(display, home);
  try {
    return await waitFor(() => app.session.execute(READ), 'the first-card mark');
  } finally {
    await app.close();
    await removeHome(home);
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const display = await startDisplay();
const samples = [];
try {
  for (let i = 0; i < runs; i++) samples.push(await measure(display));
} finally {
  await display.stop();
}

const cards = samples.map((s) => s.firstCard);
console.table({
  'index.html request → first card painted (ms)': {
    median: median(cards).toFixed(1),
    min: Math.min(...cards).toFixed(1),
    max: Math.max(...cards).toFixed(1),
    runs,
  },
  'index.html request → DOMContentLoaded (ms)': {
    median: median(samples.map((s) => s.domContentLoaded ?? NaN)).toFixed(1),
    runs,
  },
});
