// The receive view on the fake bridge: what needs an open wallet, the QR
// dialog, the record save dialogs, and the sub-address dialog's checks,
// busy state, failures and late answers.
import assert from 'node:assert/strict';
import test from 'node:test';
import { BROWSER_TEST, openPage } from './harness.js';
import { startupDone, toastTexts } from './session-steps.js';
import { DEFAULT_PATH, deferred, shortAddress, summary, walletTable } from './wallet-fixtures.js';

const PASSWORD = 'correct horse battery';
const NO_SUBADDRESS =
  'Дополнительный адрес ещё не создан. Диапазон хранится в зашифрованном состоянии кошелька; сканирование сети пока не подключено.';
const INDEX_TEXT = (index) =>
  `Индекс ${index}. Подписанная запись .tslr хранится отдельно. Сканирование сети ещё не подключено; средства пока не принимаются.`;

function record(fill) {
  return new Array(8841).fill(fill);
}

async function receivePage(t, overrides = {}, options = {}) {
  const { table } = walletTable({ open_wallet: summary(), ...overrides }, { files: [DEFAULT_PATH] });
  const session = await openPage(t, { bridge: table, build: 'bench', ...options });
  await startupDone(session);
  return { session, table };
}

async function unlock(session) {
  await session.page.fill('#unlock-password', PASSWORD);
  await session.click('unlock-submit');
  await session.waitUntil(() => document.getElementById('setup-overlay').hidden);
  await session.page.locator('#sidebar .nav-item[data-view="receive"]').click();
}

function subaddressView(session) {
  return session.page.evaluate(() => ({
    value: document.getElementById('subaddress-value').value,
    copy: !document.getElementById('copy-subaddress').disabled,
    export: !document.getElementById('export-subaddress-record').disabled,
    status: document.getElementById('subaddress-status').textContent,
  }));
}

async function clearToasts(session) {
  await session.page.clock.runFor(3000);
}

test('while locked every receive action asks for an open wallet and sends nothing', BROWSER_TEST, async (t) => {
  const { session } = await receivePage(t);
  const before = session.calls.length;
  for (const id of ['copy-receive-address', 'show-receive-qr', 'export-receive-record', 'create-subaddress']) {
    await session.page.evaluate((button) => document.getElementById(button).click(), id);
    assert.deepEqual(await toastTexts(session), ['error: Сначала откройте кошелёк.'], id);
    await clearToasts(session);
  }
  for (const id of ['copy-subaddress', 'export-subaddress-record']) {
    assert.equal(await session.page.isDisabled(`#${id}`), true, id);
  }
  assert.equal(await session.page.evaluate(() => document.getElementById('qr-dialog').open || document.getElementById('subaddress-dialog').open), false);
  assert.equal(session.calls.slice(before).filter((call) => call.command !== 'local_node_status').length, 0);
});

test('the primary address: copy, the QR dialog, and the record save with cancel, success and failure', BROWSER_TEST, async (t) => {
  const saves = [];
  const picks = [null, '/home/tester/a.tslr', '/home/tester/a.tslr'];
  const { session } = await receivePage(
    t,
    {
      open_wallet: summary({ receiveAddress: shortAddress('P'), receiveRecord: record(5) }),
      'plugin:dialog|save': () => picks.shift(),
      save_receive_address_record: (args) => {
        saves.push(args);
        if (saves.length > 1) throw 'Файл уже существует: /home/tester/a.tslr. Выберите другое имя.';
        return null;
      },
    },
    { clipboard: true },
  );
  await unlock(session);
  assert.equal(await session.page.inputValue('#receive-address'), shortAddress('P'));
  assert.deepEqual(await subaddressView(session), { value: '', copy: false, export: false, status: NO_SUBADDRESS });

  await session.click('copy-receive-address');
  assert.equal(await session.page.evaluate(() => navigator.clipboard.readText()), shortAddress('P'));
  await clearToasts(session);

  await session.click('show-receive-qr');
  assert.equal(await session.page.evaluate(() => document.getElementById('qr-dialog').open), true);
  assert.equal(
    await session.page.evaluate(() => document.getElementById('receive-qr-large').src === document.getElementById('receive-qr').src),
    true,
  );
  await session.page.keyboard.press('Escape');

  // Cancelled: nothing sent, no toast.
  await session.click('export-receive-record');
  await session.waitForCall('plugin:dialog|save');
  await session.settle();
  assert.deepEqual(saves, []);
  assert.deepEqual(await toastTexts(session), []);

  await session.click('export-receive-record');
  await session.waitUntil(() => document.querySelector('#toasts > .toast') !== null);
  assert.deepEqual(await toastTexts(session), ['Подписанная запись адреса сохранена.']);
  assert.deepEqual(saves[0], { path: '/home/tester/a.tslr', address: shortAddress('P'), record: record(5) });
  await clearToasts(session);

  await session.click('export-receive-record');
  await session.waitUntil(() => document.querySelector('#toasts > .toast') !== null);
  assert.deepEqual(await toastTexts(session), ['error: Файл уже существует: /home/tester/a.tslr. Выберите другое имя.']);
});

test('a failing save dialog or a failure without text shows the fallback', BROWSER_TEST, async (t) => {
  const { session } = await receivePage(t, {
    'plugin:dialog|save': () => {
      throw {};
    },
  });
  await unlock(session);
  await session.click('export-receive-record');
  await session.waitUntil(() => document.querySelector('#toasts > .toast') !== null);
  assert.deepEqual(await toastTexts(session), ['error: Не удалось сохранить адресную запись.']);
});

