import assert from 'node:assert/strict';
import test from 'node:test';
import { formatAtomicAmount, formatSafeInteger } from '../../src/amount-format.js';
import { AMOUNT_CASES, NOT_AN_AMOUNT, russianGroupSeparator } from '../cases/amount-cases.js';

const separator = russianGroupSeparator();

for (const [description, value, expected] of AMOUNT_CASES) {
  test(`formatAtomicAmount: ${description}`, () => {
    assert.equal(formatAtomicAmount(value), expected.replaceAll('␣', separator));
  });
}

test('formatAtomicAmount gives "—" for anything but ASCII digits', () => {
  for (const [description, value] of NOT_AN_AMOUNT) assert.equal(formatAtomicAmount(value), '—', description);
  assert.equal(formatAtomicAmount(10n), '—', 'a big integer');
});

test('the Russian group separator is a no-break space here', () => {
  assert.equal(separator, '\u00a0');
});

test('formatSafeInteger formats safe integers only', () => {
  assert.equal(formatSafeInteger(1234), `1${separator}234`);
  assert.equal(formatSafeInteger(0), '0');
  assert.equal(formatSafeInteger(Number.MAX_SAFE_INTEGER), `9${separator}007${separator}199${separator}254${separator}740${separator}991`);
  for (const value of [Number.MAX_SAFE_INTEGER + 1, 1.5, '12', null, undefined, Number.NaN]) {
    assert.equal(formatSafeInteger(value), null, String(value));
  }
});
