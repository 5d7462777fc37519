import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { MODULE_IDS, documentPath, modelBase64, programOf, renderAll } from './generate.mjs';

const generated = renderAll();

describe('generated 3D documents', () => {
  it.each(MODULE_IDS)('%s matches the committed document (run node tools/microscope/generate.mjs)', (id) => {
    const path = documentPath(id);
    expect(readFileSync(path, 'utf8') === generated.get(path)).toBe(true);
  });

  it.each(MODULE_IDS)('%s is self-contained: one nonce style, the model alone in the first script, then the program', (id) => {
    const html = generated.get(documentPath(id));
    expect(html.match(/<style[^>]*>/g)).toEqual(['<style nonce="lumifa-style-nonce">']);
    expect(html).not.toMatch(/\s(src|href)=/);
    expect(html).not.toMatch(/https?:\/\//);
    const scripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
    expect(scripts).toHaveLength(2);
    expect(scripts[0]).toBe(`const GLB_B64 = "${modelBase64()}";`);
    expect(scripts[0]).toMatch(/^const GLB_B64 = "[A-Za-z0-9+/]+={0,2}";$/);
    expect(scripts[1]).toContain(programOf(id));
    expect(() => new Function(scripts[1])).not.toThrow();
  });

  it('puts each module\'s buttons in their order, the pressed auto button first', () => {
    const ids = (id) => [...generated.get(documentPath(id)).matchAll(/<button type="button" class="kbtn( on)?" id="(\w+)">/g)].map((m) => m[2] + (m[1] ?? ''));
    expect(ids('microscope-3d')).toEqual(['bAuto on', 'bReset', 'bFront', 'bTop', 'bFs']);
    expect(ids('microscope-turret')).toEqual(['bAuto on', 'bNext', 'bPrev', 'bReset', 'bFs']);
  });
});
