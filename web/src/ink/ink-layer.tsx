import { useEffect, useRef } from 'react';
import { wholeStage, type ContentBox } from './content-box';
import { paintGrowth, paintStroke, HIGHLIGHTER_ALPHA } from './paint';
import { ERASER_RADIUS, toolWidth, type PaletteSettings } from './palette-settings';
import {
  addPoint,
  pressureWidth,
  startStroke,
  strokeArea,
  toBox,
  type InkDocument,
  type StageArea,
  type StageSize,
  type Stroke,
} from './stroke-model';

interface InkLayerProps {
  doc: InkDocument;
  /** Takes the pointer while true; lets every event through to the module below while false. */
  active: boolean;
  settings: PaletteSettings;
  /** The module's content box in the layer's CSS pixels; the whole layer while null. */
  box: ContentBox | null;
}

interface Drawing {
  pointerId: number;
  rect: DOMRect;
  stroke?: Stroke;
  /** Pieces of `stroke` already on the live canvas (see paintGrowth). */
  drawn: number;
  /** The eraser gesture's number and its last position in stage pixels. */
  gesture: number;
  last?: { x: number; y: number };
}

let eraserGestures = 0;

// Sizes a canvas to the layer at device resolution; it draws in CSS pixels from the box's corner.
function fit(canvas: HTMLCanvasElement, size: StageSize, box: ContentBox, ratio: number) {
  canvas.width = Math.max(1, Math.round(size.width * ratio));
  canvas.height = Math.max(1, Math.round(size.height * ratio));
  const ctx = canvas.getContext('2d')!;
  ctx.setTransform(ratio, 0, 0, ratio, box.x * ratio, box.y * ratio);
  return ctx;
}

function clear(ctx: CanvasRenderingContext2D) {
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  ctx.restore();
}

/**
 * The ink of one module over the element it is placed in (which must be positioned): three
 * canvases at device resolution (highlighters, pens and the stroke being drawn between or above
 * them) and the Pointer Events input that draws and erases. Strokes are placed relative to the
 * module's content box, so they follow it when the module lays itself out again.
 */
