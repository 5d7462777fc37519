// The app's version is the one line of VERSION. The CMake projects read it (and write it into the
// host's generated lumifa_version.h); the npm package files cannot, so they are compared here.
import { readFileSync } from 'node:fs';
import { expect, test } from 'vitest';

const read = (file) => readFileSync(new URL(`../${file}`, import.meta.url), 'utf8');
const VERSION = read('VERSION');
const lock = JSON.parse(read('package-lock.json'));

test('VERSION holds one version MAJOR.MINOR.PATCH', () => {
  expect(VERSION).toMatch(/^\d+\.\d+\.\d+\n$/);
});

test.each([
  ['package.json', JSON.parse(read('package.json')).version],
  ['package-lock.json', lock.version],
  ['package-lock.json, the root package', lock.packages[''].version],
])('%s carries the version of VERSION', (_, version) => {
  expect(version).toBe(VERSION.trim());
});

test.each(['CMakeLists.txt', 'windows/CMakeLists.txt'])('%s takes its project version from VERSION', (file) => {
  const text = read(file);
  expect(text).toMatch(/^include\(.*cmake\/version\.cmake\)$/m);
  expect(text.match(/^project\(.*$/gm)).toEqual([expect.stringMatching(/^project\(\w+ VERSION \$\{LUMIFA_VERSION\} /)]);
});
