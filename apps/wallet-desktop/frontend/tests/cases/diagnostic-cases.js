// Sources of error events and rejection reasons and the banner they give.
export const UNCAUGHT_ERROR_CASES = [
  [
    'file, line and column of the event',
    "({ filename: 'tessal://localhost/assets/index-abc.js', lineno: 3, colno: 17 })",
    'tessal://localhost/assets/index-abc.js:3:17',
  ],
  ['no file name and no position', '({})', 'неизвестный файл:0:0'],
  ['an empty file name', "({ filename: '', lineno: 9, colno: 2 })", 'неизвестный файл:9:2'],
  ['position without a file', '({ lineno: 12 })', 'неизвестный файл:12:0'],
];

const MISSING = 'WebView2 не передал место ошибки.';
const LONG_NAME = 'N'.repeat(64) + 'x'.repeat(36);

export const REJECTION_CASES = [
  ['a plain text reason', "'сбой'", 'Ошибка фоновой операции (string)', MISSING],
  ['no reason', 'undefined', 'Ошибка фоновой операции (undefined)', MISSING],
  ['a null reason', 'null', 'Ошибка фоновой операции (object)', MISSING],
  ['a number', '7', 'Ошибка фоновой операции (number)', MISSING],
  ['an object without name or stack', '({ code: 1 })', 'Ошибка фоновой операции (object)', MISSING],
  ['a name that is not a text', '({ name: 5 })', 'Ошибка фоновой операции (object)', MISSING],
  [
    'an error with a stack: lines two to five, trimmed',
    "({ name: 'TypeError', stack: 'TypeError: x\\n    at a (f.js:1:2)\\n\\tat b (f.js:3:4)  \\n at c (f.js:5:6)\\n at d (f.js:7:8)\\n at e (f.js:9:9)\\n at f (f.js:10:1)' })",
    'Ошибка фоновой операции (TypeError)',
    'at a (f.js:1:2) | at b (f.js:3:4) | at c (f.js:5:6) | at d (f.js:7:8)',
  ],
  [
    'a stack of one line',
    "({ name: 'RangeError', stack: 'RangeError: only this line' })",
    'Ошибка фоновой операции (RangeError)',
    MISSING,
  ],
  ['a stack that is not a text', "({ name: 'Error', stack: 12 })", 'Ошибка фоновой операции (Error)', MISSING],
  [
    'a 100-character name is cut to 64',
    `({ name: '${LONG_NAME}' })`,
    `Ошибка фоновой операции (${'N'.repeat(64)})`,
    MISSING,
  ],
];
