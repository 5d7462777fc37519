// Names a test-results folder of this run's own; worker processes inherit the run's id.
import { join } from 'node:path';
import { REPO } from './serve.mjs';

export function runOutputDir(suite) {
  process.env.LUMIFA_RUN_ID ??= `${new Date().toISOString().replace(/[:.]/g, '-')}-${process.pid}`;
  return join(REPO, 'test-results', suite, process.env.LUMIFA_RUN_ID);
}
