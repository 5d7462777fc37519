// What the class reads from the back of the room: a pressed toggle (自动旋转, 自动演示) and a map's
// credit line reach 4.5:1 against what they are drawn on, in both themes.
import { test, expect } from '../fixtures';
import { MODULES, openInViewer } from './modules-in-viewer';

const CASES: [id: string, css: string][] = [
  ['materials-tetrahedron', '#bAuto.on'],
  ['microscope-turret', '#bAuto.on'],
  ['materials-origin-map', '#foot'],
  ['mse-origin-map', '#foot'],
  ['xj-enterprise-map', '#foot'],
];

for (const theme of ['light', 'dark'] as const) {
  for (const [id, css] of CASES) {
    test(`${css} of ${id} reads at 4.5:1 in the ${theme} theme`, async ({ page }) => {
      const { drawn } = MODULES.find((m) => m.id === id)!;
      const frame = await openInViewer(page, id, drawn, theme);
      const ratio = await frame.evaluate((selector) => {
        // Any CSS colour as sRGB 0–255 with alpha 0–1, as a canvas paints it.
        const context = document.createElement('canvas').getContext('2d', { willReadFrequently: true })!;
        const rgba = (colour: string) => {
          context.clearRect(0, 0, 1, 1);
          context.fillStyle = colour;
          context.fillRect(0, 0, 1, 1);
          const [r, g, b, a] = context.getImageData(0, 0, 1, 1).data;
          return [r, g, b, a / 255];
        };
        const over = (top: number[], under: number[]) => top.slice(0, 3).map((v, i) => v * top[3] + under[i] * (1 - top[3])).concat(1);
        const el = document.querySelector(selector)!;
        // The backdrop: the element's own background over its ancestors' (the page at the bottom).
        let backdrop = [255, 255, 255, 1];
        const layers: number[][] = [];
        for (let at: Element | null = el; at; at = at.parentElement) layers.unshift(rgba(getComputedStyle(at).backgroundColor));
        for (const layer of layers) backdrop = over(layer, backdrop);
        const style = getComputedStyle(el);
        const ink = over([...rgba(style.color).slice(0, 3), rgba(style.color)[3] * Number(style.opacity)], backdrop);
        const lum = ([r, g, b]: number[]) => {
          const f = (v: number) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
          return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
        };
        const [x, y] = [lum(ink), lum(backdrop)].sort((p, q) => q - p);
        return (x + 0.05) / (y + 0.05);
      }, css);
      expect(ratio).toBeGreaterThanOrEqual(4.5);
    });
  }
}
