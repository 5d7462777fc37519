// Lint rules for the front end (web/), the generators and benchmarks (tools/), the module folders'
// scripts and tests, and the browser and real-host suites. CI runs it on changed files only
// (scripts/lint-changed); `npx eslint <files>` runs it by hand.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

// --- The front end's layers: app → features → shared ---------------------------------------------
// The app (web/src/app and the entry file) assembles the features and may use anything. A feature
// is one folder of web/src/pages: it uses its own files and shared code, never another feature or
// the app. Shared code is used by several features and uses only shared code. A new top-level
// folder of web/src must be placed in a layer here before it lints.
const SRC = 'web/src';
const APP = ['app'];
const FEATURES_DIR = 'pages';
const SHARED = ['components', 'host', 'ink', 'lib', 'registry', 'stores', 'styles', 'theme'];

// Folders are named from the repository's root, where this file lives, whatever the working folder.
const root = path.dirname(fileURLToPath(import.meta.url));

function subfolders(dir) {
  return fs
    .readdirSync(path.join(root, dir), { withFileTypes: true })
    .filter((entry) => entry.isDirectory())
    .map((entry) => path.posix.join(dir, entry.name));
}

function allFolders(dir) {
  return [dir, ...subfolders(dir).flatMap(allFolders)];
}

const features = subfolders(path.posix.join(SRC, FEATURES_DIR));
const placed = new Set([...APP, FEATURES_DIR, ...SHARED]);
for (const dir of subfolders(SRC)) {
  const name = path.posix.basename(dir);
  if (!placed.has(name)) throw new Error(`eslint.config.js: ${dir} is in no front-end layer; add it to APP or SHARED`);
}

/** The folders whose code the code in `dir` must not import, with the reason shown. */
function forbiddenFor(dir) {
  const top = path.posix.relative(SRC, dir).split('/')[0];
  const app = APP.map((name) => path.posix.join(SRC, name));
  if (APP.includes(top)) return [];
  if (top === FEATURES_DIR) {
    const own = features.find((feature) => dir === feature || dir.startsWith(`${feature}/`));
    return [
      ...app.map((to) => ({ to, why: 'a feature does not use the app that assembles it' })),
      ...features
        .filter((feature) => feature !== own)
        .map((to) => ({ to, why: 'features do not use each other: move what both need into shared code' })),
    ];
  }
  return [...app, path.posix.join(SRC, FEATURES_DIR)].map((to) => ({
    to,
    why: 'shared code uses only shared code',
  }));
}

// Relative imports name their target by a path from the importing folder, so each folder gets the
// paths to its forbidden folders as import patterns: the shortest one, and the one through web/src.
const layerRules = allFolders(SRC)
  .filter((dir) => dir !== SRC)
  .map((dir) => {
    const patterns = forbiddenFor(dir).map(({ to, why }) => {
      const paths = new Set([
        path.posix.relative(dir, to),
        path.posix.join(path.posix.relative(dir, SRC), path.posix.relative(SRC, to)),
      ]);
      return { group: [...paths].flatMap((p) => [p, `${p}/**`]), message: `${to} is out of bounds here: ${why}.` };
    });
    return {
      files: [`${dir}/*.{ts,tsx}`],
      rules: { 'no-restricted-imports': patterns.length ? ['error', { patterns }] : 'off' },
    };
  });

const TESTS = ['**/*.spec.ts', '**/*.test.{ts,tsx,mjs}', 'tests/**', 'modules/**/*.ts'];

export default tseslint.config(
  {
    ignores: ['**/node_modules/**', 'build*/**', 'web/dist/**', 'test-results/**', 'playwright-report/**'],
  },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    rules: {
      // One unused-name rule for JavaScript and TypeScript alike. Unused arguments name what a
      // callback receives; a leading underscore marks a name kept on purpose.
      'no-unused-vars': 'off',
      '@typescript-eslint/no-unused-vars': ['error', { args: 'none', varsIgnorePattern: '^_', caughtErrors: 'none' }],
      // `catch {}` says "nothing to do" plainly enough.
      'no-empty': ['error', { allowEmptyCatch: true }],
      // Texts may hold the ideographic space and other wide spaces on purpose.
      'no-irregular-whitespace': ['error', { skipStrings: true, skipTemplates: true, skipRegExps: true }],
      // Flags the first value of a variable that a try block then assigns, a pattern used on purpose.
      'no-useless-assignment': 'off',
    },
  },
  // The catalogue: React in the page.
  {
    files: [`${SRC}/**/*.{ts,tsx}`],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      // Advice, not a fault: some effects read state as it is at that moment on purpose.
      'react-hooks/exhaustive-deps': 'warn',
    },
  },
  ...layerRules,
  // Node: the build, generators, benchmarks and test suites (whose page callbacks run in the browser).
  {
    files: ['**/*.mjs', 'web/vite.config.ts', 'tests/**/*.ts', 'modules/**/*.ts', 'tools/**/*.ts'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  // Tests reach into pages whose internals have no types, and Playwright fixtures that need no
  // other fixture take an empty pattern.
  {
    files: TESTS,
    rules: {
      '@typescript-eslint/no-explicit-any': 'off',
      'no-empty-pattern': ['error', { allowObjectPatternsAsParameters: true }],
    },
  },
  // The benchmarks' page callbacks use the globals of the module document they run in.
  {
    files: ['tools/bench/**'],
    rules: { 'no-undef': 'off' },
  },
  // Scripts of the module documents: classic scripts that the build joins into one document, so
  // their top-level names are used, and defined, by the other scripts of that document.
  {
    files: ['modules/**/*.js', 'tests/browser/modules/fixtures/**/*.js'],
    languageOptions: { sourceType: 'script', globals: globals.browser },
    rules: {
      'no-undef': 'off',
      '@typescript-eslint/no-unused-vars': ['error', { vars: 'local', args: 'none', caughtErrors: 'none' }],
    },
  },
  // Scripts that are one function expression, which the host evaluates (and calls, for the one
  // that takes the token) or the build puts into each module document with its arguments.
  {
    files: ['src/shell/**/*.js', 'modules/_runtime/frame-link.js'],
    languageOptions: { sourceType: 'script', globals: globals.browser },
    rules: { '@typescript-eslint/no-unused-expressions': 'off' },
  },
);
