// The send view's recipient record check on the fake bridge, and the fixed
// texts of the send, history and mining views, which send nothing.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import test from 'node:test';
import { BROWSER_TEST, openPage } from './harness.js';
import { buttonState, deferred, NODE_UNREACHABLE, openWalletThroughCreate, pressHidden, shortAddress, walletTable } from './wallet-fixtures.js';

const RECORD_PATH = '/home/tester/Загрузки/alice.tslr';
const INTRO = 'Проверка выполняется только на этом устройстве. Адрес не отправляется узлу.';
// 1 March 2025 12:00 and 31 March 2025 12:00 in Moscow.
const SEQUENCE = 1740819600;
const EXPIRY = SEQUENCE + 2_592_000;

function checkView(session) {
  return session.page.evaluate(() => ({
    name: document.getElementById('recipient-record-name').textContent,
    status: document.getElementById('recipient-record-status').textContent,
  }));
}

// Start-up has shown its card once the first status request is out; the
// card is put aside to reach the view behind it.
async function showSend(session) {
  await session.waitForCall('local_node_status');
  await session.revealViews();
  await session.page.locator('#sidebar .nav-item[data-view="send"]').click();
}

function dialogAnswers(answers) {
  const queue = [...answers];
  return () => {
    const next = queue.shift();
    if (next instanceof Error || next === undefined) throw next ?? 'no answer left';
    return next;
  };
}

function verifyCalls(session) {
  return session.calls.filter((call) => call.command === 'verify_recipient_address_record');
}

test('verifying asks for a file first, then for an address, and sends nothing until both are there', BROWSER_TEST, async (t) => {
  const { table } = walletTable({ 'plugin:dialog|open': RECORD_PATH });
  const session = await openPage(t, { bridge: table });
  await showSend(session);
  assert.deepEqual(await checkView(session), { name: 'Файл не выбран', status: INTRO });
  // No file and no address: the file is asked for.
  await session.click('verify-recipient-record');
  assert.deepEqual(await checkView(session), { name: 'Файл не выбран', status: 'Сначала выберите файл .tslr.' });
  await session.page.fill('#recipient-address', shortAddress());
  await session.click('verify-recipient-record');
  assert.equal((await checkView(session)).status, 'Сначала выберите файл .tslr.');

  await session.click('choose-recipient-record');
  await session.waitUntil(() => document.getElementById('recipient-record-name').textContent !== 'Файл не выбран');
  assert.deepEqual(await checkView(session), { name: 'alice.tslr', status: 'Файл выбран. Нажмите «Проверить запись».' });
  const open = session.calls.find((call) => call.command === 'plugin:dialog|open');
  assert.deepEqual(open.args, {
    options: {
      title: 'Выбрать подписанную запись получателя',
      filters: [{ name: 'Запись адреса Tessal', extensions: ['tslr'] }],
      multiple: false,
      directory: false,
    },
  });

  await session.page.fill('#recipient-address', '   \n ');
  await session.click('verify-recipient-record');
  assert.equal((await checkView(session)).status, 'Введите короткий адрес получателя.');
  assert.equal(await session.page.evaluate(() => document.activeElement.id), 'recipient-address');
  assert.deepEqual(verifyCalls(session), []);
});

