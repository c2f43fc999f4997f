import assert from 'node:assert/strict';
import test from 'node:test';
import { describeRejection, describeUncaughtError } from '../../src/runtime-diagnostic.js';
import { REJECTION_CASES, UNCAUGHT_ERROR_CASES } from '../cases/diagnostic-cases.js';

const evaluate = (source) => new Function(`return ${source};`)();

for (const [description, source, detail] of UNCAUGHT_ERROR_CASES) {
  test(`uncaught error: ${description}`, () => {
    assert.deepEqual(describeUncaughtError(evaluate(source)), { title: 'Ошибка загрузки интерфейса', detail });
  });
}

for (const [description, source, title, detail] of REJECTION_CASES) {
  test(`rejection: ${description}`, () => {
    assert.deepEqual(describeRejection(evaluate(source)), { title, detail });
  });
}

test('rejection: a name and stack behind throwing getters count as absent', () => {
  const reason = {
    get name() {
      throw new Error('no name');
    },
    get stack() {
      throw new Error('no stack');
    },
  };
  assert.deepEqual(describeRejection(reason), {
    title: 'Ошибка фоновой операции (object)',
    detail: 'WebView2 не передал место ошибки.',
  });
});

test('rejection: a real error shows its own stack lines', () => {
  const error = new TypeError('boom');
  const { title, detail } = describeRejection(error);
  assert.equal(title, 'Ошибка фоновой операции (TypeError)');
  const expected = error.stack.split('\n').slice(1, 5).map((line) => line.trim()).join(' | ');
  assert.equal(detail, expected);
  assert.ok(detail.startsWith('at '));
});
