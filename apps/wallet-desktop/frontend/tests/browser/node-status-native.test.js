// The node status panel against the real status command: the runner's check
// goes to a stub node on 127.0.0.1, which answers each request as the row says.
import assert from 'node:assert/strict';
import test from 'node:test';
import { BROWSER_TEST, openPage } from './harness.js';
import {
  NATIVE_RUNNER_MISSING,
  NETWORK_ID_HEX,
  closedPort,
  httpResponse,
  scratchFolder,
  startNativeRunner,
  startStubNode,
} from './native-runner.js';
import { nodeDisplay, putCardsAside, refreshNode, russianNumber, startupDone } from './session-steps.js';

const TIP = `00ab${'c'.repeat(56)}12ef`;
const WORK = 'f'.repeat(64);
const OTHER_NETWORK = Buffer.from('Tessal-TSL-Testnet-Consensus-v3\0', 'ascii').toString('hex');

function statusBody(fields) {
  return JSON.stringify({ network_id: NETWORK_ID_HEX, height: '1234567', tip_hash: TIP, cumulative_work: WORK, ...fields });
}

const UNREACHABLE_TAIL = ' Запустите Tessal Explorer API на этом компьютере, затем повторите проверку.';
const OTHER_TAIL = ' Баланс и данные этой сети не используются.';
const NOT_READY_TAIL = ' Кошелёк не синхронизирован; получение и отправка TSL недоступны.';
const CONNECTED = (h) =>
  `Локальный обозреватель Tessal подключён, высота цепочки ${h}. Это только статус заголовков: сканер кошелька и отправка транзакций ещё не подключены.`;

// [outcome, stub response (null: nothing listens), chip, card text, tip shown]
// `h` stands for the page's grouping of 1234567.
const ROWS = [
  ['connected', httpResponse(200, statusBody({})), 'Tessal · блок h', CONNECTED('h'), `00abcccccccc…cccccccc12ef`],
  [
    'connected, height and hash as the node wrote them',
    httpResponse(200, statusBody({ height: '+0042', tip_hash: TIP.toUpperCase() })),
    'Tessal · блок 42',
    CONNECTED('42'),
    '00ABCCCCCCCC…CCCCCCCC12EF',
  ],
  [
    'connected, a height beyond 2^53 - 1 shown as sent',
    httpResponse(200, statusBody({ height: '18446744073709551615' })),
    'Tessal · блок 18446744073709551615',
    CONNECTED('18446744073709551615'),
    '00abcccccccc…cccccccc12ef',
  ],
  [
    'other network',
    httpResponse(200, statusBody({ network_id: OTHER_NETWORK })),
    'обнаружена другая сеть',
    `Обнаружена другая сеть. Кошелёк не использует эти данные.${OTHER_TAIL}`,
    null,
  ],
  [
    'bad format (a 63-digit tip hash)',
    httpResponse(200, statusBody({ tip_hash: TIP.slice(1) })),
    'цепочка не готова',
    `Ответ обозревателя не прошёл проверку формата.${NOT_READY_TAIL}`,
    null,
  ],
  [
    'chain not ready',
    httpResponse(503, '{"error":"chain_not_initialized","retry":true}', 'Service Unavailable'),
    'цепочка не готова',
    `Локальный обозреватель доступен, но в базе ещё нет начального блока.${NOT_READY_TAIL}`,
    null,
  ],
  [
    'chain data unavailable',
    httpResponse(503, '<html>busy</html>', 'Service Unavailable'),
    'цепочка не готова',
    `Локальный обозреватель ответил, но данные цепочки пока недоступны.${NOT_READY_TAIL}`,
    null,
  ],
  [
    'unreadable status (a fifth key)',
    httpResponse(200, statusBody({ version: '1' })),
    'цепочка не готова',
    `Локальный обозреватель вернул данные неизвестного формата.${NOT_READY_TAIL}`,
    null,
  ],
  [
    'HTTP failure (no header end)',
    Buffer.from('HTTP/1.1 200 OK\r\nContent-Length: 2\r\n'),
    'локальный узел не подключён',
    `Локальный обозреватель вернул некорректный HTTP-ответ.${UNREACHABLE_TAIL}`,
    null,
  ],
  [
    'HTTP failure (body shorter than its length)',
    Buffer.from('HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{}'),
    'локальный узел не подключён',
    `Локальный обозреватель вернул неполный HTTP-ответ.${UNREACHABLE_TAIL}`,
    null,
  ],
  [
    'nothing listens',
    null,
    'локальный узел не подключён',
    `Локальный обозреватель Tessal не подключён (127.0.0.1:8787).${UNREACHABLE_TAIL}`,
    null,
  ],
];

test('every node answer shape, through the real status command, in chip, card and tip line', { ...BROWSER_TEST, skip: NATIVE_RUNNER_MISSING }, async (t) => {
  const root = scratchFolder(t);
  const stub = await startStubNode(t);
  const listening = await startNativeRunner(t, root, { explorerPort: stub.port });
  const deaf = await startNativeRunner(t, root, { explorerPort: await closedPort() });
  let runner = listening;
  const session = await openPage(t, { forward: (command, args) => runner.invoke(command, args) });
  await startupDone(session);
  await session.waitUntil(() => !document.getElementById('refresh-node-status').disabled);
  await putCardsAside(session);
  const grouped = await russianNumber(session, 1234567);
  for (const [outcome, response, chip, detail, tip] of ROWS) {
    runner = response === null ? deaf : listening;
    if (response !== null) stub.response = response;
    await refreshNode(session);
    const shown = await nodeDisplay(session);
    assert.deepEqual(
      { chip: shown.chip, detail: shown.detail, tip: shown.tip },
      { chip: chip.replace('h', grouped), detail: detail.replace(' h.', ` ${grouped}.`), tip },
      outcome,
    );
    if (tip !== null) assert.equal(shown.tipTitle.toLowerCase(), TIP.toLowerCase(), outcome);
  }
  assert.ok(stub.requests >= ROWS.length - 1);
});
