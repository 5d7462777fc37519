// Generic layout checks of a module document as a class sees it: every visible block inside the
// viewport, no page scrolling, and named groups of blocks that must not cover each other.
import type { Frame, Page } from '@playwright/test';

/** The window sizes a module is shown at: the viewer's frame, a small projector, full screen. */
export const SIZES = {
  viewer: { width: 1400, height: 918 },
  small: { width: 1024, height: 640 },
  full: { width: 1920, height: 1080 },
} as const;

export type Layout = {
  /** Group name → CSS selector; every visible element it matches is one box. */
  groups: Record<string, string>;
  /** Pairs of group names whose boxes must not overlap (a group paired with itself: no two of its boxes). */
  apart: [string, string][];
  /** Groups whose boxes are allowed to reach outside the viewport (for example a zoomable drawing). */
  mayLeave?: string[];
  /** Selectors of controls that must not be visible while the pointer is elsewhere. */
  hidden?: string[];
};

type Box = { group: string; label: string; x: number; y: number; w: number; h: number };

// Overlaps and overshoots smaller than this (in CSS pixels) are anti-aliasing, not faults.
const SLACK = 0.5;

/** Visible boxes of every group, in client pixels. Hidden, transparent or empty elements are left out. */
export async function layoutBoxes(page: Page, groups: Record<string, string>): Promise<Box[]> {
  return page.evaluate((g) => {
    const seen = (el: Element) => {
      for (let e: Element | null = el; e; e = e.parentElement) {
        const cs = getComputedStyle(e);
        if (cs.display === 'none' || cs.visibility === 'hidden' || parseFloat(cs.opacity) === 0) return false;
      }
      return true;
    };
    // In full screen (or its fixed fallback) only what lies inside that element is on the screen.
    const top = document.fullscreenElement || document.querySelector('.fixed');
    const out: { group: string; label: string; x: number; y: number; w: number; h: number }[] = [];
    for (const [group, sel] of Object.entries(g)) {
      document.querySelectorAll(sel).forEach((el, i) => {
        const r = el.getBoundingClientRect();
        if (r.width < 1 || r.height < 1 || !seen(el) || (top && !top.contains(el))) return;
        const text = (el.textContent || '').trim().slice(0, 24);
        out.push({ group, label: `${group}[${i}]${text ? ` "${text}"` : ''}`, x: r.left, y: r.top, w: r.width, h: r.height });
      });
    }
    return out;
  }, groups);
}

const overlap = (a: Box, b: Box) =>
  Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x) > SLACK && Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y) > SLACK;

/** Every fault of the page's current layout, as readable lines; an empty list is a clean layout. */
export async function layoutFaults(page: Page, layout: Layout): Promise<string[]> {
  const faults: string[] = [];
  const view = await page.evaluate(() => ({
    full: Boolean(document.fullscreenElement || document.querySelector('.fixed')),
    w: window.innerWidth,
    h: window.innerHeight,
    sw: document.documentElement.scrollWidth,
    sh: document.documentElement.scrollHeight,
  }));
  if (view.sh > view.h) faults.push(`page scrolls vertically: ${view.sh} > ${view.h}`);
  if (view.sw > view.w) faults.push(`page scrolls horizontally: ${view.sw} > ${view.w}`);
  const boxes = await layoutBoxes(page, layout.groups);
  // In full screen a group may lie outside the full-screen element (a page heading, say).
  for (const name of Object.keys(layout.groups)) {
    if (!view.full && !boxes.some((b) => b.group === name)) faults.push(`nothing visible for ${name}`);
  }
  for (const b of boxes) {
    if (layout.mayLeave?.includes(b.group)) continue;
    if (b.x < -SLACK || b.y < -SLACK || b.x + b.w > view.w + SLACK || b.y + b.h > view.h + SLACK) {
      faults.push(`${b.label} is cut by the viewport: ${fmt(b)}`);
    }
  }
  if (layout.hidden?.length) {
    const shown = await layoutBoxes(page, Object.fromEntries(layout.hidden.map((sel) => [sel, sel])));
    for (const b of shown) faults.push(`${b.label} is visible at rest: ${fmt(b)}`);
  }
  for (const [ga, gb] of layout.apart) {
    const as = boxes.filter((b) => b.group === ga);
    const bs = boxes.filter((b) => b.group === gb);
    as.forEach((a, i) => {
      for (const b of ga === gb ? as.slice(i + 1) : bs) if (overlap(a, b)) faults.push(`${a.label} ${fmt(a)} overlaps ${b.label} ${fmt(b)}`);
    });
  }
  return faults;
}

function fmt(b: Box) {
  return `[${Math.round(b.x)},${Math.round(b.y)} ${Math.round(b.w)}×${Math.round(b.h)}]`;
}

