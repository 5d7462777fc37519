import { useRef, useState } from 'react';
import { ChevronLeft, Download, Info, Maximize2, Minimize2 } from 'lucide-react';
import { Button } from '../../components/ui/button';
import { FavoriteStar } from '../../components/ui/favorite-star';
import { TagList } from '../../components/ui/tag-list';
import type { AnimMeta } from '../../registry/anim-meta';
import { animDocPath, findAnim } from '../../registry/lookup';
import { useAppStore } from '../../stores/app-store';
import { useCatalogStore } from '../../stores/catalog-store';
import { toggleFavorite } from '../../stores/preferences';
import { useDownloadRelay } from './use-download-relay';
import { useFigureExport, type ExportState } from './use-figure-export';
import { useFrameShortcuts } from './use-frame-shortcuts';
import { useFullscreen } from './use-fullscreen';
import { useStageFullscreen } from './use-stage-fullscreen';

const EXPORT_LABEL: Record<ExportState, string> = {
  idle: '导出图片',
  busy: '导出中…',
  done: '✓ 已导出',
  fail: '✗ 导出失败',
  cancelled: '导出图片',
};

/** Shows one module: toolbar, information panel and the stage frame. */
export function ViewerPage() {
  const record = useAppStore((s) => (s.activeAnimId ? findAnim(s.activeAnimId) : undefined));
  if (!record) {
    return <p className="p-8 text-center text-sm text-muted-foreground">未选择动画——请从目录页打开。</p>;
  }
  return <Viewer record={record} />;
}

function Viewer({ record }: { record: AnimMeta }) {
  const backToCatalog = useAppStore((s) => s.backToCatalog);
  const isFavorite = useCatalogStore((s) => s.favorites.includes(record.id));
  const [infoOpen, setInfoOpen] = useState(true);
  const stageRef = useRef<HTMLDivElement>(null);
  const frameRef = useRef<HTMLIFrameElement>(null);
  const { isFullscreen, toggle: toggleFullscreen } = useFullscreen(stageRef);
  const exporter = useFigureExport(record.id, record.title, frameRef);
  useDownloadRelay(frameRef, record.id);
  useFrameShortcuts(frameRef, record.id);
  useStageFullscreen(stageRef, frameRef, record.id);

  return (
    <div className="flex h-full min-h-0 flex-col">
      <div className="flex shrink-0 flex-wrap items-center gap-2 border-b px-3 py-2">
        <Button variant="ghost" onClick={backToCatalog}>
          <ChevronLeft />
          返回目录
        </Button>
        <div className="min-w-0">
          <h1 className="truncate text-sm font-semibold">{record.title}</h1>
          {record.titleEn && <p className="truncate text-[11px] text-muted-foreground">{record.titleEn}</p>}
        </div>
        <TagList tags={record.tags} />
        <div className="ml-auto flex items-center gap-1">
          {record.kind === 'figure' && (
            <Button
              variant="ghost"
              disabled={exporter.state === 'busy'}
              onClick={exporter.start}
              title="导出为高清 PNG（内容自适应、无大留白，采用当前图内文字位置）"
            >
              <Download />
              {EXPORT_LABEL[exporter.state]}
            </Button>
          )}
          <Button variant="ghost" aria-pressed={infoOpen} onClick={() => setInfoOpen((open) => !open)}>
            <Info />
            说明
          </Button>
          <Button variant="ghost" aria-pressed={isFavorite} onClick={() => toggleFavorite(record.id).catch(() => {})}>
            <FavoriteStar filled={isFavorite} />
            {isFavorite ? '已收藏' : '收藏'}
          </Button>
          <Button variant="ghost" onClick={toggleFullscreen}>
            {isFullscreen ? <Minimize2 /> : <Maximize2 />}
            {isFullscreen ? '退出全屏' : '全屏'}
          </Button>
        </div>
      </div>
      {infoOpen && (
        <p className="shrink-0 border-b bg-muted/30 px-4 py-2 text-xs leading-5 text-muted-foreground select-text">
          {record.description || record.summary}
        </p>
      )}
      <div ref={stageRef} className="min-h-0 flex-1 bg-background">
        <iframe
          key={record.id}
          ref={frameRef}
          src={animDocPath(record.id)}
          title={record.title}
          allowFullScreen
          className="block h-full w-full border-0"
        />
      </div>
    </div>
  );
}
