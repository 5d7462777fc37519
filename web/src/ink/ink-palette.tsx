import { useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore, type PointerEvent as ReactPointerEvent } from 'react';
import { Eraser, GripVertical, Highlighter, Pen, Redo2, Trash2, Undo2 } from 'lucide-react';
import { Button } from '../components/ui/button';
import { cn } from '../lib/cn';
import {
  INK_COLORS,
  INK_WIDTHS,
  paletteSettings,
  setPaletteSettings,
  subscribePaletteSettings,
  type PaletteSettings,
} from './palette-settings';
import type { InkDocument, InkTool } from './stroke-model';

const TOOLS: { tool: InkTool; label: string; icon: typeof Pen }[] = [
  { tool: 'pen', label: '笔', icon: Pen },
  { tool: 'highlighter', label: '荧光笔', icon: Highlighter },
  { tool: 'eraser', label: '橡皮', icon: Eraser },
];

/** The palette's choices, shared with every palette and the ink's keys, and the way to change them. */
export function usePaletteSettings(): [PaletteSettings, (next: PaletteSettings) => void] {
  return [useSyncExternalStore(subscribePaletteSettings, paletteSettings), setPaletteSettings];
}

/** Gap between the palette and the stage's edges, in CSS pixels. */
const EDGE = 8;

interface InkPaletteProps {
  doc: InkDocument;
  settings: PaletteSettings;
  onChange: (settings: PaletteSettings) => void;
}

type Place = { x: number; y: number };

function clampPlace(place: Place, box: { width: number; height: number }, area: { width: number; height: number }): Place {
  return {
    x: Math.max(0, Math.min(place.x, area.width - box.width)),
    y: Math.max(0, Math.min(place.y, area.height - box.height)),
  };
}

function Divider() {
  return <span aria-hidden className="mx-0.5 h-5 w-px shrink-0 bg-border" />;
}

/**
 * The floating ink palette inside the stage (its offset parent): tools, colours, widths, undo,
 * redo and clear. Dragged by its grip; kept inside the stage when the stage shrinks.
 */
export function InkPalette({ doc, settings, onChange }: InkPaletteProps) {
  const ref = useRef<HTMLDivElement>(null);
  useSyncExternalStore(
    (listener) => doc.subscribe(listener),
    () => doc.version,
  );
  const [area, setArea] = useState({ width: 0, height: 0 });
  const [box, setBox] = useState({ width: 0, height: 0 });
  const drag = useRef<{ pointerId: number; dx: number; dy: number } | null>(null);
  const [dragPlace, setDragPlace] = useState<Place | null>(null);

  useLayoutEffect(() => {
    const el = ref.current!;
    const parent = el.offsetParent as HTMLElement | null;
    const measure = () => {
      setBox({ width: el.offsetWidth, height: el.offsetHeight });
      if (parent) setArea({ width: parent.clientWidth, height: parent.clientHeight });
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    if (parent) observer.observe(parent);
    return () => observer.disconnect();
  }, []);

  // At first centred at the foot of the stage, clear of the module's title at its top, and
  // wrapped onto more rows where the stage is too narrow for one.
  const wanted = dragPlace ?? settings.place ?? { x: (area.width - box.width) / 2, y: area.height - box.height - EDGE };
  const place = clampPlace(wanted, box, area);

  const onGripDown = (e: ReactPointerEvent) => {
    if (e.button !== 0) return;
    e.preventDefault();
    e.currentTarget.setPointerCapture?.(e.pointerId);
    drag.current = { pointerId: e.pointerId, dx: e.clientX - place.x, dy: e.clientY - place.y };
  };
  const onGripMove = (e: ReactPointerEvent) => {
    const d = drag.current;
    if (!d || d.pointerId !== e.pointerId) return;
    setDragPlace(clampPlace({ x: e.clientX - d.dx, y: e.clientY - d.dy }, box, area));
  };
  const onGripUp = (e: ReactPointerEvent) => {
    const d = drag.current;
    if (!d || d.pointerId !== e.pointerId) return;
    drag.current = null;
    const next = clampPlace({ x: e.clientX - d.dx, y: e.clientY - d.dy }, box, area);
    setDragPlace(null);
    onChange({ ...settings, place: next });
  };

  // A drag in progress ends with the palette if it unmounts.
  useEffect(() => () => void (drag.current = null), []);

  const set = (patch: Partial<PaletteSettings>) => onChange({ ...settings, ...patch });

  return (
    <div
      ref={ref}
      role="toolbar"
      aria-label="批注工具"
      data-ink-palette
      className="absolute z-20 flex flex-wrap items-center gap-1 rounded-lg border bg-popover p-1 text-popover-foreground shadow-md select-none"
      style={{ left: place.x, top: place.y, maxWidth: area.width > 0 ? area.width - 2 * EDGE : undefined }}
    >
      <span
        title="拖动批注工具"
        aria-label="拖动批注工具"
        className="flex h-7 w-5 cursor-grab touch-none items-center justify-center text-muted-foreground active:cursor-grabbing"
        onPointerDown={onGripDown}
        onPointerMove={onGripMove}
        onPointerUp={onGripUp}
        onPointerCancel={onGripUp}
      >
        <GripVertical className="size-4" />
      </span>
      {TOOLS.map(({ tool, label, icon: Icon }) => (
        <Button
          key={tool}
          variant="ghost"
          aria-pressed={settings.tool === tool}
          className={cn(settings.tool === tool && 'bg-accent text-accent-foreground hover:bg-accent')}
          onClick={() => set({ tool })}
        >
          <Icon />
          {label}
        </Button>
      ))}
      <Divider />
      {INK_COLORS.map((c) => (
        <button
          key={c.value}
          type="button"
          title={c.name}
          aria-label={c.name}
          aria-pressed={settings.color === c.value}
          onClick={() => set({ color: c.value, tool: settings.tool === 'eraser' ? 'pen' : settings.tool })}
          className={cn(
            'size-5 shrink-0 rounded-full border border-black/25 outline-none focus-visible:ring-3 focus-visible:ring-ring/50',
            settings.color === c.value && 'ring-2 ring-ring ring-offset-1 ring-offset-popover',
          )}
          style={{ background: c.value }}
        />
      ))}
      <Divider />
      {INK_WIDTHS.map((w, i) => (
        <button
          key={w.name}
          type="button"
          title={`线宽：${w.name}`}
          aria-label={`线宽${w.name}`}
          aria-pressed={settings.width === i}
          onClick={() => set({ width: i })}
          className={cn(
            'flex size-7 shrink-0 items-center justify-center rounded-md outline-none hover:bg-muted focus-visible:ring-3 focus-visible:ring-ring/50',
            settings.width === i && 'bg-accent hover:bg-accent',
          )}
        >
          <span className="rounded-full bg-foreground" style={{ width: 3 + w.pen, height: 3 + w.pen }} />
        </button>
      ))}
      <Divider />
      <Button variant="ghost" title="撤销（Ctrl+Z）" disabled={!doc.canUndo} onClick={() => doc.undo()}>
        <Undo2 />
        撤销
      </Button>
      <Button variant="ghost" title="重做（Ctrl+Y）" disabled={!doc.canRedo} onClick={() => doc.redo()}>
        <Redo2 />
        重做
      </Button>
      <Button variant="ghost" disabled={doc.strokes.length === 0} onClick={() => doc.clear()}>
        <Trash2 />
        清除批注
      </Button>
    </div>
  );
}