test('a verified record: the trimmed address is sent and the sequence and expiry are shown', BROWSER_TEST, async (t) => {
  const pending = deferred();
  const { table } = walletTable({
    'plugin:dialog|open': RECORD_PATH,
    verify_recipient_address_record: () => pending.promise,
  });
  const session = await openPage(t, { bridge: table });
  await showSend(session);
  await session.click('choose-recipient-record');
  await session.waitUntil(() => document.getElementById('recipient-record-name').textContent === 'alice.tslr');
  // The field takes at most 80 characters; blanks around the address go.
  await session.page.fill('#recipient-address', `${shortAddress('B')}XYZ`);
  assert.equal(await session.page.inputValue('#recipient-address'), shortAddress('B'));
  const typed = `tsl2:${'B'.repeat(70)}`;
  await session.page.fill('#recipient-address', `  ${typed} \n`);
  await session.click('verify-recipient-record');
  await session.waitForCall('verify_recipient_address_record');
  assert.deepEqual(verifyCalls(session)[0].args, { address: typed, recordPath: RECORD_PATH });
  assert.deepEqual(await buttonState(session, 'verify-recipient-record'), { text: 'Проверяем подпись…', disabled: true });
  pending.resolve({ sequence: SEQUENCE, expiresAtUnixSeconds: EXPIRY, networkProfileVersion: 3 });
  await session.waitUntil(() => !document.getElementById('verify-recipient-record').disabled);
  assert.equal(
    (await checkView(session)).status,
    'Подпись и адресная привязка верны · запись 1740819600 · действует до 31 мар. 2025 г., 12:00. Проверено локально; сетевой поиск и проверка отзыва не выполнялись.',
  );
  assert.deepEqual(await buttonState(session, 'verify-recipient-record'), { text: 'Проверить запись', disabled: false });
});

// [case, the answer (or failure) it gives, status shown]
const VERIFY_REFUSALS = [
  [
    'a native refusal',
    () => Promise.reject('подпись, сеть, срок или привязка записи к адресу не прошли проверку'),
    'подпись, сеть, срок или привязка записи к адресу не прошли проверку',
  ],
  ['a failure without a text', () => Promise.reject(null), 'Подписанная запись не прошла проверку.'],
  ['an answer without a sequence', () => ({ expiresAtUnixSeconds: EXPIRY }), 'Подписанная запись не прошла проверку.'],
  ['a fractional expiry', () => ({ sequence: SEQUENCE, expiresAtUnixSeconds: 1.5 }), 'Подписанная запись не прошла проверку.'],
  ['an answer of null', () => null, 'Подписанная запись не прошла проверку.'],
];

test('refused or malformed verification answers are shown as a failure', BROWSER_TEST, async (t) => {
  const answers = VERIFY_REFUSALS.map(([, answer]) => answer);
  const { table } = walletTable({
    'plugin:dialog|open': RECORD_PATH,
    verify_recipient_address_record: () => answers.shift()(),
  });
  const session = await openPage(t, { bridge: table });
  await showSend(session);
  await session.click('choose-recipient-record');
  await session.waitUntil(() => document.getElementById('recipient-record-name').textContent === 'alice.tslr');
  await session.page.fill('#recipient-address', shortAddress());
  for (const [name, , expected] of VERIFY_REFUSALS) {
    const before = verifyCalls(session).length;
    await session.click('verify-recipient-record');
    await session.callLog.waitFor(() => verifyCalls(session).length > before);
    await session.waitUntil(
      (text) => document.getElementById('recipient-record-status').textContent === text,
      expected,
    );
    assert.deepEqual(await buttonState(session, 'verify-recipient-record'), { text: 'Проверить запись', disabled: false }, name);
  }
});

test('choosing: a cancel keeps the earlier file, a trailing separator names it generically, a failure is shown', BROWSER_TEST, async (t) => {
  const { table } = walletTable({
    'plugin:dialog|open': dialogAnswers([RECORD_PATH, null, 'C:\\Users\\tester\\records\\', 'D:\\bob.tslr']),
    verify_recipient_address_record: { sequence: SEQUENCE, expiresAtUnixSeconds: EXPIRY, networkProfileVersion: 3 },
  });
  const session = await openPage(t, { bridge: table });
  await showSend(session);
  const choose = async () => {
    const before = session.calls.length;
    await session.click('choose-recipient-record');
    await session.callLog.waitFor(() => session.calls.length > before);
    await session.settle();
  };
  await choose();
  assert.equal((await checkView(session)).name, 'alice.tslr');
  await session.page.evaluate(() => {
    document.getElementById('recipient-record-status').textContent = 'прежний текст';
  });
  await choose();
  assert.deepEqual(await checkView(session), { name: 'alice.tslr', status: 'прежний текст' });
  await choose();
  assert.deepEqual(await checkView(session), { name: 'Запись выбрана', status: 'Файл выбран. Нажмите «Проверить запись».' });
  await choose();
  assert.equal((await checkView(session)).name, 'bob.tslr');
  // The dialog table is empty now: the dialog fails.
  await choose();
  assert.deepEqual(await checkView(session), { name: 'bob.tslr', status: 'no answer left' });
  await session.page.fill('#recipient-address', shortAddress());
  await session.click('verify-recipient-record');
  await session.waitForCall('verify_recipient_address_record');
  assert.equal(verifyCalls(session)[0].args.recordPath, 'D:\\bob.tslr');
});

