// The node status panel on the fake bridge: polling, no overlapping requests,
// the decision order and the failure state.
import assert from 'node:assert/strict';
import test from 'node:test';
import { BROWSER_TEST, openPage } from './harness.js';
import { countCalls, nodeDisplay, putCardsAside, refreshNode, russianNumber, startupDone } from './session-steps.js';
import { deferred, walletTable } from './wallet-fixtures.js';

const HASH = `${'a'.repeat(12)}${'0'.repeat(40)}${'b'.repeat(12)}`;
const UNREACHABLE_TAIL = ' Запустите Tessal Explorer API на этом компьютере, затем повторите проверку.';
const NOT_READY_TAIL = ' Кошелёк не синхронизирован; получение и отправка TSL недоступны.';

function status(fields) {
  return {
    apiReachable: true,
    chainInitialized: true,
    networkMatches: true,
    height: '7',
    tipHash: HASH,
    message: 'Сообщение узла.',
    ...fields,
  };
}

// [case, answer (or a failure to throw), chip, detail, tip shown]
const CASES = [
  ['job torn down', status({ apiReachable: false, chainInitialized: false, networkMatches: null, height: null, tipHash: null, message: 'Не удалось проверить локальный обозреватель Tessal.' }), 'локальный узел не подключён', `Не удалось проверить локальный обозреватель Tessal.${UNREACHABLE_TAIL}`, null],
  ['reachable, other network and no chain together: other network', status({ networkMatches: false, chainInitialized: false }), 'обнаружена другая сеть', 'Сообщение узла. Баланс и данные этой сети не используются.', null],
  ['unreachable wins over everything', status({ apiReachable: false, networkMatches: false }), 'локальный узел не подключён', `Сообщение узла.${UNREACHABLE_TAIL}`, null],
  ['no chain', status({ chainInitialized: false }), 'цепочка не готова', `Сообщение узла.${NOT_READY_TAIL}`, null],
  ['network not determined still reaches the last row', status({ networkMatches: null, height: '8' }), 'Tessal · блок 8', 'Локальный обозреватель Tessal подключён, высота цепочки 8. Это только статус заголовков: сканер кошелька и отправка транзакций ещё не подключены.', 'aaaaaaaaaaaa…bbbbbbbbbbbb'],
  ['a 65-digit hash leaves the tip line hidden', status({ tipHash: `${HASH}0` }), 'Tessal · блок 7', 'Локальный обозреватель Tessal подключён, высота цепочки 7. Это только статус заголовков: сканер кошелька и отправка транзакций ещё не подключены.', null],
  ['an answer without a boolean apiReachable', status({ apiReachable: 'true' }), 'статус узла недоступен', 'Не удалось проверить локальный узел: Получен неполный статус локального обозревателя.', 'keep'],
  ['null as the answer', null, 'статус узла недоступен', 'Не удалось проверить локальный узел: Получен неполный статус локального обозревателя.', 'keep'],
  ['a failure text', { fail: 'мост недоступен' }, 'статус узла недоступен', 'Не удалось проверить локальный узел: мост недоступен', 'keep'],
  ['a failure without text', { fail: {} }, 'статус узла недоступен', 'Не удалось проверить локальный узел: повторите попытку', 'keep'],
];

test('the decision order and the failure state, case by case', BROWSER_TEST, async (t) => {
  let answer = status({});
  const { table } = walletTable({
    local_node_status: () => {
      if (answer !== null && typeof answer === 'object' && 'fail' in answer) throw answer.fail;
      return answer;
    },
  });
  const session = await openPage(t, { bridge: table });
  await startupDone(session);
  await putCardsAside(session);
  await session.waitUntil(() => !document.getElementById('refresh-node-status').disabled);
  for (const [name, value, chip, detail, tip] of CASES) {
    // Every case starts from a shown tip line, so that "keep" can be seen.
    answer = status({});
    await refreshNode(session);
    assert.equal((await nodeDisplay(session)).tip, 'aaaaaaaaaaaa…bbbbbbbbbbbb', name);
    answer = value;
    await refreshNode(session);
    const shown = await nodeDisplay(session);
    const expectedTip = tip === 'keep' ? 'aaaaaaaaaaaa…bbbbbbbbbbbb' : tip;
    assert.deepEqual({ chip: shown.chip, detail: shown.detail, tip: shown.tip }, { chip, detail, tip: expectedTip }, name);
  }
});

