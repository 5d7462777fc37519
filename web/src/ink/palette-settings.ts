// The palette's choices and place, remembered in web storage across restarts.
import type { InkTool } from './stroke-model';

export const INK_COLORS = [
  { name: '红色', value: '#e11d48' },
  { name: '蓝色', value: '#2563eb' },
  { name: '绿色', value: '#16a34a' },
  { name: '橙色', value: '#f97316' },
  { name: '黑色', value: '#111111' },
  { name: '白色', value: '#ffffff' },
] as const;

/** The three widths in CSS pixels, for the pen and for the (wider) highlighter. */
export const INK_WIDTHS = [
  { name: '细', pen: 2, highlighter: 12 },
  { name: '中', pen: 4, highlighter: 20 },
  { name: '粗', pen: 8, highlighter: 32 },
] as const;

/** Radius of the eraser in CSS pixels. */
export const ERASER_RADIUS = 10;

export interface PaletteSettings {
  tool: InkTool;
  color: string;
  /** Index into INK_WIDTHS. */
  width: number;
  /** The palette's top-left corner in CSS pixels from the stage's top-left corner; null until moved. */
  place: { x: number; y: number } | null;
}

export const SETTINGS_KEY = 'lumifa:ink-palette';

export const DEFAULT_SETTINGS: PaletteSettings = { tool: 'pen', color: INK_COLORS[0].value, width: 1, place: null };

const TOOLS: readonly InkTool[] = ['pen', 'highlighter', 'eraser'];

/** Reads the stored settings; anything missing or malformed takes its default. */
export function loadSettings(storage: Pick<Storage, 'getItem'> | undefined = globalThis.localStorage): PaletteSettings {
  let raw: unknown;
  try {
    raw = JSON.parse(storage?.getItem(SETTINGS_KEY) ?? 'null');
  } catch {
    raw = null;
  }
  const s = (typeof raw === 'object' && raw !== null ? raw : {}) as Record<string, unknown>;
  const place = s.place as { x?: unknown; y?: unknown } | null | undefined;
  return {
    tool: TOOLS.includes(s.tool as InkTool) ? (s.tool as InkTool) : DEFAULT_SETTINGS.tool,
    color: INK_COLORS.some((c) => c.value === s.color) ? (s.color as string) : DEFAULT_SETTINGS.color,
    width: Number.isInteger(s.width) && (s.width as number) >= 0 && (s.width as number) < INK_WIDTHS.length ? (s.width as number) : DEFAULT_SETTINGS.width,
    place:
      place && Number.isFinite(place.x) && Number.isFinite(place.y) ? { x: place.x as number, y: place.y as number } : null,
  };
}

/** Stores the settings; a storage that refuses (full, disabled) leaves them for this session only. */
export function saveSettings(settings: PaletteSettings, storage: Pick<Storage, 'setItem'> | undefined = globalThis.localStorage) {
  try {
    storage?.setItem(SETTINGS_KEY, JSON.stringify(settings));
  } catch {
    // Remembering the palette is a convenience.
  }
}

/** The width in CSS pixels that the current tool draws with. */
export function toolWidth(settings: PaletteSettings): number {
  const w = INK_WIDTHS[settings.width] ?? INK_WIDTHS[1];
  return settings.tool === 'highlighter' ? w.highlighter : w.pen;
}

// The one set of choices of this session, shared by every palette and the ink's keys.
let current: PaletteSettings | null = null;
const listeners = new Set<() => void>();

/** The palette's choices now (read from storage the first time). */
export function paletteSettings(): PaletteSettings {
  current ??= loadSettings();
  return current;
}

/** Changes the palette's choices, stores them and tells every subscriber. */
export function setPaletteSettings(next: PaletteSettings) {
  current = next;
  saveSettings(next);
  for (const listener of listeners) listener();
}

/** Calls `listener` on each change of the choices; returns the function that stops it. */
export function subscribePaletteSettings(listener: () => void): () => void {
  listeners.add(listener);
  return () => void listeners.delete(listener);
}
