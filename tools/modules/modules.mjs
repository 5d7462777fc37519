// Reads the module folders (modules/<id>/module.json, checked against modules/module.schema.json)
// and derives from their records what the front end and the host compile in: the registry
// module and the header of known ids.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Ajv2020 } from 'ajv/dist/2020.js';

export const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const MODULES_DIR = path.join(REPO, 'modules');

// The record format is the build's: the schema beside the repository's modules, whichever folder is built.
const SCHEMA_FILE = path.join(MODULES_DIR, 'module.schema.json');
let validateRecord;

/** Raised for a module folder whose record cannot be used; names the folder and the fault. */
export class ModuleError extends Error {
  constructor(where, message, options) {
    super(where ? `${where}: ${message}` : message, options);
    this.name = 'ModuleError';
  }
}

/** The kinds of the modules folder `dir`: the folders of _kinds/ that hold a kind.mjs. */
export function kindNames(dir = MODULES_DIR) {
  const kinds = path.join(dir, '_kinds');
  return readdirSync(kinds).filter((name) => existsSync(kindFile(dir, name))).sort();
}

export const kindFile = (dir, kind) => path.join(dir, '_kinds', kind, 'kind.mjs');

/** The first way `record` breaks module.schema.json, as "<field>" and what is wrong, or null. */
export function schemaFault(record) {
  validateRecord ??= new Ajv2020({ verbose: true }).compile(JSON.parse(readFileSync(SCHEMA_FILE, 'utf8')));
  if (validateRecord(record)) return null;
  const [err] = validateRecord.errors;
  if (err.keyword === 'required') return `"${err.params.missingProperty}" is missing`;
  if (err.keyword === 'additionalProperties') return `unknown member "${err.params.additionalProperty}"`;
  const field = err.instancePath.slice(1).replace(/\/(\d+)/g, '[$1]').replaceAll('/', '.');
  const allowed = err.keyword === 'enum' ? `: ${err.params.allowedValues.join(', ')}` : '';
  const hint = field && err.parentSchema?.description ? ` (${err.parentSchema.description})` : '';
  return `${field ? `"${field}" ` : ''}${err.message}${allowed}${hint}`;
}

function checkRecord(where, kinds, folder, rec) {
  const fault = schemaFault(rec);
  if (fault) throw new ModuleError(`${where}/module.json`, fault);
  if (rec.id !== folder) throw new ModuleError(where, `"id" must be the folder name "${folder}"`);
  if (!kinds.includes(rec.kind)) throw new ModuleError(where, `"kind" must be one of ${kinds.join(', ')} (the folders of _kinds/ with a kind.mjs)`);
}

/**
 * Every module folder of `dir` (names starting with "_" are shared parts, not modules) as
 * { id, dir, record }, in display order (the records' `order`, which must be distinct).
 */
export function readModules(dir = MODULES_DIR) {
  const kinds = kindNames(dir);
  const modules = [];
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    if (!entry.isDirectory() || entry.name.startsWith('_')) continue;
    const folder = path.join(dir, entry.name);
    const where = path.relative(REPO, folder).startsWith('..') ? folder : path.relative(REPO, folder);
    const file = path.join(folder, 'module.json');
    if (!existsSync(file)) throw new ModuleError(where, 'missing module.json');
    let record;
    try {
      record = JSON.parse(readFileSync(file, 'utf8'));
    } catch (err) {
      throw new ModuleError(where, `module.json is not valid JSON (${err.message})`);
    }
    checkRecord(where, kinds, entry.name, record);
    if (!existsSync(path.join(folder, record.thumb))) throw new ModuleError(where, `missing ${record.thumb}`);
    modules.push({ id: entry.name, dir: folder, where, record });
  }
  modules.sort((a, b) => a.record.order - b.record.order);
  for (let i = 1; i < modules.length; i++) {
    if (modules[i].record.order === modules[i - 1].record.order) {
      throw new ModuleError(modules[i].where, `"order" ${modules[i].record.order} is also the order of ${modules[i - 1].id}`);
    }
  }
  return modules;
}

/** The front end's record of a module (AnimMeta): "figure" marks a chart, the thumbnail as a URL. */
export function registryRecord({ id, record }) {
  const { titleEn, description } = record;
  return {
    id,
    title: record.title,
    ...(titleEn !== undefined && { titleEn }),
    tags: record.tags,
    summary: record.summary,
    ...(description !== undefined && { description }),
    version: record.version,
    addedAt: record.addedAt,
    thumb: `animations/${id}/${record.thumb}`,
    ...(record.kind === 'figure' && { kind: 'figure' }),
  };
}

/** The registry module's text: the records in display order. */
export function registrySource(modules) {
  return `export const ANIMATIONS = ${JSON.stringify(modules.map(registryRecord), null, 2)};\n`;
}

/** The host's header of known ids, in display order. */
export function idsHeader(modules) {
  const ids = modules.map((m) => `    ${JSON.stringify(m.id)},`).join('\n');
  return `// Generated from modules/*/module.json by tools/modules/build.mjs.
#pragma once

#include <array>
#include <string_view>

namespace lumifa::commands {

/// The ids of the registered modules, in the catalogue's order.
inline constexpr std::array<std::string_view, ${modules.length}> KNOWN_ANIM_IDS = {
${ids}
};

}  // namespace lumifa::commands
`;
}
