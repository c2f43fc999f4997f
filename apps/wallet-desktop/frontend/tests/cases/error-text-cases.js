// Failures as the test page can build them: [description, make failure source, expected]
// The source is evaluated where the test runs (node or the page) so that
// errors are real errors of that realm.
export const FALLBACK = 'Не удалось открыть кошелёк.';

export const ERROR_TEXT_CASES = [
  ['a text is shown unchanged', "'Неверный пароль или повреждённый файл.'", 'Неверный пароль или повреждённый файл.'],
  ['an empty text is still a text', "''", ''],
  ['an error with a message', "new Error('disk full')", 'disk full'],
  ['an error with an empty message', "new Error('')", FALLBACK],
  ['an object with a message', "({ message: 'отказано' })", 'отказано'],
  ['an object with a non-text message', '({ message: 5 })', FALLBACK],
  ['an object without a message', '({})', FALLBACK],
  ['a message getter that throws', "({ get message() { throw new Error('no'); } })", FALLBACK],
  ['null', 'null', FALLBACK],
  ['undefined', 'undefined', FALLBACK],
  ['a number', '42', FALLBACK],
];