test('the sub-address dialog: checks, busy text, a refusal, then index 7 offered as tessal-subaddress-7.tslr', BROWSER_TEST, async (t) => {
  const requests = [];
  let next = null;
  const picks = [null, '/home/tester/sub.tslr'];
  const saves = [];
  const { session } = await receivePage(t, {
    create_subaddress: async (args) => {
      requests.push(args);
      return next();
    },
    'plugin:dialog|save': () => picks.shift(),
    save_receive_address_record: (args) => {
      saves.push(args);
      return null;
    },
  });
  await unlock(session);
  await session.page.evaluate(() => document.getElementById('export-subaddress-record').click());
  assert.deepEqual(await toastTexts(session), []);

  await session.click('create-subaddress');
  assert.equal(await session.page.evaluate(() => document.activeElement.id), 'subaddress-password');
  await session.page.fill('#subaddress-password', 'ж'.repeat(513));
  await session.click('subaddress-submit');
  assert.equal(await session.text('subaddress-error'), 'Пароль не должен превышать 1024 байта в UTF-8.');
  assert.equal(requests.length, 0);

  const gate = deferred();
  next = async () => {
    await gate.promise;
    throw 'достигнут предел дополнительных адресов (63)';
  };
  await session.page.fill('#subaddress-password', PASSWORD);
  await session.click('subaddress-submit');
  await session.waitForCall('create_subaddress');
  assert.deepEqual(
    await session.page.evaluate(() => [document.getElementById('subaddress-submit').disabled, document.getElementById('subaddress-submit').textContent]),
    [true, 'Проверяем кошелёк…'],
  );
  await session.page.evaluate(() => document.getElementById('subaddress-form').requestSubmit());
  gate.resolve();
  await session.waitUntil(() => !document.getElementById('subaddress-submit').disabled);
  assert.equal(requests.length, 1, 'no second request while the first runs');
  assert.deepEqual(requests[0], { path: DEFAULT_PATH, password: PASSWORD });
  assert.equal(await session.text('subaddress-error'), 'достигнут предел дополнительных адресов (63)');
  assert.equal(await session.page.inputValue('#subaddress-password'), '');
  assert.equal(await session.text('subaddress-submit'), 'Создать адрес');
  assert.equal(await session.page.evaluate(() => document.getElementById('subaddress-dialog').open), true);

  next = () => ({ address: shortAddress('S'), record: record(9), accountIndex: 0, addressIndex: 7 });
  await session.page.fill('#subaddress-password', PASSWORD);
  await session.click('subaddress-submit');
  await session.waitUntil(() => !document.getElementById('subaddress-dialog').open);
  assert.deepEqual(await toastTexts(session), ['Создан дополнительный адрес · индекс 7.']);
  assert.deepEqual(await subaddressView(session), { value: shortAddress('S'), copy: true, export: true, status: INDEX_TEXT(7) });
  await clearToasts(session);

  await session.click('export-subaddress-record');
  await session.waitForCall('plugin:dialog|save');
  await session.settle();
  assert.deepEqual(saves, [], 'a cancelled dialog sends nothing');
  const dialogCall = session.calls.find((call) => call.command === 'plugin:dialog|save');
  assert.deepEqual(dialogCall.args, {
    options: {
      title: 'Сохранить запись дополнительного адреса',
      filters: [{ name: 'Запись адреса Tessal', extensions: ['tslr'] }],
      defaultPath: 'tessal-subaddress-7.tslr',
    },
  });
  await session.click('export-subaddress-record');
  await session.waitUntil(() => document.querySelector('#toasts > .toast') !== null);
  assert.deepEqual(await toastTexts(session), ['Запись дополнительного адреса сохранена.']);
  assert.deepEqual(saves, [{ path: '/home/tester/sub.tslr', address: shortAddress('S'), record: record(9) }]);
});

test('an incomplete sub-address answer keeps the shown one; one that arrives after a lock is not shown', BROWSER_TEST, async (t) => {
  let next = null;
  const { session } = await receivePage(t, {
    open_wallet: summary({ subaddressAddress: shortAddress('K'), subaddressRecord: record(3), subaddressIndex: 2 }),
    create_subaddress: () => next(),
  });
  await unlock(session);
  assert.deepEqual(await subaddressView(session), { value: shortAddress('K'), copy: true, export: true, status: INDEX_TEXT(2) });

  next = () => ({ address: shortAddress('Z'), record: record(1).slice(1), accountIndex: 0, addressIndex: 3 });
  await session.click('create-subaddress');
  await session.page.fill('#subaddress-password', PASSWORD);
  await session.click('subaddress-submit');
  await session.waitUntil(() => document.getElementById('subaddress-error').textContent !== '');
  assert.equal(await session.text('subaddress-error'), 'Не удалось создать дополнительный адрес.');
  assert.deepEqual(await subaddressView(session), { value: shortAddress('K'), copy: true, export: true, status: INDEX_TEXT(2) });

  const gate = deferred();
  next = async () => {
    await gate.promise;
    return { address: shortAddress('L'), record: record(4), accountIndex: 0, addressIndex: 3 };
  };
  await session.page.fill('#subaddress-password', PASSWORD);
  await session.click('subaddress-submit');
  await session.waitForCall('create_subaddress');
  await session.page.evaluate(() => document.getElementById('btnLock').click());
  gate.resolve();
  await session.waitUntil(() => !document.getElementById('subaddress-submit').disabled);
  await session.settle();
  assert.deepEqual(await subaddressView(session), {
    value: '',
    copy: false,
    export: false,
    status: 'Откройте кошелёк, чтобы создать дополнительный адрес.',
  });
  assert.equal((await session.pageState()).subaddress, null);
  assert.deepEqual(await toastTexts(session), []);
});
