// The page's modules import one another in one direction only: a static scan
// of the import and re-export statements under src/ finds no cycle.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';

const SOURCE_FOLDER = fileURLToPath(new URL('../../src/', import.meta.url));
// `import … from './x.js'`, `import './x.js'`, `export … from './x.js'` and
// `import('./x.js')`, over line breaks; only relative specifiers are modules
// of the page.
const SPECIFIER = /(?:\bimport\s*(?:[\w*${}\s,]+?\s*from\s*)?|\bexport\s*[\w*${}\s,]+?\s*from\s*|\bimport\s*\(\s*)(['"])(\.{1,2}\/[^'"]+)\1/g;

export function importsOf(text) {
  const withoutComments = text.replace(/\/\*[\s\S]*?\*\//g, '').replace(/(^|[^:])\/\/.*$/gm, '$1');
  return Array.from(withoutComments.matchAll(SPECIFIER), (match) => match[2]);
}

// Module name → the page modules it imports (style sheets and other files
// are not modules and cannot close a cycle).
function importGraph(folder) {
  const graph = new Map();
  for (const name of fs.readdirSync(folder).filter((entry) => entry.endsWith('.js')).sort()) {
    const targets = importsOf(fs.readFileSync(path.join(folder, name), 'utf8'))
      .filter((specifier) => specifier.endsWith('.js'))
      .map((specifier) => path.relative(folder, path.resolve(folder, specifier)));
    graph.set(name, targets);
  }
  return graph;
}

// The cycles a depth-first walk closes, each as the list of its modules with
// the first repeated at the end: none exactly when the graph has no cycle.
export function importCycles(graph) {
  const cycles = [];
  const state = new Map();
  const trail = [];
  const visit = (name) => {
    state.set(name, 'open');
    trail.push(name);
    for (const target of graph.get(name) ?? []) {
      if (state.get(target) === 'open') cycles.push([...trail.slice(trail.indexOf(target)), target]);
      else if (!state.has(target)) visit(target);
    }
    trail.pop();
    state.set(name, 'done');
  };
  for (const name of graph.keys()) if (!state.has(name)) visit(name);
  return cycles;
}

test('the scan reads every form of import and finds a cycle of any length', () => {
  const text = `// import { x } from './commented.js';
import { a, b } from './a.js';
import './side-effect.js';
import * as all from "../up.js";
import {
  c,
} from './multi-line.js';
export { d } from './re-export.js';
export * from './everything.js';
const later = import('./dynamic.js');
import { e } from 'outside-package';
/* import { f } from './block-comment.js'; */`;
  assert.deepEqual(importsOf(text), [
    './a.js',
    './side-effect.js',
    '../up.js',
    './multi-line.js',
    './re-export.js',
    './everything.js',
    './dynamic.js',
  ]);
  const graph = new Map([
    ['main.js', ['a.js', 'leaf.js']],
    ['a.js', ['b.js']],
    ['b.js', ['c.js', 'leaf.js']],
    ['c.js', ['a.js']],
    ['self.js', ['self.js']],
    ['leaf.js', []],
  ]);
  assert.deepEqual(importCycles(graph), [
    ['a.js', 'b.js', 'c.js', 'a.js'],
    ['self.js', 'self.js'],
  ]);
  assert.deepEqual(importCycles(new Map([['x.js', ['y.js']], ['y.js', []]])), []);
});

test('no module of the page imports itself through others', () => {
  const graph = importGraph(SOURCE_FOLDER);
  assert.ok(graph.has('main.js') && graph.get('main.js').length > 10, 'the scan found the entry module and its imports');
  assert.deepEqual(importCycles(graph), []);
});
