import assert from 'node:assert/strict';
import test from 'node:test';
import { fileNameOf } from '../../src/file-name.js';
import { FILE_NAME_CASES } from '../cases/file-name-cases.js';

for (const [path, expected] of FILE_NAME_CASES) {
  test(`fileNameOf(${JSON.stringify(path) ?? 'undefined'})`, () => {
    assert.equal(fileNameOf(path), expected);
  });
}
