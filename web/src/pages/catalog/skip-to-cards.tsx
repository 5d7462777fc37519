import { firstCard } from './card-focus';

/**
 * The first Tab stop of the catalogue: a button, shown only while focused, that moves the focus
 * past the title bar, navigation, search and tag chips to the first card. (A button, not a link:
 * some engines leave links out of the Tab order.)
 */
export function SkipToCards() {
  return (
    <button
      type="button"
      onClick={() => firstCard()?.focus()}
      className="sr-only rounded-md bg-popover px-3 py-1.5 text-sm text-popover-foreground shadow-md focus-visible:not-sr-only focus-visible:fixed focus-visible:top-1 focus-visible:left-1/2 focus-visible:z-50 focus-visible:-translate-x-1/2"
    >
      跳到动画卡片
    </button>
  );
}
