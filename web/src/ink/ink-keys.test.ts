import { beforeEach, describe, expect, it } from 'vitest';
import { inkKeyCommand, runInkCommand } from './ink-keys';
import { DEFAULT_SETTINGS, INK_COLORS, paletteSettings, setPaletteSettings, subscribePaletteSettings } from './palette-settings';
import { InkDocument, startStroke } from './stroke-model';

const key = (key: string, init: KeyboardEventInit = {}, target: object | null = null) =>
  ({ key, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, repeat: false, ...init, target }) as unknown as KeyboardEvent;
const field = (tagName: string, type: string | null = null, editable = false) => ({
  tagName,
  isContentEditable: editable,
  getAttribute: () => type,
});

describe('the ink keys', () => {
  it.each([
    ['I', key('i'), false, { type: 'toggle' }],
    ['Shift+I, ink on', key('I', { shiftKey: true }), true, { type: 'toggle' }],
    ['I held down', key('i', { repeat: true }), false, null],
    ['Ctrl+I', key('i', { ctrlKey: true }), false, null],
    ['Ctrl+Z', key('z', { ctrlKey: true }), true, { type: 'undo' }],
    ['Ctrl+Shift+Z', key('Z', { ctrlKey: true, shiftKey: true }), true, { type: 'redo' }],
    ['Ctrl+Y', key('y', { ctrlKey: true }), true, { type: 'redo' }],
    ['Cmd+Z', key('z', { metaKey: true }), true, { type: 'undo' }],
    ['Ctrl+Z, ink off', key('z', { ctrlKey: true }), false, null],
    ['Ctrl+Alt+Y', key('y', { ctrlKey: true, altKey: true }), true, null],
    ['1, ink on', key('1'), true, { type: 'pen', color: INK_COLORS[0].value }],
    ['6, ink on', key('6'), true, { type: 'pen', color: INK_COLORS[5].value }],
    ['2 held down', key('2', { repeat: true }), true, { type: 'pen', color: INK_COLORS[1].value }],
    ['1, ink off (a number to go to)', key('1'), false, null],
    ['7, ink on', key('7'), true, null],
    ['0, ink on', key('0'), true, null],
    ['Ctrl+1, ink on', key('1', { ctrlKey: true }), true, null],
    ['H, ink on', key('h'), true, { type: 'highlighter' }],
    ['Shift+H, ink on', key('H', { shiftKey: true }), true, { type: 'highlighter' }],
    ['H, ink off', key('h'), false, null],
    ['E, ink on', key('e'), true, { type: 'clear' }],
    ['E held down', key('e', { repeat: true }), true, null],
    ['E, ink off', key('e'), false, null],
    ['Ctrl+E, ink on', key('e', { ctrlKey: true }), true, null],
    ['I in a text input', key('i', {}, field('INPUT')), false, null],
    ['I in a search field', key('i', {}, field('INPUT', 'search')), false, null],
    ['Ctrl+Z in a text area', key('z', { ctrlKey: true }, field('TEXTAREA')), true, null],
    ['E in an editable element', key('e', {}, field('DIV', null, true)), true, null],
    ['I on a slider', key('i', {}, field('INPUT', 'range')), false, { type: 'toggle' }],
    ['3 on a button', key('3', {}, field('BUTTON')), true, { type: 'pen', color: INK_COLORS[2].value }],
  ] as const)('%s with ink on %s asks for %j', (_name, event, on, command) => {
    expect(inkKeyCommand(event, on)).toEqual(command);
  });
});

describe('carrying out the ink keys', () => {
  beforeEach(() => setPaletteSettings({ ...DEFAULT_SETTINGS, width: 2, place: { x: 5, y: 6 } }));

  it('picks the pen and its colour, and switches between highlighter and pen, keeping the rest', () => {
    const doc = new InkDocument();
    const seen: string[] = [];
    const stop = subscribePaletteSettings(() => seen.push(`${paletteSettings().tool} ${paletteSettings().color}`));
    setPaletteSettings({ ...paletteSettings(), tool: 'eraser' });
    runInkCommand({ type: 'pen', color: INK_COLORS[1].value }, doc);
    runInkCommand({ type: 'highlighter' }, doc);
    runInkCommand({ type: 'pen', color: INK_COLORS[3].value }, doc);
    runInkCommand({ type: 'highlighter' }, doc);
    runInkCommand({ type: 'highlighter' }, doc);
    stop();
    runInkCommand({ type: 'highlighter' }, doc);
    const [red, blue, orange] = [INK_COLORS[0].value, INK_COLORS[1].value, INK_COLORS[3].value];
    expect(seen).toEqual([`eraser ${red}`, `pen ${blue}`, `highlighter ${blue}`, `pen ${orange}`, `highlighter ${orange}`, `pen ${orange}`]);
    expect(paletteSettings()).toMatchObject({ tool: 'highlighter', width: 2, place: { x: 5, y: 6 } });
  });

  it('clears the module in one step that undo brings back, and redo clears again', () => {
    const doc = new InkDocument();
    const stage = { width: 100, height: 100 };
    doc.add(startStroke('pen', '#111111', 0.1, 0.1, 4, stage));
    doc.add(startStroke('highlighter', '#111111', 0.5, 0.5, 12, stage));
    runInkCommand({ type: 'clear' }, doc);
    expect(doc.strokes).toHaveLength(0);
    runInkCommand({ type: 'undo' }, doc);
    expect(doc.strokes.map((s) => s.kind)).toEqual(['pen', 'highlighter']);
    runInkCommand({ type: 'redo' }, doc);
    expect(doc.strokes).toHaveLength(0);
  });
});
