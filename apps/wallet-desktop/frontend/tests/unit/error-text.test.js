import assert from 'node:assert/strict';
import test from 'node:test';
import { errorText } from '../../src/error-text.js';
import { ERROR_TEXT_CASES, FALLBACK } from '../cases/error-text-cases.js';

for (const [description, source, expected] of ERROR_TEXT_CASES) {
  test(`errorText: ${description}`, () => {
    const failure = new Function(`return ${source};`)();
    assert.equal(errorText(failure, FALLBACK), expected);
  });
}
