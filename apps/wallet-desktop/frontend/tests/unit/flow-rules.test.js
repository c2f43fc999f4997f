// The pure rules of the phrase, restore, password-change and recipient-check
// flows, table by table.
import assert from 'node:assert/strict';
import test from 'node:test';
import { passwordChangeProblem } from '../../src/change-password.js';
import { checkedRecoveryPhrase, MALFORMED_PHRASE_TEXT } from '../../src/recovery-phrase-dialogs.js';
import { normalisedPhrase } from '../../src/restore-wallet.js';
import { recordNameOf, verifiedRecordText } from '../../src/send-view.js';

const WORDS = Array.from({ length: 24 }, (_, index) => `word${index}`);

test('a phrase answer counts as one when it has exactly 24 words', () => {
  const accepted = [WORDS.join(' '), `  ${WORDS.join('\n')}\t`, WORDS.join('   ')];
  for (const answer of accepted) assert.equal(checkedRecoveryPhrase(answer), answer, JSON.stringify(answer));
  const refused = [
    WORDS.slice(0, 23).join(' '),
    [...WORDS, 'extra'].join(' '),
    '',
    '   ',
    null,
    undefined,
    24,
    WORDS,
    { phrase: WORDS.join(' ') },
  ];
  for (const answer of refused) {
    assert.throws(() => checkedRecoveryPhrase(answer), { message: MALFORMED_PHRASE_TEXT }, JSON.stringify(answer));
  }
});

test('a typed phrase is trimmed and its runs of blanks become one blank; letters stay', () => {
  const cases = [
    ['legal winner', 'legal winner'],
    ['  Legal \t WINNER\n', 'Legal WINNER'],
    ['legal\r\n\r\nwinner\u00a0thank', 'legal winner thank'],
    ['\n\n', ''],
    ['ёлка  ёж', 'ёлка ёж'],
  ];
  for (const [typed, expected] of cases) assert.equal(normalisedPhrase(typed), expected, JSON.stringify(typed));
});

test('password change: the first problem in the order current, new, confirmation, sameness', () => {
  const long = 'ж'.repeat(513);
  const cases = [
    ['', 'a new long password', 'a new long password', 'Введите пароль кошелька.'],
    [long, 'short', 'other', 'Пароль не должен превышать 1024 байта в UTF-8.'],
    ['x', 'short', 'other', 'Задайте пароль длиной не менее 12 байт в UTF-8.'],
    ['x', long, long, 'Пароль не должен превышать 1024 байта в UTF-8.'],
    ['x', 'a new long password', 'a new long passworD', 'Новые пароли не совпадают.'],
    ['same long password', 'same long password', 'same long passwor', 'Новые пароли не совпадают.'],
    ['same long password', 'same long password', 'same long password', 'Новый пароль должен отличаться от текущего.'],
    ['Same long password', 'same long password', 'same long password', null],
    ['x', 'жжжжжж', 'жжжжжж', null],
  ];
  for (const [current, next, confirmation, expected] of cases) {
    assert.equal(passwordChangeProblem(current, next, confirmation), expected, JSON.stringify([current, next]));
  }
});

test('the chosen record is named by the last part of its path', () => {
  const cases = [
    ['/home/tester/alice.tslr', 'alice.tslr'],
    ['C:\\Users\\tester\\bob.tslr', 'bob.tslr'],
    ['C:\\Users/tester\\mixed.tslr', 'mixed.tslr'],
    ['/home/tester/records/', 'Запись выбрана'],
    ['C:\\records\\', 'Запись выбрана'],
  ];
  for (const [chosen, expected] of cases) assert.equal(recordNameOf(chosen), expected, chosen);
});

test('a verification answer without a whole sequence and whole-second expiry is no verification', () => {
  const refused = [
    null,
    'ok',
    {},
    { sequence: 1, expiresAtUnixSeconds: '2' },
    { sequence: -1, expiresAtUnixSeconds: 2 },
    { sequence: -1n, expiresAtUnixSeconds: 2 },
    { sequence: '1', expiresAtUnixSeconds: 2 },
    { sequence: 1.5, expiresAtUnixSeconds: 2 },
    { sequence: 1, expiresAtUnixSeconds: Number.MAX_SAFE_INTEGER + 1 },
  ];
  for (const answer of refused) assert.equal(verifiedRecordText(answer), null, String(answer?.sequence));
});

// A record native code verified is shown as verified whatever its 64-bit
// sequence; the figure is shown only with its exact digits (a BigInt from
// the bridge above 2^53 - 1), never rounded.
test('a verified record shows its sequence exactly, and a rounded one not at all', () => {
  const cases = [
    [0, '0'],
    [1740819600, '1740819600'],
    [Number.MAX_SAFE_INTEGER, '9007199254740991'],
    [9007199254740993n, '9007199254740993'],
    [18446744073709551615n, '18446744073709551615'],
    // An engine that could not keep the digits: verified, no figure.
    [2 ** 64, '—'],
    [Number.MAX_SAFE_INTEGER + 1, '—'],
  ];
  for (const [sequence, shown] of cases) {
    const text = verifiedRecordText({ sequence, expiresAtUnixSeconds: 1743411600, networkProfileVersion: 3 });
    assert.match(text ?? '', /^Подпись и адресная привязка верны · запись (\S+) · действует до .+\. Проверено локально; сетевой поиск и проверка отзыва не выполнялись\.$/, String(sequence));
    assert.equal(text.split(' · ')[1], `запись ${shown}`);
  }
});
