// [description, password, isNew, expected problem or null]
const TOO_LONG = 'Пароль не должен превышать 1024 байта в UTF-8.';
const TOO_SHORT = 'Задайте пароль длиной не менее 12 байт в UTF-8.';
const MISSING = 'Введите пароль кошелька.';

export const PASSWORD_CASES = [
  ['1024 ASCII bytes', 'a'.repeat(1024), false, null],
  ['1025 ASCII bytes', 'a'.repeat(1025), false, TOO_LONG],
  ['1025 bytes as a new password: the length limit comes first', 'a'.repeat(1025), true, TOO_LONG],
  ['512 Cyrillic letters are 1024 bytes', 'я'.repeat(512), false, null],
  ['513 Cyrillic letters are 1026 bytes', 'я'.repeat(513), false, TOO_LONG],
  ['600 Cyrillic letters are 1200 bytes though the field takes 1024 characters', 'ж'.repeat(600), true, TOO_LONG],
  ['256 four-byte emoji are 1024 bytes', '😀'.repeat(256), false, null],
  ['257 four-byte emoji are 1028 bytes', '😀'.repeat(257), false, TOO_LONG],
  ['11 ASCII bytes as a new password', 'a'.repeat(11), true, TOO_SHORT],
  ['12 ASCII bytes as a new password', 'a'.repeat(12), true, null],
  ['six Cyrillic letters are 12 bytes', 'пароль', true, null],
  ['five Cyrillic letters and one ASCII letter are 11 bytes', 'паролx', true, TOO_SHORT],
  ['four three-byte signs are 12 bytes', '€€€€', true, null],
  ['blanks count and are not trimmed', ' '.repeat(12), true, null],
  ['an empty current password', '', false, MISSING],
  ['an empty new password meets the 12-byte rule', '', true, TOO_SHORT],
  ['a one-byte current password', 'x', false, null],
  ['a short current password is not held to the new-password rule', 'abc', false, null],
];

// [text, UTF-8 byte count]
export const UTF8_LENGTH_CASES = [
  ['', 0],
  ['abc', 3],
  ['я', 2],
  ['€', 3],
  ['😀', 4],
  ['\ud800', 3],
  ['Tessal кошелёк', 21],
];