test('the chosen record and the typed address outlive locking and unlocking', BROWSER_TEST, async (t) => {
  const { table } = walletTable({ 'plugin:dialog|open': RECORD_PATH });
  const session = await openPage(t, { bridge: table });
  await openWalletThroughCreate(session);
  await session.page.locator('#sidebar .nav-item[data-view="send"]').click();
  await session.click('choose-recipient-record');
  await session.waitUntil(() => document.getElementById('recipient-record-name').textContent === 'alice.tslr');
  await session.page.fill('#recipient-address', shortAddress('C'));
  await pressHidden(session, 'btnLock');
  await session.element('setup-overlay').waitFor({ state: 'visible' });
  assert.equal(await session.page.inputValue('#recipient-address'), shortAddress('C'));
  assert.equal((await checkView(session)).name, 'alice.tslr');
});

test('the send, history and mining views show their fixed texts and send nothing', BROWSER_TEST, async (t) => {
  const { table } = walletTable();
  const session = await openPage(t, { bridge: table });
  await session.waitForCall('local_node_status');
  const before = session.calls.length;
  await session.revealViews();
  const cards = [];
  for (const view of ['send', 'history', 'mining']) {
    await session.page.locator(`#sidebar .nav-item[data-view="${view}"]`).click();
    cards.push(
      await session.page.evaluate((key) => {
        const card = document.querySelector(`#${key} .unavailable-card`);
        return { visible: card.checkVisibility(), heading: card.querySelector('h2').textContent, text: card.querySelector('p').textContent };
      }, view),
    );
  }
  assert.deepEqual(cards, [
    {
      visible: true,
      heading: 'Отправка временно недоступна',
      text: 'Для безопасной отправки нужны синхронизация с проверенной цепочкой и готовое приватное доказательство транзакции. Кошелёк пока не создаёт и не транслирует платежи.',
    },
    {
      visible: true,
      heading: 'Сканирование не подключено',
      text: 'Локальные записи нот доступны в обзоре. Сканер цепочки и история переводов ещё не подключены.',
    },
    {
      visible: true,
      heading: 'Майнер не подключён к кошельку',
      text: 'Этот экран не запускает майнинг и не показывает выдуманный хешрейт. Управление майнером появится после безопасной интеграции с узлом Tessal.',
    },
  ]);
  assert.deepEqual(session.commandNames().slice(before).filter((name) => name !== 'local_node_status'), []);
});

const VERIFIED =
  'Подпись и адресная привязка верны · запись 1740819600 · действует до 31 мар. 2025 г., 12:00. Проверено локально; сетевой поиск и проверка отзыва не выполнялись.';
const REFUSED = 'подпись, сеть, срок или привязка записи к адресу не прошли проверку';
const FILE_CHOSEN = 'Файл выбран. Нажмите «Проверить запись».';
// Short enough that blanks around it still fit the field's 80 characters.
const ADDRESS_B = `tsl2:${'B'.repeat(70)}`;
const ADDRESS_C = `tsl2:${'C'.repeat(70)}`;
const ALICE = 'alice.tslr';
const BOB = 'bob.tslr';

