// The Chinese face on Linux: Debian's fontconfig knows "Noto Sans CJK SC", not "Noto Sans SC", so
// every font stack names it after the families it had, or Chinese text would reach it only by
// the system's fallback.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';

const PUBLIC = join(__dirname, '../../public');
const flat = (stack: string) => stack.replace(/\s+/g, '').replace(/'/g, '"');

describe('font stacks', () => {
  it('the catalogue lists Noto Sans CJK SC after the specified families', () => {
    const css = readFileSync(join(__dirname, 'globals.css'), 'utf8');
    const stack = /--font-sans:([^;]+);/.exec(css)?.[1] ?? '';
    expect(flat(stack)).toBe(flat(`'Inter Variable', 'PingFang SC', 'Microsoft YaHei', 'Noto Sans SC', 'Noto Sans CJK SC', sans-serif`));
  });

  const documents = readdirSync(join(PUBLIC, 'animations'), { withFileTypes: true })
    .filter((entry) => entry.isDirectory() && !['_theme', '_vendor'].includes(entry.name))
    .map((entry) => join('animations', entry.name, entry.name === '_template' ? 'figure-template.html' : 'index.html'));
  const scripts: [string, RegExp][] = [
    ['animations/_theme/lf-theme.js', /font: '([^']+)'/],
    ['animations/_theme/lf-label-drag.js', /EXPORT_FONT = "([^"]+)"/],
  ];
  it.each([...documents.map((file) => [file, /--pell-font-sans:([^;]+);/] as [string, RegExp]), ...scripts])(
    '%s lists Noto Sans CJK SC after the specified families',
    (file, pattern) => {
      const stack = pattern.exec(readFileSync(join(PUBLIC, file), 'utf8'))?.[1] ?? '';
      expect(flat(stack)).toMatch(/"MicrosoftYaHei","NotoSansCJKSC",sans-serif$/);
    },
  );
});
