import assert from 'node:assert/strict';
import test from 'node:test';
import { passwordProblem, utf8Length } from '../../src/password-rules.js';
import { PASSWORD_CASES, UTF8_LENGTH_CASES } from '../cases/password-cases.js';

for (const [description, password, isNew, expected] of PASSWORD_CASES) {
  test(`passwordProblem: ${description}`, () => {
    assert.equal(passwordProblem(password, isNew), expected);
  });
}

test('utf8Length counts UTF-8 bytes', () => {
  for (const [text, expected] of UTF8_LENGTH_CASES) assert.equal(utf8Length(text), expected, JSON.stringify(text));
});

test('utf8Length zeroes the encoded copy before dropping it', () => {
  const buffers = [];
  const original = TextEncoder.prototype.encode;
  // The module keeps one encoder; watch what its encode hands back.
  TextEncoder.prototype.encode = function encode(text) {
    const bytes = original.call(this, text);
    buffers.push(bytes);
    return bytes;
  };
  try {
    assert.equal(utf8Length('секрет-пароль'), 25);
  } finally {
    TextEncoder.prototype.encode = original;
  }
  assert.equal(buffers.length, 1);
  assert.ok(buffers[0].every((byte) => byte === 0));
});
