// The module records, what is derived from them, and the content build over a small scratch tree.
import { spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { buildContent, watchContent } from './build.mjs';
import { withFrameLink } from './frame-link.mjs';
import { idsHeader, MODULES_DIR, ModuleError, readModules, registryRecord, registrySource, REPO } from './modules.mjs';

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
  // Faults of the record itself name the file and the field; the others the folder.
  it.each([
    ['an id other than the folder name', { id: 'fx-other' }, /fx-one: "id" must be the folder name "fx-one"/],
    ['an id in capitals', { id: 'Fx-One' }, /fx-one\/module\.json: "id" must match pattern/],
    ['a kind without a folder in _kinds', { kind: 'video' }, /fx-one: "kind" must be one of 3d, diagram, figure, map \(the folders of _kinds\/ with a kind\.mjs\)/],
    ['a missing order', { order: undefined }, /fx-one\/module\.json: "order" is missing/],
    ['a fractional order', { order: 1.5 }, /fx-one\/module\.json: "order" must be integer/],
    ['a negative order', { order: -10 }, /fx-one\/module\.json: "order" must be >= 0/],
    ['one tag', { tags: ['甲'] }, /fx-one\/module\.json: "tags" must NOT have fewer than 2 items \(two or three tags\)/],
    ['four tags', { tags: ['甲', '乙', '丙', '丁'] }, /fx-one\/module\.json: "tags" must NOT have more than 3 items/],
    ['an empty tag', { tags: ['甲', ' '] }, /fx-one\/module\.json: "tags\[1\]" must match pattern "\\S" \(a non-empty text\)/],
    ['an empty title', { title: ' ' }, /fx-one\/module\.json: "title" must match pattern "\\S" \(a non-empty text\)/],
    ['a title that is no text', { title: 7 }, /fx-one\/module\.json: "title" must be string/],
    ['an empty optional description', { description: '' }, /fx-one\/module\.json: "description" must match pattern/],
    ['a date in another form', { addedAt: '22.12.2026' }, /fx-one\/module\.json: "addedAt" must match pattern .* \(the day the module was added, YYYY-MM-DD\)/],
    ['another thumbnail name', { thumb: 'cover.png' }, /fx-one\/module\.json: "thumb" must be equal to one of the allowed values: thumb\.png, thumb\.svg/],
    ['an unknown member', { subtitle: 'x' }, /fx-one\/module\.json: unknown member "subtitle"/],
  ])('refuses %s, naming the file or folder and the field', (_, change, message) => {
    const dir = scratchTree([{ ...RECORD, ...change, id: change.id ?? RECORD.id }]);
    if (change.id) renameSync(path.join(dir, change.id), path.join(dir, RECORD.id));
    expect(() => readModules(dir)).toThrow(ModuleError);
    expect(() => readModules(dir)).toThrow(message);
  });

  it('refuses a record that is no object, and accepts the editor\'s "$schema" without passing it on', () => {
    const dir = scratchTree([RECORD]);
    writeFileSync(path.join(dir, 'fx-one', 'module.json'), '[]');
    expect(() => readModules(dir)).toThrow(/fx-one\/module\.json: must be object$/);
    writeFileSync(path.join(dir, 'fx-one', 'module.json'), JSON.stringify({ $schema: '../module.schema.json', ...RECORD }));
    const [m] = readModules(dir);
    expect(registryRecord(m)).not.toHaveProperty('$schema');
  });

  it('stops the build command with the file and the field named, and writes nothing', () => {
    const dir = scratchTree([{ ...RECORD, tags: ['甲'] }]);
    const header = path.join(scratch('lumifa-ids-'), 'ids.hpp');
    const run = spawnSync(process.execPath, [path.join(REPO, 'tools/modules/build.mjs'), '--ids-header', header, '--modules', dir], { encoding: 'utf8' });
    expect(run.status).toBe(1);
    expect(run.stderr).toMatch(/^build: .*fx-one\/module\.json: "tags" must NOT have fewer than 2 items \(two or three tags\)\n$/);
    expect(existsSync(header)).toBe(false);
  });

  it('every committed record names the schema for editors', () => {
    for (const m of readModules()) expect(m.record.$schema, m.id).toBe('../module.schema.json');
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
    const folders = readdirSync(MODULES_DIR, { withFileTypes: true }).filter((e) => e.isDirectory() && !e.name.startsWith('_')).map((e) => e.name);
    expect(modules.map((m) => m.id).sort()).toEqual(folders.sort());
    for (const m of modules) expect(m.record.kind === 'figure', m.id).toBe(existsSync(path.join(m.dir, 'figure.json')));
  });
});