// What changes while or after a record of address B is checked:
// [case, the answer, what changes, when, file name and status shown at the end].
const CHANGES_AROUND_A_CHECK = [
  ['nothing changes', 'verified', null, null, ALICE, VERIFIED],
  ['another file is chosen before the answer', 'verified', 'file', 'before', BOB, FILE_CHOSEN],
  ['another file is chosen after the answer', 'verified', 'file', 'after', BOB, FILE_CHOSEN],
  ['another address is typed before the answer', 'verified', 'address', 'before', ALICE, FILE_CHOSEN],
  ['another address is typed after the answer', 'verified', 'address', 'after', ALICE, FILE_CHOSEN],
  ['a refusal, then another address', 'refused', 'address', 'after', ALICE, FILE_CHOSEN],
  ['blanks around the same address after the answer', 'verified', 'blanks', 'after', ALICE, VERIFIED],
  ['another address and back to B before the answer', 'verified', 'address and back', 'before', ALICE, VERIFIED],
];

for (const [name, outcome, change, when, fileName, status] of CHANGES_AROUND_A_CHECK) {
  test(`the status describes only the file and address checked: ${name}`, BROWSER_TEST, async (t) => {
    const pending = deferred();
    const { table } = walletTable({
      'plugin:dialog|open': dialogAnswers([RECORD_PATH, '/home/tester/Загрузки/bob.tslr']),
      verify_recipient_address_record: () => pending.promise,
    });
    const session = await openPage(t, { bridge: table });
    await showSend(session);
    await session.click('choose-recipient-record');
    await session.waitUntil(() => document.getElementById('recipient-record-name').textContent === 'alice.tslr');
    await session.page.fill('#recipient-address', ADDRESS_B);
    await session.click('verify-recipient-record');
    await session.waitForCall('verify_recipient_address_record');

    const makeChange = async () => {
      if (change === 'file') {
        await session.click('choose-recipient-record');
        await session.waitUntil(() => document.getElementById('recipient-record-name').textContent === 'bob.tslr');
      } else if (change === 'address') {
        await session.page.fill('#recipient-address', ADDRESS_C);
      } else if (change === 'blanks') {
        await session.page.fill('#recipient-address', `  ${ADDRESS_B}\n`);
      } else if (change === 'address and back') {
        await session.page.fill('#recipient-address', ADDRESS_C);
        await session.page.fill('#recipient-address', ADDRESS_B);
      }
    };
    if (when === 'before') await makeChange();
    if (outcome === 'verified') pending.resolve({ sequence: SEQUENCE, expiresAtUnixSeconds: EXPIRY, networkProfileVersion: 3 });
    else pending.reject(REFUSED);
    await session.waitUntil(() => !document.getElementById('verify-recipient-record').disabled);
    await session.settle();
    if (when === 'after') {
      assert.equal((await checkView(session)).status, outcome === 'verified' ? VERIFIED : REFUSED);
      await makeChange();
    }
    assert.deepEqual(await checkView(session), { name: fileName, status });
    assert.equal(verifyCalls(session).length, 1);
  });
}

// The program's own bridge script (shell/page/bridge.js) in front of the
// page, its answers given as the text the shell sends: a sequence beyond
// 2^53 - 1 keeps every digit on its way to the status line.
const SHELL_BRIDGE = fs.readFileSync(new URL('../../../shell/page/bridge.js', import.meta.url), 'utf8');
const LARGEST_SEQUENCE = '18446744073709551615';

function shellAnswering(answers) {
  return `window.webkit = { messageHandlers: { tessal: { postMessage(message) {
    const answers = ${JSON.stringify(answers)};
    return Promise.resolve(answers[message.command] ?? JSON.stringify({ ok: false, value: 'Command ' + message.command + ' not found' }));
  } } } };`;
}

