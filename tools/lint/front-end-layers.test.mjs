// The front end's layer rule in eslint.config.js: app → features → shared, features apart.
import { fileURLToPath } from 'node:url';
import { ESLint } from 'eslint';
import { beforeAll, describe, expect, it } from 'vitest';

const root = fileURLToPath(new URL('../..', import.meta.url));
const eslint = new ESLint({ cwd: root });

/** The layer findings for one import line in a (possibly new) file at `file`. */
async function layerFindings(file, line) {
  const [result] = await eslint.lintText(`${line}\n`, { filePath: `${root}/${file}` });
  return result.messages.filter((m) => m.ruleId === 'no-restricted-imports' || m.fatal);
}

describe('front-end layers', () => {
  // The first call loads the config and its plugins, which takes seconds on a busy machine.
  beforeAll(() => eslint.lintText('', { filePath: `${root}/web/src/app/probe.ts` }), 60_000);

  const cases = [
    // [importing file, import line, refused]
    ['web/src/app/probe.tsx', "import { ViewerPage } from '../pages/viewer/viewer-page';", false],
    ['web/src/app/probe.tsx', "import { cn } from '../lib/cn';", false],
    ['web/src/pages/catalog/probe.ts', "import { CatalogToolbar } from './catalog-toolbar';", false],
    ['web/src/pages/catalog/probe.ts', "import { findAnim } from '../../registry/lookup';", false],
    ['web/src/pages/catalog/probe.ts', "import { AppShell } from '../../app/app-shell';", true],
    ['web/src/pages/lessons/probe.ts', "import { CatalogPage } from '../catalog/catalog-page';", true],
    ['web/src/pages/lessons/probe.ts', "import { CatalogPage } from '../../pages/catalog/catalog-page';", true],
    ['web/src/pages/viewer/probe.ts', "export { PresenterWithInk } from '../present/presenting-ink';", true],
    ['web/src/stores/probe.ts', "import { lessonsGet } from '../host/commands';", false],
    ['web/src/stores/probe.ts', "import type { Lesson } from '../pages/lessons/lesson-editor';", true],
    ['web/src/components/ui/probe.tsx', "import { cn } from '../../lib/cn';", false],
    ['web/src/components/ui/probe.tsx', "import { App } from '../../app/app';", true],
    ['web/src/host/testing/probe.ts', "import { SettingsPage } from '../../pages/settings/settings-page';", true],
  ];
  it.each(cases)('%s: %s (refused: %s)', async (file, line, refused) => {
    const findings = await layerFindings(file, line);
    expect(findings.length > 0, findings.map((m) => m.message).join('\n')).toBe(refused);
  });

  it('says which folder is out of bounds and why', async () => {
    const [finding] = await layerFindings('web/src/lib/probe.ts', "import { CatalogPage } from '../pages/catalog/catalog-page';");
    expect(finding.message).toContain('web/src/pages is out of bounds here: shared code uses only shared code');
  });
});