export function InkLayer({ doc, active, settings, box: contentBox }: InkLayerProps) {
  const rootRef = useRef<HTMLDivElement>(null);
  const highRef = useRef<HTMLCanvasElement>(null);
  const penRef = useRef<HTMLCanvasElement>(null);
  const liveRef = useRef<HTMLCanvasElement>(null);
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const boxRef = useRef(contentBox);
  boxRef.current = contentBox;
  const placeRef = useRef<() => void>(undefined);

  useEffect(() => {
    const root = rootRef.current!;
    const high = highRef.current!;
    const pen = penRef.current!;
    const live = liveRef.current!;
    // The layer's size, and the box the strokes are relative to, in the layer's CSS pixels.
    let layer: StageSize = { width: 0, height: 0 };
    let size: ContentBox = { x: 0, y: 0, width: 0, height: 0 };
    const contexts = [high, pen, live].map((c) => c.getContext('2d'));
    // Without a 2D context (an engine out of canvas memory) the layer stays inert and transparent.
    if (contexts.some((c) => !c)) return;
    let [ctxHigh, ctxPen, ctxLive] = contexts as CanvasRenderingContext2D[];
    let drawing: Drawing | null = null;

    // Paints both canvases again, within `area` only when given: what lies outside it stays.
    const repaint = (area?: StageArea) => {
      const ratio = high.width / Math.max(1, layer.width);
      // The clip's edges on whole device pixels, so no seam shows where old and new paint meet.
      const device = (v: number, offset: number, round: (n: number) => number) => round((v + offset) * ratio) / ratio - offset;
      const x0 = area && device(area.x0, size.x, Math.floor);
      const y0 = area && device(area.y0, size.y, Math.floor);
      const box = area && {
        x: x0!,
        y: y0!,
        w: device(area.x1, size.x, Math.ceil) - x0!,
        h: device(area.y1, size.y, Math.ceil) - y0!,
      };
      const within = (s: Stroke) => {
        if (!area) return true;
        const a = strokeArea(s, size);
        return a.x1 >= area.x0 && a.x0 <= area.x1 && a.y1 >= area.y0 && a.y0 <= area.y1;
      };
      for (const [ctx, kind] of [
        [ctxHigh, 'highlighter'],
        [ctxPen, 'pen'],
      ] as const) {
        ctx.save();
        if (box) {
          ctx.beginPath();
          ctx.rect(box.x, box.y, box.w, box.h);
          ctx.clip();
          ctx.clearRect(box.x, box.y, box.w, box.h);
        } else clear(ctx);
        ctx.globalAlpha = kind === 'pen' ? 1 : HIGHLIGHTER_ALPHA;
        for (const s of doc.strokes) if (s.kind === kind && within(s)) paintStroke(ctx, s, size);
        ctx.restore();
      }
    };

    // Fits the canvases to the layer and paints again when the layer or the box changed.
    const place = () => {
      const rect = root.getBoundingClientRect();
      const box = boxRef.current ?? wholeStage(rect);
      const same = (a: ContentBox) => a.x === size.x && a.y === size.y && a.width === size.width && a.height === size.height;
      if (rect.width === layer.width && rect.height === layer.height && same(box)) return;
      layer = { width: rect.width, height: rect.height };
      size = { ...box };
      const ratio = window.devicePixelRatio || 1;
      ctxHigh = fit(high, layer, size, ratio);
      ctxPen = fit(pen, layer, size, ratio);
      ctxLive = fit(live, layer, size, ratio);
      repaint();
      if (drawing?.stroke) drawing.drawn = paintGrowth(ctxLive, drawing.stroke, 0, size, false);
    };
    place();
    placeRef.current = place;
    const observer = new ResizeObserver(place);
    observer.observe(root);

    // Removals and restorations (erase, undo, redo, clear) repaint once in the coming frame,
    // where the strokes they concern lie, however many pointer events of that frame made them.
    let frame = 0;
    let dirty: StageArea | null = null;
    const repaintSoon = (strokes: readonly Stroke[]) => {
      for (const s of strokes) {
        const a = strokeArea(s, size);
        dirty = dirty
          ? { x0: Math.min(dirty.x0, a.x0), y0: Math.min(dirty.y0, a.y0), x1: Math.max(dirty.x1, a.x1), y1: Math.max(dirty.y1, a.y1) }
          : a;
      }
      if (!frame)
        frame = requestAnimationFrame(() => {
          frame = 0;
          const area = dirty;
          dirty = null;
          if (area) repaint(area);
        });
    };

    const unsubscribe = doc.subscribe((change) => {
      if (!change.added) return repaintSoon(change.changed ?? []);
      // A finished stroke only adds itself on top of its own canvas.
      const ctx = change.added.kind === 'pen' ? ctxPen : ctxHigh;
      ctx.globalAlpha = change.added.kind === 'pen' ? 1 : HIGHLIGHTER_ALPHA;
      paintStroke(ctx, change.added, size);
      ctx.globalAlpha = 1;
    });

    // The live canvas sits above the pens while a pen draws and between the two layers while a
    // highlighter does, drawn opaque and shown at the highlighter's opacity.
    const placeLive = (kind: Stroke['kind']) => {
      live.style.zIndex = kind === 'pen' ? '3' : '1';
      live.style.opacity = kind === 'pen' ? '1' : String(HIGHLIGHTER_ALPHA);
    };

    const eraseAlong = (d: Drawing, x: number, y: number) => {
      // Samples a fast eraser move every radius, so it cannot jump over a thin stroke.
      const from = d.last ?? { x, y };
      const steps = Math.max(1, Math.ceil(Math.hypot(x - from.x, y - from.y) / ERASER_RADIUS));
      const hits = new Set<Stroke>();
      for (let i = 1; i <= steps; i++) {
        const t = i / steps;
        for (const s of doc.hits(from.x + (x - from.x) * t, from.y + (y - from.y) * t, ERASER_RADIUS, size)) hits.add(s);
      }
      d.last = { x, y };
      if (hits.size) doc.erase([...hits], d.gesture);
    };

    const showEraser = (x: number, y: number) => {
      clear(ctxLive);
      ctxLive.lineWidth = 1.5;
      ctxLive.strokeStyle = 'rgba(120,120,120,0.9)';
      ctxLive.beginPath();
      ctxLive.arc(x, y, ERASER_RADIUS, 0, Math.PI * 2);
      ctxLive.stroke();
    };

    // The box's rectangle in client coordinates, for a layer at client rectangle `rect`.
    const boxRect = (rect: DOMRect) => ({ left: rect.left + size.x, top: rect.top + size.y, width: size.width, height: size.height });

    const take = (d: Drawing, e: PointerEvent) => {
      const { u, v } = toBox(e.clientX, e.clientY, boxRect(d.rect));
      if (d.stroke) {
        const s = settingsRef.current;
        addPoint(d.stroke, u, v, pressureWidth(toolWidth(s), e.pointerType, e.pressure), size);
      } else {
        eraseAlong(d, u * size.width, v * size.height);
      }
    };

    const onDown = (e: PointerEvent) => {
      // One pointer draws at a time: a second finger, or a second button, does nothing.
      if (drawing || !e.isPrimary || e.button !== 0) return;
      e.preventDefault();
      try {
        root.setPointerCapture(e.pointerId);
      } catch {
        // A pointer that cannot be captured still draws while it stays over the layer.
      }
      const s = settingsRef.current;
      const rect = root.getBoundingClientRect();
      drawing = { pointerId: e.pointerId, rect, drawn: 0, gesture: ++eraserGestures };
      if (s.tool === 'eraser') {
        take(drawing, e);
        const { u, v } = toBox(e.clientX, e.clientY, boxRect(rect));
        showEraser(u * size.width, v * size.height);
        return;
      }
      const { u, v } = toBox(e.clientX, e.clientY, boxRect(rect));
      drawing.stroke = startStroke(s.tool, s.color, u, v, pressureWidth(toolWidth(s), e.pointerType, e.pressure), size);
      placeLive(s.tool);
      clear(ctxLive);
      drawing.drawn = paintGrowth(ctxLive, drawing.stroke, 0, size, false);
    };

    const onMove = (e: PointerEvent) => {
      if (!drawing) {
        if (settingsRef.current.tool === 'eraser' && e.pointerType !== 'touch') {
          const r = root.getBoundingClientRect();
          showEraser(e.clientX - r.left - size.x, e.clientY - r.top - size.y);
        }
        return;
      }
      if (e.pointerId !== drawing.pointerId) return;
      e.preventDefault();
      const events = e.getCoalescedEvents?.() ?? [];
      for (const each of events.length ? events : [e]) take(drawing, each);
      if (drawing.stroke) drawing.drawn = paintGrowth(ctxLive, drawing.stroke, drawing.drawn, size, false);
      else showEraser(e.clientX - drawing.rect.left - size.x, e.clientY - drawing.rect.top - size.y);
    };

    const onEnd = (e: PointerEvent) => {
      if (!drawing || e.pointerId !== drawing.pointerId) return;
      const { stroke } = drawing;
      drawing = null;
      if (!stroke) return;
      clear(ctxLive);
      doc.add(stroke);
    };

    const onLeave = (e: PointerEvent) => {
      if (!drawing && e.pointerType !== 'touch') clear(ctxLive);
    };

    root.addEventListener('pointerdown', onDown);
    root.addEventListener('pointermove', onMove);
    root.addEventListener('pointerup', onEnd);
    root.addEventListener('pointercancel', onEnd);
    root.addEventListener('pointerleave', onLeave);
    return () => {
      placeRef.current = undefined;
      cancelAnimationFrame(frame);
      observer.disconnect();
      unsubscribe();
      root.removeEventListener('pointerdown', onDown);
      root.removeEventListener('pointermove', onMove);
      root.removeEventListener('pointerup', onEnd);
      root.removeEventListener('pointercancel', onEnd);
      root.removeEventListener('pointerleave', onLeave);
    };
  }, [doc]);

  // A new box from the module moves the strokes with it.
  useEffect(() => placeRef.current?.(), [contentBox]);

  // Turning ink off, or switching tools, drops the eraser ring from the live canvas.
  useEffect(() => {
    const live = liveRef.current;
    const ctx = live?.getContext('2d');
    if (ctx) clear(ctx);
  }, [active, settings.tool]);

  const canvas = 'pointer-events-none absolute inset-0 h-full w-full';
  return (
    <div
      ref={rootRef}
      data-ink-layer
      data-active={active || undefined}
      className="absolute inset-0 z-10 select-none"
      style={{
        pointerEvents: active ? 'auto' : 'none',
        touchAction: active ? 'none' : undefined,
        cursor: active ? (settings.tool === 'eraser' ? 'none' : 'crosshair') : undefined,
      }}
    >
      <canvas ref={highRef} className={canvas} style={{ zIndex: 0 }} />
      <canvas ref={liveRef} className={canvas} style={{ zIndex: 3 }} />
      <canvas ref={penRef} className={canvas} style={{ zIndex: 2 }} />
    </div>
  );
}
