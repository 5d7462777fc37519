import { useEffect, useMemo } from 'react';
import { PageHeader } from '../../components/page-header';
import { starFavorite } from '../../components/star-favorite';
import { markAfterPaint } from '../../lib/paint-mark';
import { ANIMATIONS } from '../../registry/animations';
import { allTags } from '../../registry/lookup';
import { useCatalogStore } from '../../stores/catalog-store';
import { loadPreferences, openModule } from '../../stores/preferences';
import { AnimCard } from './anim-card';
import { CARD_GRID_ID, focusReturnedCard, rememberOpened } from './card-focus';
import { CatalogToolbar } from './catalog-toolbar';
import { filterAnims, pinFavorites } from '../../registry/filter';
import { RecentsStrip } from './recents-strip';

const open = (id: string) => {
  rememberOpened(id);
  void openModule(id);
};

/** The start page: search, tag filter, recents and the grid of module cards. */
export function CatalogPage() {
  const keyword = useCatalogStore((s) => s.keyword);
  const activeTag = useCatalogStore((s) => s.activeTag);
  const favorites = useCatalogStore((s) => s.favorites);
  const recents = useCatalogStore((s) => s.recents);
  const loaded = useCatalogStore((s) => s.loaded);

  const tags = useMemo(() => allTags(), []);
  const visible = useMemo(
    () => pinFavorites(filterAnims(ANIMATIONS, keyword, activeTag), favorites),
    [keyword, activeTag, favorites],
  );

  useEffect(() => {
    markAfterPaint('catalog:first-card');
    loadPreferences();
    focusReturnedCard();
  }, []);

  return (
    <div className="flex h-full flex-col gap-4 overflow-y-auto p-4">
      <PageHeader title="动画目录" subtitle="材料领域演示动画库 · 点击卡片进入播放页，星标收藏，离线可用" />
      <CatalogToolbar tags={tags} visibleCount={visible.length} onSubmit={() => visible[0] && open(visible[0].id)} />
      {recents.length > 0 && <RecentsStrip recents={recents} onOpen={open} />}
      <div id={CARD_GRID_ID} className="grid grid-cols-[repeat(auto-fill,minmax(260px,1fr))] gap-3">
        {visible.map((anim) => (
          <AnimCard
            key={anim.id}
            anim={anim}
            favorite={favorites.includes(anim.id)}
            onOpen={open}
            onToggleFavorite={starFavorite}
          />
        ))}
        <div className="flex min-h-40 flex-col items-center justify-center gap-1 rounded-lg border border-dashed p-4 text-center">
          <p className="text-sm font-medium text-muted-foreground">更多动画制作中…</p>
          <p className="text-xs text-muted-foreground/70">按材料课程体系持续扩充；编写规范见 docs/animation-authoring.md</p>
        </div>
      </div>
      {visible.length === 0 && loaded && (
        <div className="rounded-lg border border-dashed p-8 text-center text-sm text-muted-foreground">
          没有匹配「{keyword !== '' ? keyword : activeTag}」的动画——换个关键词或清除标签试试。
        </div>
      )}
    </div>
  );
}
