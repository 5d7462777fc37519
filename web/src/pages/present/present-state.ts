// The presenting state machine: which module is shown, the blank screens, the typed number and
// the end slide.
import type { PresentAction } from './present-keys';
import type { Screen } from '../../lib/show-relay';

export type { Screen };

export interface PresentState {
  index: number;
  count: number;
  screen: Screen;
  /** The end slide after the last module is shown. */
  ended: boolean;
  /** Digits typed so far for "a number then Enter". */
  typed: string;
}

export function initialPresent(count: number, index = 0): PresentState {
  return { index: Math.max(0, Math.min(count - 1, index)), count, screen: 'show', ended: false, typed: '' };
}

const shown = (state: PresentState, index: number): PresentState => ({ ...state, index, screen: 'show', ended: false, typed: '' });

/** The state after an action, or "leave" when presenting ends. A move also ends a blank screen. */
export function presentReduce(state: PresentState, action: PresentAction): PresentState | 'leave' {
  switch (action.type) {
    case 'next':
      if (state.ended) return 'leave';
      if (state.index + 1 >= state.count) return { ...state, screen: 'show', ended: true, typed: '' };
      return shown(state, state.index + 1);
    case 'previous':
      if (state.ended) return shown(state, state.index);
      return shown(state, Math.max(0, state.index - 1));
    case 'first':
      return shown(state, 0);
    case 'last':
      return shown(state, state.count - 1);
    case 'digit':
      return { ...state, typed: (state.typed + action.digit).slice(-3) };
    case 'enter': {
      if (state.typed === '') return presentReduce(state, { type: 'next' });
      const n = Number(state.typed);
      return n >= 1 && n <= state.count ? shown(state, n - 1) : { ...state, typed: '' };
    }
    case 'black':
    case 'white':
      return { ...state, screen: state.screen === action.type ? 'show' : action.type, typed: '' };
    case 'leave':
      return 'leave';
    case 'swallow':
      return state;
  }
}
