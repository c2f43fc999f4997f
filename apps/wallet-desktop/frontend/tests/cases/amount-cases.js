// Group separator of the Russian number format, read from the engine's own
// locale data, so the cases hold whatever that data says.
export function russianGroupSeparator() {
  return new Intl.NumberFormat('ru-RU').formatToParts(1234567).find((part) => part.type === 'group').value;
}

// [description, value, expected with "␣" standing for the group separator]
export const AMOUNT_CASES = [
  ['zero units', '0', '0 TSL'],
  ['exactly one coin', '1000000000000', '1 TSL'],
  ['one and a half coins', '1500000000000', '1,5 TSL'],
  ['123 units', '123', '0,000000000123 TSL'],
  ['leading zeros', '000123', '0,000000000123 TSL'],
  ['one unit over a coin', '1000000000001', '1,000000000001 TSL'],
  ['one unit under a coin', '999999999999', '0,999999999999 TSL'],
  ['trailing fraction zeros stripped', '2050000000000', '2,05 TSL'],
  ['1,234,567 whole coins', '1234567000000000000', '1␣234␣567 TSL'],
  ['beyond the safe integers', '9007199254740993000000000000', '9␣007␣199␣254␣740␣993 TSL'],
  [
    '2^128 - 1 units',
    '340282366920938463463374607431768211455',
    '340␣282␣366␣920␣938␣463␣463␣374␣607,431768211455 TSL',
  ],
];

// [description, value] that are not decimal texts and give "—"
export const NOT_AN_AMOUNT = [
  ['null', null],
  ['absent', undefined],
  ['a number', 1500000000000],
  ['zero as a number', 0],
  ['an empty text', ''],
  ['a negative text', '-1'],
  ['a decimal point', '1.5'],
  ['a leading blank', ' 1'],
  ['a trailing line break', '1\n'],
  ['an exponent', '1e3'],
  ['a plus sign', '+1'],
  ['hexadecimal', '0x10'],
  ['non-ASCII digits', '١٢٣'],
  ['full-width digits', '１２３'],
  ['an object', {}],
  ['an array of digits', ['1']],
];
