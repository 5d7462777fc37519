import { describe, expect, it } from 'vitest';
import { sheetColour, sheetItem } from './lesson-sheets';

describe('sheet items', () => {
  it.each([
    ['sheet:white', 'white'],
    ['sheet:black', 'black'],
    ['sheet:red', null],
    ['sheet:', null],
    ['white', null],
    ['fig-cutting-tool-speed', null],
  ])('%s', (item, colour) => {
    expect(sheetColour(item)).toBe(colour);
  });

  it('round-trips each colour', () => {
    expect([sheetColour(sheetItem('white')), sheetColour(sheetItem('black'))]).toEqual(['white', 'black']);
  });
});
