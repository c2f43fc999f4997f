// The set-up and unlock cards on the fake bridge: browser mode, the
// existing-wallet block, forgetting, opening another file, refused summaries.
import assert from 'node:assert/strict';
import test from 'node:test';
import { BROWSER_TEST, openPage } from './harness.js';
import { cardState, focusedId, startupDone, storedPath } from './session-steps.js';
import { DEFAULT_PATH, deferred, shortAddress, summary, walletTable } from './wallet-fixtures.js';

const PASSWORD = 'correct horse battery';
const OTHER_PATH = 'D:\\Кошельки\\запасной.tslw';
const BROWSER_MESSAGE =
  'Для работы с ключами откройте Tessal Wallet как настольное приложение. В браузерном режиме кошелёк не создаётся и не сохраняется.';

function line(session, id) {
  return session.page.evaluate((lineId) => {
    const element = document.getElementById(lineId);
    return element.hidden ? null : element.textContent;
  }, id);
}

function dialogOpen(session, id) {
  return session.page.evaluate((dialog) => document.getElementById(dialog).open, id);
}

function afterStartup(session) {
  const calls = session.calls;
  const startEnd = calls.findIndex((call) => call.command === 'local_node_status');
  return calls.slice(startEnd + 1).filter((call) => call.command !== 'local_node_status').map((call) => call.command);
}

test('browser mode: the set-up card with its message, the three actions disabled, nothing sent', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { bridge: null, storage: { 'tessal.lastWalletPath': '/w/a.tslw' } });
  await session.element('setup-card').waitFor({ state: 'visible' });
  const shown = await cardState(session);
  assert.equal(shown.card, 'setup');
  assert.equal(shown.setupError, BROWSER_MESSAGE);
  assert.equal(shown.existing, null);
  assert.equal(shown.createLabel, 'Создать кошелёк');
  for (const id of ['setup-create', 'setup-open', 'setup-restore']) assert.equal(await session.page.isDisabled(`#${id}`), true, id);
  await session.page.clock.runFor(60_000);
  assert.equal(await storedPath(session), '/w/a.tslw', 'browser mode leaves the remembered path alone');
  assert.equal(await session.text('network-status'), 'синхронизация не подключена');
});

test('the default wallet present: unlock card for it; forget cancelled, dismissed, then confirmed', BROWSER_TEST, async (t) => {
  const { table, files } = walletTable({}, { files: [DEFAULT_PATH] });
  const session = await openPage(t, { bridge: table });
  await startupDone(session);
  await session.page.clock.runFor(40);
  let shown = await cardState(session);
  assert.deepEqual([shown.card, shown.unlockName, shown.unlockPath, shown.unlockError], ['unlock', 'Tessal Wallet.tslw', DEFAULT_PATH, null]);
  assert.equal(await focusedId(session), 'unlock-password');

  for (const way of ['forget-cancel', 'Escape', 'close button']) {
    await session.click('unlock-forget');
    assert.equal(await dialogOpen(session, 'forget-dialog'), true);
    if (way === 'Escape') await session.page.keyboard.press('Escape');
    else if (way === 'close button') await session.page.locator('#forget-dialog .dialog-close').click();
    else await session.click(way);
    assert.equal(await dialogOpen(session, 'forget-dialog'), false, way);
    assert.equal((await cardState(session)).card, 'unlock', way);
  }
  assert.deepEqual(afterStartup(session), []);

  await session.page.evaluate(() => localStorage.setItem('tessal.lastWalletPath', 'C:\\w\\other.tslw'));
  await session.click('unlock-forget');
  await session.click('forget-confirm');
  await session.element('setup-card').waitFor({ state: 'visible' });
  shown = await cardState(session);
  assert.deepEqual(
    [shown.card, shown.setupError, shown.existing, shown.createLabel],
    ['setup', null, DEFAULT_PATH, 'Создать новый кошелёк'],
  );
  assert.equal(await storedPath(session), null);
  assert.deepEqual(afterStartup(session), ['wallet_default_path', 'wallet_file_status'], 'the default wallet is asked again');
  assert.ok(files.has(DEFAULT_PATH), 'the file stays');

  // The path text of the existing block leads back to the unlock card.
  await session.click('setup-existing-path');
  shown = await cardState(session);
  assert.deepEqual([shown.card, shown.unlockPath, shown.unlockError], ['unlock', DEFAULT_PATH, null]);
  await session.click('unlock-forget');
  await session.click('forget-confirm');
  await session.element('setup-card').waitFor({ state: 'visible' });
  await session.click('setup-unlock-existing');
  assert.equal((await cardState(session)).card, 'unlock');
});

// "Забыть" pressed while an unlock runs, the unlock then going through:
// [case, whether the forget is confirmed before the unlock answers].
const FORGETS_BESIDE_AN_UNLOCK = [
  ['confirmed after the wallet opened', false],
  ['confirmed first, the wallet opening while the default wallet is asked again', true],
];