describe('content build', () => {
  it('writes two files per module and the shared folders, and removes what no module makes', async () => {
    const dir = scratchTree([RECORD]);
    const content = scratch('lumifa-content-');
    mkdirSync(path.join(content, 'animations', 'fx-gone'), { recursive: true });
    await buildContent(content, dir);
    const animations = path.join(content, 'animations');
    expect(readdirSync(animations).sort()).toEqual(['_template', '_theme', '_vendor', 'fx-one']);
    expect(readdirSync(path.join(animations, 'fx-one')).sort()).toEqual(['index.html', 'thumb.svg']);
    expect(readdirSync(path.join(animations, '_theme')).sort()).toEqual(['lf-fullscreen.js', 'lf-label-drag.js', 'lf-theme.js']);
    expect(readdirSync(path.join(animations, '_vendor')).sort()).toEqual(['README.md', 'plotly-cartesian-LICENSE', 'plotly-cartesian.min.js', 'plotly-locale-zh-cn.js']);
  });

  it('takes a new kind from its folder: its documents and its shared files', async () => {
    const dir = scratchTree([{ ...RECORD, kind: 'note' }]);
    mkdirSync(path.join(dir, '_kinds', 'note'));
    writeFileSync(
      path.join(dir, '_kinds', 'note', 'kind.mjs'),
      "export const render = async (m) => `<!DOCTYPE html><title>${m.record.title}</title>`;\n" +
        "export const sharedFiles = () => [['_note/shared.css', 'p {}']];\n",
    );
    const content = scratch('lumifa-content-');
    await buildContent(content, dir);
    const animations = path.join(content, 'animations');
    // The build adds the frame's side of the viewer's messages to every document, a new kind's too.
    expect(readFileSync(path.join(animations, 'fx-one', 'index.html'), 'utf8')).toBe(withFrameLink('<!DOCTYPE html><title>样例</title>'));
    expect(readFileSync(path.join(animations, '_note', 'shared.css'), 'utf8')).toBe('p {}');
    expect(readdirSync(animations).sort()).toEqual(['_note', '_template', '_theme', '_vendor', 'fx-one']);
  });

  it('refuses a kind\'s shared file outside a folder of its own', async () => {
    const dir = scratchTree([RECORD]);
    mkdirSync(path.join(dir, '_kinds', 'note'));
    writeFileSync(path.join(dir, '_kinds', 'note', 'kind.mjs'), "export const render = () => '';\nexport const sharedFiles = () => [['fx-one/index.html', 'x']];\n");
    await expect(buildContent(scratch('lumifa-content-'), dir)).rejects.toThrow(/_kinds\/note: shared file "fx-one\/index\.html" must be _<folder>\/<name>/);
  });

  it.each([
    ['a figure without its chart', 'figure', 'figure.json', /fx-one: missing chart\.js$/],
    ['a map without its map.json', 'map', 'index.html', /fx-one: ENOENT: .*map\.json/],
  ])('stops at %s, naming the module once', async (_, kind, source, message) => {
    const dir = scratchTree([{ ...RECORD, kind }]);
    writeFileSync(path.join(dir, 'fx-one', source), '{}');
    const error = await buildContent(scratch('lumifa-content-'), dir).catch((err) => err);
    expect(error).toBeInstanceOf(ModuleError);
    expect(error.message).toMatch(message);
    expect(error.message.split('fx-one:')).toHaveLength(2);
  });

  it('rebuilds a module while watching when an editor replaces one of its files', async () => {
    const dir = scratchTree([RECORD]);
    const content = scratch('lumifa-content-');
    await buildContent(content, dir);
    vi.spyOn(console, 'log').mockImplementation(() => {});
    const stop = await watchContent(content, dir);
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
