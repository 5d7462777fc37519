import { useCallback, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { Camera, ChevronLeft, Copy, Download, Info, ListPlus, Maximize2, Minimize2 } from 'lucide-react';
import { AddToLessonMenu } from '../../components/add-to-lesson-menu';
import { Button } from '../../components/ui/button';
import { starFavorite } from '../../components/star-favorite';
import { FavoriteStar } from '../../components/ui/favorite-star';
import { TagList } from '../../components/ui/tag-list';
import { isInHost } from '../../host/shell';
import { useContentBox, wholeStage } from '../../ink/content-box';
import { InkOverlay } from '../../ink/ink-overlay';
import { inkPicture } from '../../ink/ink-picture';
import { inkDocument } from '../../ink/ink-store';
import { InkToggle, useInkControl } from '../../ink/ink-toggle';
import type { AnimMeta } from '../../registry/anim-meta';
import { animDocUrl, findAnim } from '../../registry/lookup';
import { useAppStore } from '../../stores/app-store';
import { useCatalogStore } from '../../stores/catalog-store';
import { useFigureExport, type ExportState } from './use-figure-export';
import { useFrameShortcuts } from './use-frame-shortcuts';
import { useFullscreen } from './use-fullscreen';
import { useStageCapture, type CaptureAction, type CaptureState } from './use-stage-capture';
import { useStageFullscreen } from './use-stage-fullscreen';

const EXPORT_LABEL: Record<ExportState, string> = {
  idle: '导出图片',
  busy: '导出中…',
  done: '✓ 已导出',
  fail: '✗ 导出失败',
  cancelled: '导出图片',
};

const SAVE_LABEL: Record<CaptureState, string> = {
  idle: '截图',
  busy: '截图中…',
  done: '✓ 已保存',
  fail: '✗ 截图失败',
  cancelled: '截图',
};

const COPY_LABEL: Record<CaptureState, string> = {
  idle: '复制图片',
  busy: '复制中…',
  done: '✓ 已复制',
  fail: '✗ 复制失败',
  cancelled: '复制图片',
};

/** Chart exports carry the ink at 2.5 pixels per CSS pixel, the export's own resolution. */
const EXPORT_INK_SCALE = 2.5;

function CaptureButton({ action, labels, tooltip, disabled, icon }: {
  action: CaptureAction;
  labels: Record<CaptureState, string>;
  tooltip: string;
  disabled: boolean;
  icon: ReactNode;
}) {
  return (
    <Button
      variant="ghost"
      disabled={disabled}
      onClick={action.start}
      title={action.state === 'fail' && action.error ? action.error : tooltip}
    >
      {icon}
      {labels[action.state]}
    </Button>
  );
}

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
  const stageRef = useRef<HTMLDivElement | null>(null);
  const [stage, setStage] = useState<HTMLDivElement | null>(null);
  const frameRef = useRef<HTMLIFrameElement>(null);
  const [clean, setClean] = useState(false);
  const ink = useInkControl(stageRef, record.id);
  const { isFullscreen, toggle: toggleFullscreen } = useFullscreen(stageRef);
  const contentBox = useContentBox(() => frameRef.current, record.id);
  const exportInk = useCallback(() => {
    const doc = inkDocument(record.id);
    const area = stageRef.current?.getBoundingClientRect();
    if (doc.strokes.length === 0 || !area) return null;
    return inkPicture(doc, area, contentBox ?? wholeStage(area), EXPORT_INK_SCALE).then((ink) => (ink ? { ink } : {}));
  }, [record.id, contentBox]);
  const exporter = useFigureExport(record.id, record.title, frameRef, exportInk);
  const capture = useStageCapture(record.id, record.title, stageRef, setClean);
  const capturing = capture.save.state === 'busy' || capture.copy.state === 'busy';
  const inHost = isInHost();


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
          {inHost && (
            <>
              <CaptureButton
                action={capture.save}
                labels={SAVE_LABEL}
                tooltip="把舞台画面（含批注）保存为 PNG 图片"
                disabled={capturing}
                icon={<Camera />}
              />
              <CaptureButton
                action={capture.copy}
                labels={COPY_LABEL}
                tooltip="把舞台画面（含批注）复制到剪贴板，可粘贴到课件"
                disabled={capturing}
                icon={<Copy />}
              />
            </>
          )}
          <InkToggle on={ink.inkOn} onToggle={ink.toggle} />
          <Button variant="ghost" aria-pressed={infoOpen} onClick={() => setInfoOpen((open) => !open)}>
            <Info />
            说明
          </Button>
          <Button variant="ghost" aria-pressed={isFavorite} onClick={() => void starFavorite(record.id)}>
            <FavoriteStar filled={isFavorite} />
            {isFavorite ? '已收藏' : '收藏'}
          </Button>
          <AddToLessonMenu
            animId={record.id}
            trigger={(props) => (
              <Button variant="ghost" {...props}>
                <ListPlus />
                加入课堂
              </Button>
            )}
          />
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
      <div
        ref={(element) => {
          stageRef.current = element;
          setStage(element);
        }}
        className="relative min-h-0 flex-1 bg-background"
      >
        <iframe
          key={record.id}
          ref={frameRef}
          src={animDocUrl(record.id)}
          title={record.title}
          allowFullScreen
          className="block h-full w-full border-0"
        />
      </div>
      {stage && createPortal(<InkOverlay inkKey={record.id} active={ink.inkOn} paletteHidden={clean} box={contentBox} />, stage)}
    </div>
  );
}