for (const [name, confirmFirst] of FORGETS_BESIDE_AN_UNLOCK) {
  test(`a forget beside an unlock that goes through changes nothing: ${name}`, BROWSER_TEST, async (t) => {
    const unlock = deferred();
    const defaultAskedAgain = deferred();
    let defaultAsks = 0;
    const { table } = walletTable(
      {
        open_wallet: () => unlock.promise,
        // Start-up's question is answered; the forget's is held until the
        // wallet has opened.
        wallet_default_path: () => {
          defaultAsks += 1;
          const answer = { directory: '/home/tester/wallets', path: DEFAULT_PATH };
          return defaultAsks === 2 ? defaultAskedAgain.promise.then(() => answer) : answer;
        },
      },
      { files: [DEFAULT_PATH] },
    );
    const session = await openPage(t, { bridge: table });
    await startupDone(session);
    await session.page.fill('#unlock-password', PASSWORD);
    await session.click('unlock-submit');
    await session.waitForCall('open_wallet');
    await session.click('unlock-forget');
    assert.equal(await dialogOpen(session, 'forget-dialog'), true);
    if (confirmFirst) {
      await session.click('forget-confirm');
      await session.callLog.waitFor(() => defaultAsks === 2);
    }
    unlock.resolve(summary());
    await session.waitUntil(() => !document.getElementById('btnLock').disabled);
    if (confirmFirst) defaultAskedAgain.resolve();
    else await session.click('forget-confirm');
    await session.settle();
    await session.page.clock.runFor(100);

    assert.equal(await dialogOpen(session, 'forget-dialog'), false);
    assert.equal((await cardState(session)).card, 'none');
    assert.equal(await session.text('wallet-state'), 'кошелёк открыт');
    assert.equal(await session.page.evaluate(() => document.getElementById('sidebar').inert), false);
    assert.equal(await storedPath(session), DEFAULT_PATH);
  });
}

test('another file from the set-up card: the open dialog, its checks, a failure, then success', BROWSER_TEST, async (t) => {
  const picks = [null, OTHER_PATH];
  const opens = [];
  const { table } = walletTable({
    'plugin:dialog|open': () => picks.shift(),
    open_wallet: (args) => {
      opens.push(args);
      if (args.password !== PASSWORD) throw 'неверный пароль или повреждённый файл кошелька';
      return summary({ receiveAddress: shortAddress('O') });
    },
  });
  const session = await openPage(t, { bridge: table, build: 'bench' });
  await startupDone(session);
  assert.equal((await cardState(session)).card, 'setup');

  // Cancelled: nothing opens.
  await session.click('setup-open');
  await session.waitForCall('plugin:dialog|open');
  await session.settle();
  assert.deepEqual(session.calls.find((call) => call.command === 'plugin:dialog|open').args, {
    options: {
      title: 'Открыть другой файл Tessal Wallet',
      filters: [{ name: 'Файл Tessal Wallet', extensions: ['tslw'] }],
      multiple: false,
      directory: false,
    },
  });
  assert.equal(await dialogOpen(session, 'open-dialog'), false);

  await session.click('setup-open');
  await session.element('open-dialog').waitFor({ state: 'visible' });
  assert.equal(await session.text('open-path-label'), 'Файл: запасной.tslw');
  assert.equal(await focusedId(session), 'open-password');
  assert.equal((await session.pageState()).pendingOpenPath, OTHER_PATH);

  await session.page.fill('#open-password', 'ж'.repeat(513));
  await session.click('open-submit');
  assert.equal(await line(session, 'open-error'), 'Пароль не должен превышать 1024 байта в UTF-8.');
  assert.equal(opens.length, 0);

  const gate = deferred();
  table.open_wallet = async (args) => {
    opens.push(args);
    await gate.promise;
    throw 'неверный пароль или повреждённый файл кошелька';
  };
  await session.page.fill('#open-password', 'неверный');
  await session.click('open-submit');
  await session.waitForCall('open_wallet');
  assert.deepEqual(
    await session.page.evaluate(() => [document.getElementById('open-submit').disabled, document.getElementById('open-submit').textContent]),
    [true, 'Проверяем файл…'],
  );
  gate.resolve();
  await session.waitUntil(() => !document.getElementById('open-submit').disabled);
  assert.equal(await session.text('open-submit'), 'Открыть локально');
  assert.equal(await line(session, 'open-error'), 'неверный пароль или повреждённый файл кошелька');
  assert.equal(await session.page.inputValue('#open-password'), '');
  assert.equal(await dialogOpen(session, 'open-dialog'), true);

  table.open_wallet = (args) => {
    opens.push(args);
    return summary({ receiveAddress: shortAddress('O') });
  };
  await session.page.fill('#open-password', PASSWORD);
  await session.click('open-submit');
  await session.waitUntil(() => document.getElementById('setup-overlay').hidden);
  assert.deepEqual(opens.at(-1), { path: OTHER_PATH, password: PASSWORD });
  assert.equal(await dialogOpen(session, 'open-dialog'), false);
  assert.equal(await session.text('dash-address'), shortAddress('O'));
  assert.equal(await session.text('active-wallet-path'), 'Открыт файл: запасной.tslw');
  assert.equal(await storedPath(session), OTHER_PATH);
  const state = await session.pageState();
  assert.deepEqual([state.pendingOpenPath, state.path, state.activePath], [null, OTHER_PATH, OTHER_PATH]);
  assert.equal(await session.page.inputValue('#open-password'), '');
});

