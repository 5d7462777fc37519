import { describe, expect, it } from 'vitest';
import { readModules } from '../../../tools/modules/modules.mjs';
import { inflateRawSync } from 'node:zlib';
import { encodeGlb } from './model/glb.js';
import { buildMicroscope } from './model/microscope.js';
import { modelDeflated, programOf, renderDocument } from './generate.mjs';

const modules = readModules().filter((m) => m.record.kind === '3d');
const model = modelDeflated();
const generated = new Map(modules.map((m) => [m.id, renderDocument(m.dir, model)]));
const dirOf = (id) => modules.find((m) => m.id === id).dir;

describe('generated 3D documents', () => {
  it.each(modules.map((m) => m.id))('%s is self-contained: one nonce style, the model alone in the first script, then the program', (id) => {
    const html = generated.get(id);
    expect(html.match(/<style[^>]*>/g)).toEqual(['<style nonce="lumifa-style-nonce">']);
    expect(html).not.toMatch(/\s(src|href)=/);
    expect(html).not.toMatch(/https?:\/\//);
    const scripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
    expect(scripts).toHaveLength(2);
    expect(scripts[0]).toBe(`const GLB_DEFLATED = "${model}";`);
    expect(scripts[0]).toMatch(/^const GLB_DEFLATED = "[A-Za-z0-9+/]+={0,2}";$/);
    expect(scripts[1]).toContain(programOf(dirOf(id)));
    expect(() => new Function(scripts[1])).not.toThrow();
  });

  it('embeds the model byte for byte: its deflated text inflates to the GLB the model makes', () => {
    expect(inflateRawSync(Buffer.from(model, 'base64')).equals(Buffer.from(encodeGlb(buildMicroscope())))).toBe(true);
  });

  it('puts each module\'s buttons in their order, the pressed auto button first', () => {
    const ids = (id) => [...generated.get(id).matchAll(/<button type="button" class="kbtn( on)?" id="(\w+)">/g)].map((m) => m[2] + (m[1] ?? ''));
    expect(ids('microscope-3d')).toEqual(['bAuto on', 'bReset', 'bFront', 'bTop', 'bFs']);
    expect(ids('microscope-turret')).toEqual(['bAuto on', 'bNext', 'bPrev', 'bReset', 'bFs']);
  });
});