for (const [name, sequenceText, shown] of [
  ['the largest 64-bit sequence', LARGEST_SEQUENCE, LARGEST_SEQUENCE],
  ['2^53 + 1', '9007199254740993', '9007199254740993'],
  ['2^53 - 1', '9007199254740991', '9007199254740991'],
]) {
  test(`a record verified natively with ${name} as its sequence shows as verified, with exact digits`, BROWSER_TEST, async (t) => {
    const answer = (value) => JSON.stringify({ ok: true, value });
    const answers = {
      wallet_default_path: answer({ directory: '/home/tester/wallets', path: '/home/tester/wallets/Tessal Wallet.tslw' }),
      wallet_file_status: answer({ exists: false, isFile: false }),
      local_node_status: answer({ apiReachable: false, chainInitialized: false, networkMatches: null, height: null, tipHash: null, message: 'нет' }),
      'plugin:dialog|open': answer(RECORD_PATH),
      verify_recipient_address_record: `{"ok":true,"value":{"sequence":${sequenceText},"expiresAtUnixSeconds":${EXPIRY},"networkProfileVersion":3}}`,
    };
    const session = await openPage(t, {
      bridge: null,
      initScripts: [{ content: shellAnswering(answers) }, { content: SHELL_BRIDGE }],
    });
    await session.element('setup-card').waitFor({ state: 'visible' });
    assert.equal(await session.page.evaluate(() => typeof window.tessalShell.invoke), 'function');
    await session.revealViews();
    await session.page.locator('#sidebar .nav-item[data-view="send"]').click();
    await session.click('choose-recipient-record');
    await session.waitUntil(() => document.getElementById('recipient-record-name').textContent === 'alice.tslr');
    await session.page.fill('#recipient-address', shortAddress('B'));
    await session.click('verify-recipient-record');
    await session.waitUntil(() => !document.getElementById('verify-recipient-record').disabled);
    assert.equal(
      (await checkView(session)).status,
      `Подпись и адресная привязка верны · запись ${shown} · действует до 31 мар. 2025 г., 12:00. Проверено локально; сетевой поиск и проверка отзыва не выполнялись.`,
    );
  });
}

// Replies that are no {ok, value} envelope, as the page's bridge script may
// receive them: [case, the reply].
const NOT_ENVELOPES = [
  ['no reply at all', 'null value'],
  ['the text null', 'null'],
  ['a number', '42'],
  ['a text', '"верны"'],
  ['an array', '[true, 1]'],
  ['no value', '{"ok":true}'],
  ['no ok', '{"value":{"sequence":1}}'],
  ['an ok that is no boolean', '{"ok":"true","value":{"sequence":1}}'],
];

test('a reply that is no envelope fails the call with a clear text, and the button comes back', BROWSER_TEST, async (t) => {
  const answer = (value) => JSON.stringify({ ok: true, value });
  const answers = {
    wallet_default_path: answer({ directory: '/home/tester/wallets', path: '/home/tester/wallets/Tessal Wallet.tslw' }),
    wallet_file_status: answer({ exists: false, isFile: false }),
    local_node_status: answer(NODE_UNREACHABLE),
    'plugin:dialog|open': answer(RECORD_PATH),
  };
  const replies = NOT_ENVELOPES.map(([, reply]) => reply);
  const shell = `window.webkit = { messageHandlers: { tessal: { postMessage(message) {
    const answers = ${JSON.stringify(answers)};
    const replies = window.notEnvelopes ??= ${JSON.stringify(replies)};
    if (message.command !== 'verify_recipient_address_record') return Promise.resolve(answers[message.command]);
    const reply = replies.shift();
    return Promise.resolve(reply === 'null value' ? null : reply);
  } } } };`;
  const session = await openPage(t, { bridge: null, initScripts: [{ content: shell }, { content: SHELL_BRIDGE }] });
  await session.element('setup-card').waitFor({ state: 'visible' });
  await session.revealViews();
  await session.page.locator('#sidebar .nav-item[data-view="send"]').click();
  await session.click('choose-recipient-record');
  await session.waitUntil(() => document.getElementById('recipient-record-name').textContent === 'alice.tslr');
  await session.page.fill('#recipient-address', shortAddress('B'));
  for (const [name] of NOT_ENVELOPES) {
    await session.page.evaluate(() => {
      document.getElementById('recipient-record-status').textContent = '';
    });
    await session.click('verify-recipient-record');
    await session.waitUntil(() => document.getElementById('recipient-record-status').textContent !== '');
    assert.equal((await checkView(session)).status, 'invalid bridge answer to verify_recipient_address_record', name);
    await session.waitUntil(() => !document.getElementById('verify-recipient-record').disabled);
    assert.deepEqual(await buttonState(session, 'verify-recipient-record'), { text: 'Проверить запись', disabled: false }, name);
  }
});