test('a seven-digit height is grouped the Russian way', BROWSER_TEST, async (t) => {
  const { table } = walletTable({ local_node_status: status({ height: '1234567' }) });
  const session = await openPage(t, { bridge: table });
  await startupDone(session);
  await session.waitUntil(() => !document.getElementById('refresh-node-status').disabled);
  const grouped = await russianNumber(session, 1234567);
  assert.notEqual(grouped, '1234567');
  assert.equal((await nodeDisplay(session)).chip, `Tessal · блок ${grouped}`);
});

test('polling: once at start-up, every 15,000 ms after, ticks on a running request skipped, never overlapping', BROWSER_TEST, async (t) => {
  const answers = [];
  const { table } = walletTable({
    local_node_status: () => {
      const pending = deferred();
      answers.push(pending);
      return pending.promise;
    },
  });
  const session = await openPage(t, { bridge: table });
  await startupDone(session);
  await putCardsAside(session);
  assert.equal(countCalls(session, 'local_node_status'), 1);
  assert.equal(await session.page.isDisabled('#refresh-node-status'), true, 'disabled while its request runs');
  // Two periods pass while the first request runs: nothing more is sent.
  await session.page.clock.runFor(30_000);
  await session.page.evaluate(() => document.getElementById('refresh-node-status').click());
  await session.settle();
  assert.equal(countCalls(session, 'local_node_status'), 1);
  answers[0].resolve(status({}));
  await session.waitUntil(() => !document.getElementById('refresh-node-status').disabled);
  // The next tick of the interval (at 45,000 ms) sends the next one; not earlier.
  await session.page.clock.runFor(14_999);
  await session.settle();
  assert.equal(countCalls(session, 'local_node_status'), 1);
  await session.page.clock.runFor(1);
  await session.waitForCall('local_node_status');
  await session.callLog.waitFor(() => countCalls(session, 'local_node_status') === 2);
  answers[1].resolve(status({ height: '9' }));
  await session.waitUntil(() => document.getElementById('network-status').textContent === 'Tessal · блок 9');
  await session.page.clock.runFor(15_000);
  await session.callLog.waitFor(() => countCalls(session, 'local_node_status') === 3);
  answers[2].reject('x');
});

// Each poll that brings the last answer again leaves the chip, the card text
// and the tip line untouched: replaced text would be laid out and drawn again.
test('a repeated answer rewrites nothing in the chip, the card or the tip line', BROWSER_TEST, async (t) => {
  let answer = status({});
  const { table } = walletTable({
    local_node_status: () => {
      if ('fail' in answer) throw answer.fail;
      return answer;
    },
  });
  const session = await openPage(t, { bridge: table });
  await startupDone(session);
  await putCardsAside(session);
  await session.waitUntil(() => !document.getElementById('refresh-node-status').disabled);
  for (const value of [status({}), status({ apiReachable: false }), { fail: 'мост недоступен' }]) {
    answer = value;
    await refreshNode(session);
    await session.page.evaluate(() => {
      window.nodeTextChanges = [];
      const watcher = new MutationObserver((records) => {
        for (const record of records) window.nodeTextChanges.push(record.target.id || record.target.parentElement?.id);
      });
      for (const id of ['network-status', 'chain-status-detail', 'chain-tip-line']) {
        watcher.observe(document.getElementById(id), { subtree: true, childList: true, characterData: true, attributes: true });
      }
      window.nodeTextWatcher = watcher;
    });
    await refreshNode(session);
    const changes = await session.page.evaluate(() => {
      window.nodeTextChanges.push(...window.nodeTextWatcher.takeRecords().map((record) => record.target.id));
      window.nodeTextWatcher.disconnect();
      return window.nodeTextChanges;
    });
    assert.deepEqual(changes, [], JSON.stringify(value));
  }
});

test('browser mode sends no status request, also after many periods', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { bridge: null, build: 'bench' });
  await session.element('setup-overlay').waitFor({ state: 'visible' });
  await session.page.clock.runFor(60_000);
  await session.page.evaluate(() => document.getElementById('refresh-node-status').click());
  assert.deepEqual(await nodeDisplay(session), {
    chip: 'синхронизация не подключена',
    detail: 'Кошелёк хранит ключи локально. Проверка обозревателя доступна только через локальный узел Tessal; синхронизация кошелька пока не подключена.',
    tip: null,
    tipTitle: null,
  });
  assert.equal(await session.page.evaluate(() => window.tessalBench.desktopMode), false);
});
