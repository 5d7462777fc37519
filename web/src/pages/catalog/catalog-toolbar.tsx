import { SEARCH_FIELD_ID } from '../../lib/shortcuts';
import { refuseNonText } from '../../lib/text-drop';
import { cn } from '../../lib/cn';
import { ANIMATIONS } from '../../registry/animations';
import { useCatalogStore } from '../../stores/catalog-store';

/** Search field (Enter opens the first visible card), tag chips and the count of visible cards. */
export function CatalogToolbar({
  tags,
  visibleCount,
  onSubmit,
}: {
  tags: readonly string[];
  visibleCount: number;
  onSubmit: () => void;
}) {
  const keyword = useCatalogStore((s) => s.keyword);
  const activeTag = useCatalogStore((s) => s.activeTag);
  const setKeyword = useCatalogStore((s) => s.setKeyword);
  const toggleTag = useCatalogStore((s) => s.toggleTag);

  return (
    <div className="flex flex-wrap items-center gap-2">
      <input
        id={SEARCH_FIELD_ID}
        type="text"
        value={keyword}
        onChange={(event) => setKeyword(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && !event.nativeEvent.isComposing) onSubmit();
        }}
        onDragOver={refuseNonText}
        onDrop={refuseNonText}
        placeholder="搜索标题 / 标签 / 摘要…"
        aria-label="搜索动画"
        autoComplete="off"
        spellCheck={false}
        className="h-8 w-64 rounded-md border border-input bg-transparent px-2 py-1 text-sm shadow-sm outline-none placeholder:text-muted-foreground focus-visible:border-ring focus-visible:ring-1 focus-visible:ring-ring"
      />
      {/* The chips share the search row and wrap as one block, so the count never drops to a line of its own. */}
      <div className="flex min-w-0 flex-1 flex-wrap gap-1.5">
        {tags.map((tag) => {
          const active = tag === activeTag;
          return (
            <button
              key={tag}
              type="button"
              aria-pressed={active}
              onClick={() => toggleTag(tag)}
              className={cn(
                'rounded-full border px-2.5 py-0.5 text-xs transition-colors',
                active
                  ? 'border-accent bg-accent text-accent-foreground'
                  : 'border-border text-muted-foreground hover:bg-accent/40 hover:text-foreground',
              )}
            >
              {tag}
            </button>
          );
        })}
      </div>
      <span className="ml-auto shrink-0 text-xs text-muted-foreground" data-testid="catalog-count">
        {visibleCount} / {ANIMATIONS.length}
      </span>
    </div>
  );
}
