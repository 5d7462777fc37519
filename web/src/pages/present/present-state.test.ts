import { describe, expect, it } from 'vitest';
import { presentAction, type PresentAction } from './present-keys';
import { initialPresent, presentReduce, type PresentState } from './present-state';

const key = (k: string, mods: Partial<KeyboardEvent> = {}) =>
  presentAction({ key: k, ctrlKey: false, altKey: false, metaKey: false, ...mods });

/** Runs keys from a state; returns the final state or "leave". */
function keys(state: PresentState | 'leave', ...pressed: string[]): PresentState | 'leave' {
  for (const k of pressed) {
    if (state === 'leave') return state;
    const action = key(k);
    if (action && action.type !== 'pointer') state = presentReduce(state, action);
  }
  return state;
}

describe('key map', () => {
  it.each<[string, PresentAction['type']]>([
    ['PageDown', 'next'],
    ['ArrowRight', 'next'],
    ['ArrowDown', 'next'],
    [' ', 'next'],
    ['Enter', 'enter'],
    ['PageUp', 'previous'],
    ['ArrowLeft', 'previous'],
    ['ArrowUp', 'previous'],
    ['Backspace', 'previous'],
    ['Home', 'first'],
    ['End', 'last'],
    ['b', 'black'],
    ['B', 'black'],
    ['.', 'black'],
    ['w', 'white'],
    ['W', 'white'],
    [',', 'white'],
    ['Escape', 'leave'],
    ['F5', 'swallow'],
    ['7', 'digit'],
  ])('%j → %s', (k, type) => expect(key(k)?.type).toBe(type));

  it('leaves other keys and every key with Ctrl, Alt or Meta to the page', () => {
    for (const k of ['a', 'F11', 'Tab', 'Shift', 'x']) expect(key(k), k).toBeNull();
    for (const mods of [{ ctrlKey: true }, { altKey: true }, { metaKey: true }]) expect(key('PageDown', mods)).toBeNull();
    expect(key('PageDown', { shiftKey: true })?.type).toBe('next');
  });
});

describe('presenting', () => {
  const three = initialPresent(3);

  it('moves forward and back within the lesson', () => {
    expect(keys(three, 'PageDown', 'ArrowRight')).toMatchObject({ index: 2, ended: false });
    expect(keys(three, 'PageDown', 'PageUp', 'PageUp', 'Backspace')).toMatchObject({ index: 0 });
    expect(keys(three, 'End')).toMatchObject({ index: 2 });
    expect(keys(three, 'End', 'Home')).toMatchObject({ index: 0 });
  });

  it('shows the end slide after the last module, then leaves on one more next', () => {
    const end = keys(three, 'End', 'PageDown');
    expect(end).toMatchObject({ index: 2, ended: true });
    expect(keys(end, 'PageUp')).toMatchObject({ index: 2, ended: false });
    expect(keys(end, 'Home')).toMatchObject({ index: 0, ended: false });
    expect(keys(end, ' ')).toBe('leave');
  });

  it('goes to a typed number on Enter and ignores numbers outside the lesson', () => {
    expect(keys(initialPresent(12), '1', '1', 'Enter')).toMatchObject({ index: 10, typed: '' });
    expect(keys(three, '3', 'Enter')).toMatchObject({ index: 2 });
    expect(keys(three, '4', 'Enter')).toMatchObject({ index: 0, typed: '' });
    expect(keys(three, '0', 'Enter')).toMatchObject({ index: 0, typed: '' });
    expect(keys(three, 'Enter')).toMatchObject({ index: 1 }); // Enter alone is next
  });

  it('blanks to black or white and back with the same key; a move ends the blank', () => {
    expect(keys(three, 'b')).toMatchObject({ screen: 'black' });
    expect(keys(three, 'b', '.')).toMatchObject({ screen: 'show' });
    expect(keys(three, 'w')).toMatchObject({ screen: 'white' });
    expect(keys(three, 'W', 'B')).toMatchObject({ screen: 'black' });
    expect(keys(three, 'b', 'PageDown')).toMatchObject({ screen: 'show', index: 1 });
    expect(keys(three, ',', 'PageUp')).toMatchObject({ screen: 'show', index: 0 });
  });

  it('leaves on Escape from anywhere', () => {
    expect(keys(three, 'Escape')).toBe('leave');
    expect(keys(three, 'b', 'Escape')).toBe('leave');
    expect(keys(three, 'End', 'PageDown', 'Escape')).toBe('leave');
  });

  it('starts at a given module, clamped to the lesson', () => {
    expect(initialPresent(3, 2).index).toBe(2);
    expect(initialPresent(3, 9).index).toBe(2);
  });
});
