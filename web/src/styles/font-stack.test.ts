// The Chinese face on Linux: Debian's fontconfig knows "Noto Sans CJK SC", not "Noto Sans SC", so
// every font stack names it after the families it had, or Chinese text would reach it only by
// the system's fallback.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';

const ROOT = join(__dirname, '../../..');
const MODULES = join(ROOT, 'modules');
const flat = (stack: string) => stack.replace(/\s+/g, '').replace(/'/g, '"');

/** Every module source (documents, kind skeletons and styles) that sets the modules' font stack. */
function moduleStacks(): string[] {
  return (readdirSync(MODULES, { recursive: true, withFileTypes: true }) as import('node:fs').Dirent[])
    .filter((entry) => entry.isFile() && /\.(html|css)$/.test(entry.name))
    .map((entry) => join(entry.parentPath, entry.name))
    .filter((file) => file.includes(`${join('modules', '_vendor')}`) === false)
    .filter((file) => /--pell-font-sans:/.test(readFileSync(file, 'utf8')));
}

describe('font stacks', () => {
  it('the catalogue lists Noto Sans CJK SC after the specified families', () => {
    const css = readFileSync(join(__dirname, 'globals.css'), 'utf8');
    const stack = /--font-sans:([^;]+);/.exec(css)?.[1] ?? '';
    expect(flat(stack)).toBe(flat(`'Inter Variable', 'PingFang SC', 'Microsoft YaHei', 'Noto Sans SC', 'Noto Sans CJK SC', sans-serif`));
  });

  const files = moduleStacks();
  it('finds the module sources that set a stack', () => {
    // The skeletons and styles of the three kinds, at least.
    expect(files.length).toBeGreaterThanOrEqual(3);
  });

  const cases: [string, RegExp][] = [
    ...files.map((file) => [relative(ROOT, file), /--pell-font-sans:([^;]+);/] as [string, RegExp]),
    ['modules/_runtime/lf-theme.js', /font: '([^']+)'/],
    ['modules/_runtime/lf-label-drag.js', /EXPORT_FONT = "([^"]+)"/],
  ];
  it.each(cases)('%s lists Noto Sans CJK SC after the specified families', (file, pattern) => {
    const stack = pattern.exec(readFileSync(join(ROOT, file), 'utf8'))?.[1] ?? '';
    expect(flat(stack)).toMatch(/"MicrosoftYaHei","NotoSansCJKSC",sans-serif$/);
  });
});