test('"Выбрать другой файл": a failing dialog reports in the unlock card; a closed open dialog keeps the pick until a lock', BROWSER_TEST, async (t) => {
  const picks = [{ fail: {} }, { fail: 'диалог недоступен' }, OTHER_PATH];
  const { table } = walletTable(
    {
      'plugin:dialog|open': () => {
        const next = picks.shift();
        if (next && typeof next === 'object') throw next.fail;
        return next;
      },
      open_wallet: summary(),
    },
    { files: [DEFAULT_PATH] },
  );
  const session = await openPage(t, { bridge: table, build: 'bench' });
  await startupDone(session);
  await session.click('unlock-choose-other');
  await session.waitUntil(() => !document.getElementById('unlock-error').hidden);
  assert.equal(await line(session, 'unlock-error'), 'Не удалось выбрать файл кошелька.');
  await session.click('unlock-choose-other');
  await session.waitUntil(() => document.getElementById('unlock-error').textContent === 'диалог недоступен');
  await session.click('unlock-choose-other');
  await session.element('open-dialog').waitFor({ state: 'visible' });
  assert.equal(await line(session, 'unlock-error'), null, 'the card line is cleared on each try');
  await session.page.keyboard.press('Escape');
  assert.equal((await session.pageState()).pendingOpenPath, OTHER_PATH);
  assert.equal((await cardState(session)).card, 'unlock');
  // Unlocking the offered wallet and locking again drops the pick.
  await session.page.fill('#unlock-password', PASSWORD);
  await session.click('unlock-submit');
  await session.waitUntil(() => document.getElementById('setup-overlay').hidden);
  assert.equal((await session.pageState()).pendingOpenPath, OTHER_PATH);
  await session.click('btnLock');
  assert.equal((await session.pageState()).pendingOpenPath, null);
});

const INCOMPLETE = [
  ['null', null],
  ['a text', 'tsl2:x'],
  ['an array', [summary()]],
  ['no receiveAddress', { ...summary(), receiveAddress: undefined }],
  ['a numeric receiveAddress', summary({ receiveAddress: 80 })],
  ['an 8840-element record', summary({ receiveRecord: new Array(8840).fill(1) })],
  ['an 8842-element record', summary({ receiveRecord: new Array(8842).fill(1) })],
  ['a record that is no array', summary({ receiveRecord: 'AAAA' })],
];

test('an incomplete summary is refused in the unlock card and changes nothing', BROWSER_TEST, async (t) => {
  let answer = null;
  const { table } = walletTable({ open_wallet: () => answer }, { files: [DEFAULT_PATH] });
  const session = await openPage(t, { bridge: table, build: 'bench', storage: {} });
  await startupDone(session);
  const snapshot = () =>
    session.page.evaluate(() => ({
      shell: document.getElementById('app-shell').innerHTML,
      overlay: document.getElementById('setup-overlay').hidden,
      stored: localStorage.getItem('tessal.lastWalletPath'),
      wallet: window.tessalBench.PageState.wallet,
      path: window.tessalBench.PageState.path,
    }));
  const before = await snapshot();
  for (const [name, value] of INCOMPLETE) {
    answer = value;
    await session.page.fill('#unlock-password', PASSWORD);
    await session.click('unlock-submit');
    await session.waitUntil(() => !document.getElementById('unlock-submit').disabled);
    assert.equal(await line(session, 'unlock-error'), 'Ядро вернуло неполные данные кошелька.', name);
    assert.equal(await session.page.inputValue('#unlock-password'), '', name);
    assert.deepEqual(await snapshot(), before, name);
  }
});

test('unlocking with no wallet to offer shows the set-up card and sends nothing', BROWSER_TEST, async (t) => {
  const { table } = walletTable({ open_wallet: summary() }, { files: [DEFAULT_PATH] });
  const session = await openPage(t, { bridge: table, build: 'bench' });
  await startupDone(session);
  await session.page.evaluate(() => {
    const { PageState, forgetRememberedPath } = window.tessalBench;
    forgetRememberedPath();
    PageState.defaultWalletExists = false;
  });
  await session.page.fill('#unlock-password', PASSWORD);
  await session.click('unlock-submit');
  assert.equal((await cardState(session)).card, 'setup');
  assert.equal(session.calls.some((call) => call.command === 'open_wallet'), false);
});
