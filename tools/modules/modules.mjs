// Reads the module folders (modules/<id>/module.json) and derives from their records what the
// front end and the host compile in: the registry module and the header of known ids.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const MODULES_DIR = path.join(REPO, 'modules');

/** How each kind makes its document: a hand-written one, or generated from the folder's sources. */
export const KINDS = ['diagram', 'figure', 'map', '3d'];
const ID_PATTERN = /^[a-z0-9]+(-[a-z0-9]+)*$/;
const DATE_PATTERN = /^\d{4}-\d{2}-\d{2}$/;
const THUMB_PATTERN = /^thumb\.(png|svg)$/;

/** Raised for a module folder whose record cannot be used; names the folder and the fault. */
export class ModuleError extends Error {
  constructor(where, message) {
    super(`${where}: ${message}`);
    this.name = 'ModuleError';
  }
}

const isText = (v) => typeof v === 'string' && v.trim() !== '';

function checkRecord(where, folder, rec) {
  if (rec === null || typeof rec !== 'object' || Array.isArray(rec)) throw new ModuleError(where, 'module.json must hold an object');
  if (rec.id !== folder) throw new ModuleError(where, `"id" must be the folder name "${folder}"`);
  if (!ID_PATTERN.test(folder)) throw new ModuleError(where, 'the folder name must be lower-case words joined by hyphens');
  if (!Number.isInteger(rec.order) || rec.order < 0) throw new ModuleError(where, '"order" must be an integer ≥ 0');
  if (!KINDS.includes(rec.kind)) throw new ModuleError(where, `"kind" must be one of ${KINDS.join(', ')}`);
  for (const key of ['title', 'summary', 'version']) {
    if (!isText(rec[key])) throw new ModuleError(where, `"${key}" must be a non-empty string`);
  }
  for (const key of ['titleEn', 'description']) {
    if (rec[key] !== undefined && !isText(rec[key])) throw new ModuleError(where, `"${key}" must be a non-empty string when given`);
  }
  if (!Array.isArray(rec.tags) || rec.tags.length < 2 || rec.tags.length > 3 || !rec.tags.every(isText)) {
    throw new ModuleError(where, '"tags" must hold two or three non-empty strings');
  }
  if (typeof rec.addedAt !== 'string' || !DATE_PATTERN.test(rec.addedAt)) throw new ModuleError(where, '"addedAt" must be a date YYYY-MM-DD');
  if (typeof rec.thumb !== 'string' || !THUMB_PATTERN.test(rec.thumb)) throw new ModuleError(where, '"thumb" must be thumb.png or thumb.svg');
  const known = ['id', 'order', 'kind', 'title', 'titleEn', 'tags', 'summary', 'description', 'version', 'addedAt', 'thumb'];
  for (const key of Object.keys(rec)) if (!known.includes(key)) throw new ModuleError(where, `unknown member "${key}"`);
}

/**
 * Every module folder of `dir` (names starting with "_" are shared parts, not modules) as
 * { id, dir, record }, in display order (the records' `order`, which must be distinct).
 */
export function readModules(dir = MODULES_DIR) {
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
    checkRecord(where, entry.name, record);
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
