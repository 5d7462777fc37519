// Serving and driving small figure documents for the runtime tests. Documents are built in memory
// by the figure generator (the sample fixture, or variants of it) and served under
// /animations/<id>/index.html with the headers lumifa-serve gives a module document.
import { fileURLToPath } from 'node:url';
import type { Frame, Page } from '@playwright/test';
import { expect } from '../../tests/browser/fixtures';
import { withFrameLink } from '../../tools/modules/frame-link.mjs';
import { buildFigure, readFigureSource, renderFigure } from '../_kinds/figure/generate.mjs';

export const SAMPLE = 'fx-sample';
const SAMPLE_DIR = fileURLToPath(new URL('./fixtures/fx-sample', import.meta.url));
export const SAMPLE_HTML = withFrameLink(buildFigure(SAMPLE, SAMPLE_DIR));
export const SAMPLE_META = readFigureSource(SAMPLE_DIR).meta;
export const STORE = `lf-labels:${SAMPLE}`;

/** Renders a variant figure from chart code (and optional page texts / style sheet). */
export function figureDoc(id: string, chart: string, meta: Record<string, unknown> = {}, css = ''): string {
  return withFrameLink(renderFigure({ id, meta: { ...SAMPLE_META, ...meta }, chart, css }));
}

/** A figure with text labels at data points on a 0–10 × 0–10 chart; `layout` is merged in. */
export function labelsChart(labels: Array<[string, number, number]>, layout = '{}'): string {
  return `function buildFigure() {
    return {
      data: ${JSON.stringify(labels)}.map(([t, x, y]) => ({ type: 'scatter', mode: 'text', x: [x], y: [y], text: t, hoverinfo: 'skip', textfont: { size: 14 } })),
      layout: Object.assign({
        margin: { l: 60, r: 30, t: 20, b: 60 },
        xaxis: figAxis({ title: 'x', range: [0, 10], tickvals: [0, 5, 10] }),
        yaxis: figAxis({ title: 'y', range: [0, 10], tickvals: [0, 5, 10] })
      }, ${layout})
    };
  }`;
}

/**
 * Serves `docs` (id → document text) at /animations/<id>/index.html and `pages` (path → text)
 * as plain documents. The map is read at request time, so a test may swap a document and reload.
 */
export async function serve(page: Page, docs: Record<string, string>, pages: Record<string, string> = {}) {
  await page.route('**/*', async (route) => {
    const url = new URL(route.request().url());
    const id = /^\/animations\/([^/]+)\/index\.html$/.exec(url.pathname)?.[1];
    if (id && id in docs) {
      // Same CSP and media type as the server gives any module document.
      const response = await route.fetch({ url: new URL('/animations/_template/figure-template.html', url).href });
      await route.fulfill({ response, body: docs[id] });
    } else if (url.pathname in pages) {
      await route.fulfill({ contentType: 'text/html; charset=utf-8', body: pages[url.pathname] });
    } else {
      await route.fallback();
    }
  });
}

/** Collects uncaught page errors; a test asserts the list is empty at its end. */
export function pageErrors(page: Page): string[] {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  return errors;
}

/** Opens figure `id` (served by `serve`) and waits until LFLabels.enable has run. */
export async function openFigure(page: Page, id = SAMPLE, query = '') {
  await page.goto(`/animations/${id}/index.html${query}`);
  await page.waitForFunction(() => (document.getElementById('chart') as any)?._lfLabels === true);
}

/** Keys of the collected draggable items, in collection order. */
export function itemKeys(page: Page | Frame): Promise<string[]> {
  return page.evaluate(() => ((document.getElementById('chart') as any)._lfLabelsItems ?? []).map((it: any) => it.key));
}

/** Centre of a label as drawn on screen (its SVG text, found independently of the runtime). */
export function labelCentre(page: Page | Frame, key: string): Promise<{ x: number; y: number }> {
  return page.evaluate((key) => {
    const gd = document.getElementById('chart') as any;
    const it = gd._lfLabelsItems.find((i: any) => i.key === key);
    const el = it.kind === 't'
      ? gd.querySelectorAll('.scatterlayer .trace')[it.idx].querySelectorAll('.textpoint text')[it.pt]
      : gd.querySelector(`g.annotation[data-index="${it.idx}"] ${it.text ? 'text.annotation-text' : 'rect.bg'}`);
    const r = el.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, key);
}

/** Drags with the mouse from `from` by (dx, dy) screen pixels, in several moves. */
export async function drag(page: Page, from: { x: number; y: number }, dx: number, dy: number) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + dx / 2, from.y + dy / 2, { steps: 4 });
  await page.mouse.move(from.x + dx, from.y + dy, { steps: 4 });
  await page.mouse.up();
}

/** The label's current item record (kind, position, code position). */
export function item(page: Page | Frame, key: string): Promise<any> {
  return page.evaluate((key) => {
    const it = (document.getElementById('chart') as any)._lfLabelsItems.find((i: any) => i.key === key);
    return it && { kind: it.kind, idx: it.idx, pt: it.pt, x: it.x, y: it.y, ox: it.ox, oy: it.oy, ax: it.ax, ay: it.ay, oax: it.oax, oay: it.oay };
  }, key);
}

/** The stored arrangement of module `mod`, parsed (null when there is none). */
export function stored(page: Page | Frame, mod = SAMPLE): Promise<any> {
  return page.evaluate((k) => {
    const raw = localStorage.getItem(k);
    return raw === null ? null : JSON.parse(raw);
  }, `lf-labels:${mod}`);
}

/** Expects two screen points to agree within a pixel. */
export function expectNear(actual: { x: number; y: number }, expected: { x: number; y: number }, tol = 1) {
  expect(Math.abs(actual.x - expected.x), `x ${actual.x} vs ${expected.x}`).toBeLessThanOrEqual(tol);
  expect(Math.abs(actual.y - expected.y), `y ${actual.y} vs ${expected.y}`).toBeLessThanOrEqual(tol);
}

/** Screen position of data point (x, y) on the drawn chart. */
export function screenOf(page: Page, x: number, y: number) {
  return page.evaluate(([x, y]) => {
    const gd = document.getElementById('chart') as any;
    const box = gd.getBoundingClientRect();
    const { xaxis, yaxis } = gd._fullLayout;
    return { x: box.left + xaxis._offset + xaxis.l2p(x), y: box.top + yaxis._offset + yaxis.l2p(y) };
  }, [x, y]);
}

/** Posts the viewer's export request to the page itself (its own parent) and sizes the PNG. */
export function requestExport(page: Page) {
  return page.evaluate(() => new Promise<{ module: string; ok: boolean; size: number[] }>((resolve) => {
    addEventListener('message', async (e) => {
      if (e.data?.type !== 'lf-export-png-result') return;
      const img = new Image();
      if (e.data.ok) {
        img.src = URL.createObjectURL(new Blob([e.data.png], { type: 'image/png' }));
        await img.decode();
      }
      resolve({ module: e.data.module, ok: e.data.ok, size: [img.naturalWidth, img.naturalHeight] });
    });
    postMessage({ type: 'lf-export-png' }, '*');
  }));
}
