// The module records, what is derived from them, and the content build over a small scratch tree.
import { cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { buildContent, watchContent } from './build.mjs';
import { withFrameLink } from './frame-link.mjs';
import { idsHeader, MODULES_DIR, ModuleError, readModules, registryRecord, registrySource } from './modules.mjs';

const RECORD = {
  id: 'fx-one',
  order: 10,
  kind: 'diagram',
  title: '样例',
  tags: ['甲', '乙'],
  summary: '摘要',
  version: '1.0.0',
  addedAt: '2026-12-22',
  thumb: 'thumb.svg',
};

const scratches = [];
afterEach(() => {
  for (const dir of scratches.splice(0)) rmSync(dir, { recursive: true, force: true });
});

function scratch(prefix) {
  const dir = mkdtempSync(path.join(tmpdir(), prefix));
  scratches.push(dir);
  return dir;
}

/** A modules folder with the shared parts of the real one and the given diagram modules. */
function scratchTree(records) {
  const dir = scratch('lumifa-modules-');
  for (const shared of ['_runtime', '_vendor', '_kinds']) {
    cpSync(path.join(MODULES_DIR, shared), path.join(dir, shared), { recursive: true, filter: (src) => !src.includes('node_modules') });
  }
  for (const record of records) {
    const folder = path.join(dir, record.id);
    mkdirSync(folder);
    writeFileSync(path.join(folder, 'module.json'), JSON.stringify(record));
    writeFileSync(path.join(folder, 'thumb.svg'), '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 3"/>');
    writeFileSync(path.join(folder, 'index.html'), `<!DOCTYPE html><title>${record.id}</title>`);
  }
  return dir;
}

describe('module records', () => {
  it.each([
    ['an id other than the folder name', { id: 'fx-other' }, /"id" must be the folder name "fx-one"/],
    ['an unknown kind', { kind: 'video' }, /"kind" must be one of diagram, figure, map, 3d/],
    ['a missing order', { order: undefined }, /"order" must be an integer/],
    ['one tag', { tags: ['甲'] }, /two or three/],
    ['an empty title', { title: ' ' }, /"title" must be a non-empty string/],
    ['a date in another form', { addedAt: '22.12.2026' }, /YYYY-MM-DD/],
    ['another thumbnail name', { thumb: 'cover.png' }, /thumb\.png or thumb\.svg/],
    ['an unknown member', { subtitle: 'x' }, /unknown member "subtitle"/],
  ])('refuses %s, naming the folder', (_, change, message) => {
    const dir = scratchTree([{ ...RECORD, ...change, id: change.id ?? RECORD.id }]);
    if (change.id) renameSync(path.join(dir, change.id), path.join(dir, RECORD.id));
    expect(() => readModules(dir)).toThrow(ModuleError);
    expect(() => readModules(dir)).toThrow(/fx-one: /);
    expect(() => readModules(dir)).toThrow(message);
  });

  it('refuses a folder without module.json or thumbnail, and two modules at one position', () => {
    const dir = scratchTree([RECORD, { ...RECORD, id: 'fx-two' }]);
    expect(() => readModules(dir)).toThrow(/fx-two: "order" 10 is also the order of fx-one|fx-one: "order" 10 is also the order of fx-two/);
    rmSync(path.join(dir, 'fx-two', 'thumb.svg'));
    writeFileSync(path.join(dir, 'fx-two', 'module.json'), JSON.stringify({ ...RECORD, id: 'fx-two', order: 20 }));
    expect(() => readModules(dir)).toThrow(/fx-two: missing thumb\.svg/);
    rmSync(path.join(dir, 'fx-two', 'module.json'));
    expect(() => readModules(dir)).toThrow(/fx-two: missing module\.json/);
  });

  it('orders the registry and the host ids by "order", the same for both', () => {
    const dir = scratchTree([{ ...RECORD, order: 30 }, { ...RECORD, id: 'fx-two', order: 5 }, { ...RECORD, id: 'fx-three', order: 20 }]);
    const modules = readModules(dir);
    expect(modules.map((m) => m.id)).toEqual(['fx-two', 'fx-three', 'fx-one']);
    expect([...idsHeader(modules).matchAll(/^ {4}"([a-z-]+)",$/gm)].map((m) => m[1])).toEqual(['fx-two', 'fx-three', 'fx-one']);
    expect(idsHeader(modules)).toContain('std::array<std::string_view, 3> KNOWN_ANIM_IDS');
    const source = registrySource(modules);
    expect(new Function(source.replace('export const ANIMATIONS =', 'return'))().map((r) => r.id)).toEqual(['fx-two', 'fx-three', 'fx-one']);
  });

  it('makes the front end record: thumbnail URL, kind only for a figure, optional texts only when given', () => {
    expect(registryRecord({ id: 'fx-one', record: RECORD })).toEqual({
      id: 'fx-one', title: '样例', tags: ['甲', '乙'], summary: '摘要', version: '1.0.0', addedAt: '2026-12-22', thumb: 'animations/fx-one/thumb.svg',
    });
    const figure = registryRecord({ id: 'fig-x', record: { ...RECORD, kind: 'figure', titleEn: 'X', description: '长' } });
    expect(Object.keys(figure)).toEqual(['id', 'title', 'titleEn', 'tags', 'summary', 'description', 'version', 'addedAt', 'thumb', 'kind']);
    expect(figure.kind).toBe('figure');
  });

  it('reads the real tree: every module folder once, the figures marked', () => {
    const modules = readModules();
    const folders = readdirSync(MODULES_DIR).filter((n) => !n.startsWith('_'));
    expect(modules.map((m) => m.id).sort()).toEqual(folders.sort());
    for (const m of modules) expect(m.record.kind === 'figure', m.id).toBe(existsSync(path.join(m.dir, 'figure.json')));
  });
});

describe('content build', () => {
  it('writes two files per module and the shared folders, and removes what no module makes', () => {
    const dir = scratchTree([RECORD]);
    const content = scratch('lumifa-content-');
    mkdirSync(path.join(content, 'animations', 'fx-gone'), { recursive: true });
    buildContent(content, dir);
    const animations = path.join(content, 'animations');
    expect(readdirSync(animations).sort()).toEqual(['_template', '_theme', '_vendor', 'fx-one']);
    expect(readdirSync(path.join(animations, 'fx-one')).sort()).toEqual(['index.html', 'thumb.svg']);
    expect(readdirSync(path.join(animations, '_theme')).sort()).toEqual(['lf-fullscreen.js', 'lf-label-drag.js', 'lf-theme.js']);
    expect(readdirSync(path.join(animations, '_vendor')).sort()).toEqual(['README.md', 'plotly-cartesian-LICENSE', 'plotly-cartesian.min.js', 'plotly-locale-zh-cn.js']);
  });

  it('rebuilds a module while watching when an editor replaces one of its files', async () => {
    const dir = scratchTree([RECORD]);
    const content = scratch('lumifa-content-');
    buildContent(content, dir);
    vi.spyOn(console, 'log').mockImplementation(() => {});
    const stop = watchContent(content, dir);
    try {
      const doc = path.join(content, 'animations', 'fx-one', 'index.html');
      const source = path.join(dir, 'fx-one', 'index.html');
      for (const text of ['第一版', '第二版']) {
        writeFileSync(`${source}.tmp`, text);
        renameSync(`${source}.tmp`, source);
        await vi.waitFor(() => expect(readFileSync(doc, 'utf8')).toBe(withFrameLink(text)), { timeout: 10_000, interval: 50 });
      }
    } finally {
      stop();
    }
  }, 30_000);
});
