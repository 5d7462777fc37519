import type { KeyboardEvent } from 'react';
import { ListPlus } from 'lucide-react';
import { AddToLessonMenu } from '../../components/add-to-lesson-menu';
import { FavoriteStar } from '../../components/ui/favorite-star';
import { TagList } from '../../components/ui/tag-list';
import type { AnimMeta } from '../../registry/anim-meta';

interface AnimCardProps {
  anim: AnimMeta;
  favorite: boolean;
  onOpen: (id: string) => void;
  onToggleFavorite: (id: string) => void;
}

/** One module on the catalogue grid: thumbnail, titles, star, summary and tags. */
export function AnimCard({ anim, favorite, onOpen, onToggleFavorite }: AnimCardProps) {
  // Keys on the star stay the star's own (Enter or Space toggle it); on the card they open.
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.target !== event.currentTarget || (event.key !== 'Enter' && event.key !== ' ')) return;
    event.preventDefault();
    onOpen(anim.id);
  };

  return (
    <div
      role="button"
      tabIndex={0}
      aria-label={anim.title}
      data-anim-id={anim.id}
      onClick={() => onOpen(anim.id)}
      onKeyDown={onKeyDown}
      className="flex cursor-pointer flex-col overflow-hidden rounded-lg border bg-card text-card-foreground transition-shadow hover:shadow-md"
    >
      <img src={anim.thumb} alt="" loading="lazy" decoding="async" className="aspect-[4/3] w-full object-cover" />
      <div className="flex flex-1 flex-col gap-1.5 p-3">
        <div className="flex items-start gap-2">
          <div className="min-w-0 flex-1">
            <div className="flex items-center gap-1.5">
              {anim.kind === 'figure' && (
                <span className="shrink-0 rounded bg-pink-500/15 px-1 py-0.5 text-[10px] font-medium text-pink-600 dark:text-pink-400">
                  图
                </span>
              )}
              <h3 className="truncate text-sm font-medium">{anim.title}</h3>
            </div>
            {anim.titleEn && <p className="truncate text-[11px] text-muted-foreground">{anim.titleEn}</p>}
          </div>
          <button
            type="button"
            aria-label={favorite ? '取消收藏' : '收藏'}
            aria-pressed={favorite}
            onClick={(event) => {
              event.stopPropagation();
              onToggleFavorite(anim.id);
            }}
            className="shrink-0 rounded p-1 text-muted-foreground transition-colors hover:bg-accent/40"
          >
            <FavoriteStar filled={favorite} className="size-4" />
          </button>
          <AddToLessonMenu
            animId={anim.id}
            trigger={(props) => (
              <button
                type="button"
                aria-label="加入课堂"
                title="加入课堂"
                {...props}
                className="shrink-0 rounded p-1 text-muted-foreground transition-colors hover:bg-accent/40"
              >
                <ListPlus className="size-4" />
              </button>
            )}
          />
        </div>
        <p className="line-clamp-3 text-xs leading-5 text-muted-foreground">{anim.summary}</p>
        <TagList tags={anim.tags} className="mt-auto pt-1" />
      </div>
    </div>
  );
}
