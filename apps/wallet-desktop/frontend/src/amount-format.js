// Amounts arrive as decimal text of atomic units (up to 128 bits) and are
// shown in whole coins without any floating point.
import { ATOMIC_FRACTION_DIGITS, ATOMIC_UNITS_PER_COIN } from './page-constants.js';

const RUSSIAN_NUMBERS = new Intl.NumberFormat('ru-RU');
const ASCII_DIGITS = /^[0-9]+$/;

export function formatAtomicAmount(value) {
  if (typeof value !== 'string' || !ASCII_DIGITS.test(value)) return '—';
  const units = BigInt(value);
  const whole = units / ATOMIC_UNITS_PER_COIN;
  const fraction = (units % ATOMIC_UNITS_PER_COIN)
    .toString()
    .padStart(ATOMIC_FRACTION_DIGITS, '0')
    .replace(/0+$/, '');
  const fractionText = fraction === '' ? '' : `,${fraction}`;
  return `${RUSSIAN_NUMBERS.format(whole)}${fractionText} TSL`;
}

// Counts and heights: the Russian number format for a safe integer, else null.
export function formatSafeInteger(value) {
  return Number.isSafeInteger(value) ? RUSSIAN_NUMBERS.format(value) : null;
}