/** WCAG contrast ratio of two colours given as CSS rgb()/rgba() strings (alpha composed over `under`). */
export function contrast(fg: string, bg: string): number {
  const parse = (c: string) => {
    const m = c.match(/rgba?\(([^)]+)\)/);
    if (!m) throw new Error(`not an rgb colour: ${c}`);
    const [r, g, b, a = 1] = m[1].split(/[ ,/]+/).filter(Boolean).map(Number);
    return { r, g, b, a };
  };
  const f0 = parse(fg);
  const b0 = parse(bg);
  const f = { r: f0.r * f0.a + b0.r * (1 - f0.a), g: f0.g * f0.a + b0.g * (1 - f0.a), b: f0.b * f0.a + b0.b * (1 - f0.a) };
  const lum = (c: { r: number; g: number; b: number }) => {
    const ch = (v: number) => {
      const s = v / 255;
      return s <= 0.03928 ? s / 12.92 : Math.pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * ch(c.r) + 0.7152 * ch(c.g) + 0.0722 * ch(c.b);
  };
  const [hi, lo] = [lum(f), lum(b0)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

/** Text colour of the element matched by `selector` (its opacity and its ancestors' folded into
 *  the alpha) and the background it is drawn on: its own or the nearest ancestor's that is not
 *  transparent, else `pageBg` (what the page shows through). Both as rgb()/rgba() strings. */
export async function textOnBackground(page: Page, selector: string, pageBg = 'rgb(255, 255, 255)') {
  return page.evaluate(
    ([sel, fallback]) => {
      const el = document.querySelector(sel);
      if (!el) throw new Error(`no element ${sel}`);
      const channels = (c: string) => c.match(/rgba?\(([^)]+)\)/)![1].split(/[ ,/]+/).filter(Boolean).map(Number);
      let opacity = 1;
      let bg: string | null = null;
      for (let e: Element | null = el; e; e = e.parentElement) {
        const s = getComputedStyle(e);
        opacity *= parseFloat(s.opacity);
        if (!bg && s.backgroundColor !== 'transparent' && (channels(s.backgroundColor)[3] ?? 1) > 0) bg = s.backgroundColor;
      }
      const [r, g, b, a = 1] = channels(getComputedStyle(el).color);
      return { fg: `rgba(${r}, ${g}, ${b}, ${a * opacity})`, bg: bg ?? fallback };
    },
    [selector, pageBg] as const,
  );
}

/** Every visible text of the page drawn smaller than `min` CSS pixels on the screen, as readable
 *  lines "「text」 size px"; an empty list is a page that reads. The size on the screen is the
 *  computed font size times every scale applied above it: the CSS zoom and transforms of HTML
 *  ancestors, and for SVG text also the viewBox and SVG transforms (its screen CTM). */
export async function smallTexts(page: Page | Frame, min = 12): Promise<string[]> {
  return page.evaluate((least) => {
    const SKIP = new Set(['SCRIPT', 'STYLE', 'TITLE', 'DESC', 'NOSCRIPT', 'TEMPLATE', 'title', 'desc', 'style', 'script']);
    const seen = (el: Element) => {
      for (let e: Element | null = el; e; e = e.parentElement) {
        const cs = getComputedStyle(e);
        if (cs.display === 'none' || cs.visibility === 'hidden' || parseFloat(cs.opacity) === 0) return false;
      }
      return true;
    };
    // The area scale of a computed transform (and the separate scale property), as a length factor.
    const transformScale = (cs: CSSStyleDeclaration) => {
      let s = 1;
      const m = /^matrix(3d)?\(([^)]+)\)$/.exec(cs.transform);
      if (m) {
        const v = m[2].split(',').map(Number);
        const [a, b, c, d] = m[1] ? [v[0], v[1], v[4], v[5]] : v;
        s *= Math.sqrt(Math.abs(a * d - b * c));
      }
      if (cs.scale && cs.scale !== 'none') {
        const [x, y = x] = cs.scale.split(' ').map(Number);
        s *= Math.sqrt(Math.abs(x * y));
      }
      return s;
    };
    const onScreen = (el: Element) => {
      const size = parseFloat(getComputedStyle(el).fontSize);
      if (el instanceof SVGGraphicsElement) {
        const m = el.getScreenCTM();
        return m ? size * Math.sqrt(Math.abs(m.a * m.d - m.b * m.c)) : size;
      }
      let s = (el as HTMLElement & { currentCSSZoom?: number }).currentCSSZoom ?? 1;
      for (let e: Element | null = el; e; e = e.parentElement) s *= transformScale(getComputedStyle(e));
      return size * s;
    };
    const out: string[] = [];
    const walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let n = walk.nextNode(); n; n = walk.nextNode()) {
      const text = (n.textContent || '').trim();
      const el = n.parentElement;
      if (!text || !el || SKIP.has(el.tagName) || el.closest('.modebar')) continue;
      const range = document.createRange();
      range.selectNodeContents(n);
      const r = el instanceof SVGElement ? el.getBoundingClientRect() : range.getBoundingClientRect();
      if (r.width < 1 || r.height < 1 || !seen(el)) continue;
      const px = onScreen(el);
      if (px < least - 0.05) out.push(`「${text.slice(0, 20)}」 ${Math.round(px * 10) / 10} px`);
    }
    return out;
  }, min);
}
