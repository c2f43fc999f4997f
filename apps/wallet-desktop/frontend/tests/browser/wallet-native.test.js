// The open wallet against the real commands and real files: unlock, the
// dashboard, the QR code read back, records saved and checked, a sub-address
// kept in the note store across a lock, and locking by button and idle time.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test, { after, before } from 'node:test';
import { BROWSER_TEST, openPage } from './harness.js';
import { forwardToRunner, NATIVE_RUNNER_MISSING, scratchFolder, startNativeRunner } from './native-runner.js';
import { cardState, focusedId, startupDone, storedPath, toastTexts } from './session-steps.js';

const PASSWORD = 'правильный пароль кошелька';
const WRONG_PASSWORD = 'неправильный пароль';
const WRONG_PASSWORD_TEXT = 'неверный пароль или повреждённый файл кошелька';
const RECORD_BYTES = 8841;
// Wallet work under Argon2id in a debug build takes seconds per call.
const NATIVE_TEST = { ...BROWSER_TEST, timeout: 300_000, skip: NATIVE_RUNNER_MISSING };

function zbarMissing() {
  try {
    execFileSync('zbarimg', ['--version'], { stdio: 'ignore' });
    return false;
  } catch {
    return 'zbarimg (Debian package zbar-tools) is not installed';
  }
}

let source = null;
before(async () => {
  if (NATIVE_RUNNER_MISSING) return;
  const hooks = [];
  source = fs.mkdtempSync(path.join(os.tmpdir(), 'tessal-source-'));
  const runner = await startNativeRunner({ after: (hook) => hooks.push(hook) }, source);
  const created = await runner.call('create_wallet', { path: path.join(source, 'made.tslw'), password: PASSWORD });
  assert.equal(created.ok, true, JSON.stringify(created.error));
  for (const hook of hooks) await hook();
});
after(() => {
  if (source) fs.rmSync(source, { recursive: true, force: true });
});

// A runner, a copy of the wallet in its HOME remembered by the page, and the
// page on the bench build. `hold(command)` makes the next call of that
// command wait until the test releases it.
async function openWalletPage(t) {
  const root = scratchFolder(t);
  const runner = await startNativeRunner(t, root);
  const walletPath = path.join(root, 'home', 'Кошельки', 'main.tslw');
  fs.mkdirSync(path.dirname(walletPath), { recursive: true });
  fs.copyFileSync(path.join(source, 'made.tslw'), walletPath);
  const { forward, hold, replies } = forwardToRunner(runner);
  const saveAnswers = [];
  const session = await openPage(t, {
    build: 'bench',
    clipboard: true,
    storage: { 'tessal.lastWalletPath': walletPath },
    bridge: {
      'plugin:dialog|save': () => saveAnswers.shift() ?? null,
    },
    forward,
  });
  await startupDone(session);
  const lastReply = (command) => replies.filter((entry) => entry.command === command).at(-1)?.reply;
  return { root, runner, walletPath, session, hold, lastReply, saveAnswers };
}

async function submitUnlock(session, password) {
  await session.page.fill('#unlock-password', password);
  await session.click('unlock-submit');
  await session.waitUntil(() => !document.getElementById('unlock-submit').disabled);
}

function openCount(session) {
  return session.calls.filter((call) => call.command === 'open_wallet').length;
}

function lockedPage(session) {
  return session.page.evaluate(() => ({
    overlay: !document.getElementById('setup-overlay').hidden,
    state: document.getElementById('wallet-state').textContent,
    lockEnabled: !document.getElementById('btnLock').disabled,
    address: document.getElementById('dash-address').textContent,
  }));
}

// Everything a lock must clear or keep, as the page shows it.
function lockView(session) {
  return session.page.evaluate(() => {
    const byId = (id) => document.getElementById(id);
    const { PageState } = window.tessalBench;
    return {
      openDialogs: Array.from(document.querySelectorAll('dialog')).filter((d) => d.open).map((d) => d.id),
      filledFields: Array.from(document.querySelectorAll('dialog input, dialog textarea'))
        .filter((field) => (field.type === 'checkbox' ? field.checked : field.value !== ''))
        .map((field) => field.id),
      total: byId('wallet-total').textContent,
      noteCount: byId('wallet-note-count').textContent,
      dashAddress: byId('dash-address').textContent,
      receiveAddress: byId('receive-address').value,
      subaddress: byId('subaddress-value').value,
      copySubaddress: byId('copy-subaddress').disabled,
      exportSubaddress: byId('export-subaddress-record').disabled,
      subaddressStatus: byId('subaddress-status').textContent,
      qr: [byId('receive-qr').hasAttribute('src'), byId('receive-qr-large').hasAttribute('src')],
      notes: byId('notes-status').textContent,
      activePath: byId('active-wallet-path').textContent,
      walletState: byId('wallet-state').textContent,
      lockDisabled: byId('btnLock').disabled,
      state: {
        path: PageState.path,
        wallet: PageState.wallet,
        subaddress: PageState.subaddress,
        pendingOpenPath: PageState.pendingOpenPath,
      },
      footer: byId('footer-profile').textContent,
      walletStatus: byId('wallet-status').hidden ? null : byId('wallet-status').textContent,
      chip: byId('network-status').textContent,
      view: document.querySelector('#content > .view:not([hidden])').id,
    };
  });
}

const CLEARED = {
  openDialogs: [],
  filledFields: [],
  total: '—',
  noteCount: '—',
  dashAddress: '—',
  receiveAddress: '',
  subaddress: '',
  copySubaddress: true,
  exportSubaddress: true,
  subaddressStatus: 'Откройте кошелёк, чтобы создать дополнительный адрес.',
  qr: [false, false],
  notes: 'Откройте или создайте файл кошелька, чтобы увидеть его локальную сводку.',
  activePath: 'Файл не открыт.',
  walletState: 'кошелёк закрыт',
  lockDisabled: true,
  state: { path: null, wallet: null, subaddress: null, pendingOpenPath: null },
};

test('unlock against the real file: wrong password, the busy button, the dashboard and the QR code read back', { ...NATIVE_TEST, skip: NATIVE_RUNNER_MISSING || zbarMissing() }, async (t) => {
  const { session, walletPath, hold, lastReply } = await openWalletPage(t);
  assert.equal((await cardState(session)).card, 'unlock');

  // Too long for the rule: refused on the page, the field kept, nothing sent.
  await session.page.fill('#unlock-password', 'ж'.repeat(550));
  await session.click('unlock-submit');
  assert.equal(await session.text('unlock-error'), 'Пароль не должен превышать 1024 байта в UTF-8.');
  assert.equal(await session.page.inputValue('#unlock-password'), 'ж'.repeat(550));
  assert.equal(openCount(session), 0);

  await submitUnlock(session, WRONG_PASSWORD);
  assert.equal(openCount(session), 1);
  assert.deepEqual(session.calls.at(-1).args, { path: walletPath, password: WRONG_PASSWORD });
  assert.equal(await session.text('unlock-error'), WRONG_PASSWORD_TEXT);
  assert.equal(await session.page.inputValue('#unlock-password'), '', 'emptied after the request');
  assert.equal(await focusedId(session), 'unlock-password');
  assert.deepEqual(await lockedPage(session), { overlay: true, state: 'кошелёк закрыт', lockEnabled: false, address: '—' });

  // While the request runs, neither a click, Enter nor a scripted submit sends another.
  const gate = hold('open_wallet');
  await session.page.fill('#unlock-password', PASSWORD);
  await session.click('unlock-submit');
  await session.callLog.waitFor(() => openCount(session) === 2);
  assert.deepEqual(
    await session.page.evaluate(() => [document.getElementById('unlock-submit').disabled, document.getElementById('unlock-submit').textContent]),
    [true, 'Проверяем пароль…'],
  );
  await session.page.press('#unlock-password', 'Enter');
  await session.page.evaluate(() => {
    document.getElementById('unlock-submit').click();
    document.getElementById('unlock-form').requestSubmit();
  });
  await session.settle();
  assert.equal(openCount(session), 2);
  gate.resolve();
  await session.waitUntil(() => document.getElementById('setup-overlay').hidden);
  await session.waitUntil(() => !document.getElementById('unlock-submit').disabled);
  assert.equal(openCount(session), 2);

  const summary = lastReply('open_wallet').value;
  assert.match(summary.receiveAddress, /^tsl2:[A-Za-z0-9_-]{75}$/);
  const shown = await session.page.evaluate(() => {
    const byId = (id) => document.getElementById(id);
    return {
      dashAddress: byId('dash-address').textContent,
      receiveAddress: byId('receive-address').value,
      total: byId('wallet-total').textContent,
      noteCount: byId('wallet-note-count').textContent,
      notes: byId('notes-status').textContent,
      activePath: byId('active-wallet-path').textContent,
      walletState: byId('wallet-state').textContent,
      lockEnabled: !byId('btnLock').disabled,
      footer: byId('footer-profile').textContent,
      password: byId('unlock-password').value,
      unlockError: byId('unlock-error').hidden,
      subaddressStatus: byId('subaddress-status').textContent,
    };
  });
  assert.deepEqual(shown, {
    dashAddress: summary.receiveAddress,
    receiveAddress: summary.receiveAddress,
    total: '0 TSL',
    noteCount: '0',
    notes: 'Локальных записей пока нет; сканирование сети ещё не подключено.',
    activePath: 'Открыт файл: main.tslw',
    walletState: 'кошелёк открыт',
    lockEnabled: true,
    footer: 'TSL · профиль v3',
    password: '',
    unlockError: true,
    subaddressStatus:
      'Дополнительный адрес ещё не создан. Диапазон хранится в зашифрованном состоянии кошелька; сканирование сети пока не подключено.',
  });
  assert.equal(await storedPath(session), walletPath);

  // The QR image: a 225 x 225 GIF in both places, read back to the address.
  const qr = await session.page.evaluate(async () => {
    const image = document.getElementById('receive-qr');
    await image.decode();
    return {
      source: image.getAttribute('src'),
      large: document.getElementById('receive-qr-large').getAttribute('src'),
      size: [image.naturalWidth, image.naturalHeight],
    };
  });
  assert.ok(qr.source.startsWith('data:image/gif;base64,'));
  assert.equal(qr.large, qr.source);
  assert.deepEqual(qr.size, [225, 225]);
  const gif = path.join(scratchFolder(t), 'receive-qr.gif');
  fs.writeFileSync(gif, Buffer.from(qr.source.slice('data:image/gif;base64,'.length), 'base64'));
  const decoded = execFileSync('zbarimg', ['--quiet', '--raw', gif], { encoding: 'utf8' });
  assert.equal(decoded.replace(/\n$/, ''), summary.receiveAddress);

  // Copy: the clipboard holds the address.
  await session.click('copy-dash-address');
  assert.equal(await session.page.evaluate(() => navigator.clipboard.readText()), summary.receiveAddress);
});

test('records, a sub-address kept across a lock, and locking by button and by idle time', NATIVE_TEST, async (t) => {
  const { root, runner, session, walletPath, lastReply, saveAnswers } = await openWalletPage(t);
  await submitUnlock(session, PASSWORD);
  await session.waitUntil(() => document.getElementById('setup-overlay').hidden);
  const primary = lastReply('open_wallet').value;
  await session.page.locator('#sidebar .nav-item[data-view="receive"]').click();

  // The primary record: saved through the save dialog, 8841 bytes, accepted by the check.
  const primaryFile = path.join(root, 'home', 'Записи', 'основной.tslr');
  fs.mkdirSync(path.dirname(primaryFile), { recursive: true });
  saveAnswers.push(primaryFile);
  await session.click('export-receive-record');
  await session.waitUntil(() => document.querySelector('#toasts > .toast') !== null);
  assert.deepEqual(await toastTexts(session), ['Подписанная запись адреса сохранена.']);
  const saveCall = session.calls.find((call) => call.command === 'plugin:dialog|save');
  assert.deepEqual(saveCall.args, {
    options: {
      title: 'Сохранить подписанную запись адреса',
      filters: [{ name: 'Запись адреса Tessal', extensions: ['tslr'] }],
      defaultPath: 'tessal-receive-record.tslr',
    },
  });
  assert.equal(fs.statSync(primaryFile).size, RECORD_BYTES);
  const primaryCheck = await runner.call('verify_recipient_address_record', { address: primary.receiveAddress, recordPath: primaryFile });
  assert.equal(primaryCheck.ok, true, JSON.stringify(primaryCheck.error));
  assert.equal(primaryCheck.value.networkProfileVersion, 3);

  // A second save to the same name is refused natively; the toast carries its text.
  await session.page.clock.runFor(3000);
  saveAnswers.push(primaryFile);
  await session.click('export-receive-record');
  await session.waitUntil(() => document.querySelector('#toasts > .toast') !== null);
  assert.deepEqual(await toastTexts(session), [`error: Файл уже существует: ${primaryFile}. Выберите другое имя.`]);
  await session.page.clock.runFor(3000);

  // A sub-address behind the password.
  await session.click('create-subaddress');
  assert.equal(await focusedId(session), 'subaddress-password');
  await session.page.fill('#subaddress-password', PASSWORD);
  await session.click('subaddress-submit');
  await session.waitUntil(() => !document.getElementById('subaddress-dialog').open);
  const created = lastReply('create_subaddress').value;
  assert.equal(created.addressIndex, 0);
  assert.deepEqual(await toastTexts(session), ['Создан дополнительный адрес · индекс 0.']);
  assert.equal(await session.page.inputValue('#subaddress-value'), created.address);
  assert.equal(await session.page.inputValue('#subaddress-password'), '');
  assert.equal(
    await session.text('subaddress-status'),
    'Индекс 0. Подписанная запись .tslr хранится отдельно. Сканирование сети ещё не подключено; средства пока не принимаются.',
  );
  await session.page.clock.runFor(3000);

  const subaddressFile = path.join(root, 'home', 'Записи', 'дополнительный.tslr');
  saveAnswers.push(subaddressFile);
  await session.click('export-subaddress-record');
  await session.waitUntil(() => document.querySelector('#toasts > .toast') !== null);
  assert.deepEqual(await toastTexts(session), ['Запись дополнительного адреса сохранена.']);
  const subaddressSave = session.calls.filter((call) => call.command === 'plugin:dialog|save').at(-1);
  assert.equal(subaddressSave.args.options.title, 'Сохранить запись дополнительного адреса');
  assert.equal(subaddressSave.args.options.defaultPath, 'tessal-subaddress-0.tslr');
  assert.equal(fs.statSync(subaddressFile).size, RECORD_BYTES);
  const subaddressCheck = await runner.call('verify_recipient_address_record', { address: created.address, recordPath: subaddressFile });
  assert.equal(subaddressCheck.ok, true, JSON.stringify(subaddressCheck.error));
  // The record belongs to its own address only.
  const crossCheck = await runner.call('verify_recipient_address_record', { address: primary.receiveAddress, recordPath: subaddressFile });
  assert.equal(crossCheck.ok, false);

  // Lock by the button, with things left in forms and a status line shown.
  await session.page.evaluate(() => {
    for (const id of ['create-password', 'restore-phrase', 'backup-password', 'current-password', 'open-password']) {
      document.getElementById(id).value = 'осталось';
    }
    const status = document.getElementById('wallet-status');
    status.textContent = 'Пароль изменён.';
    status.hidden = false;
  });
  const chipBefore = await session.text('network-status');
  await session.click('btnLock');
  const afterButton = await lockView(session);
  assert.deepEqual(
    { ...afterButton, footer: undefined, walletStatus: undefined, chip: undefined, view: undefined },
    { ...CLEARED, footer: undefined, walletStatus: undefined, chip: undefined, view: undefined },
  );
  assert.deepEqual(
    [afterButton.footer, afterButton.walletStatus, afterButton.chip, afterButton.view],
    ['TSL · профиль v3', 'Пароль изменён.', chipBefore, 'receive'],
    'the footer, the settings status, the node status and the view stay',
  );
  assert.equal((await cardState(session)).card, 'unlock');
  assert.equal((await cardState(session)).unlockPath, walletPath);
  assert.equal(await storedPath(session), walletPath);

  // Reopened: the sub-address comes back from the note store.
  await submitUnlock(session, PASSWORD);
  await session.waitUntil(() => document.getElementById('setup-overlay').hidden);
  assert.equal(lastReply('open_wallet').value.subaddressIndex, 0);
  assert.equal(await session.page.inputValue('#subaddress-value'), created.address);
  assert.equal(await session.page.isDisabled('#export-subaddress-record'), false);

  // Idle: a phrase dialog open with its password typed, the QR dialog too.
  await session.page.evaluate(() => {
    document.getElementById('qr-dialog').showModal();
  });
  await session.page.evaluate(() => {
    document.getElementById('recovery-dialog').showModal();
    document.getElementById('recovery-password').value = 'осталось';
  });
  await session.page.keyboard.press('Shift');
  // Pointer movement and the wheel are no activity.
  await session.page.clock.runFor(300_000);
  await session.page.mouse.move(300, 300);
  await session.page.mouse.wheel(0, 200);
  await session.page.clock.runFor(299_999);
  assert.equal(await session.text('wallet-state'), 'кошелёк открыт', 'not before 600 s');
  await session.page.clock.runFor(15_001);
  await session.waitUntil(() => document.getElementById('wallet-state').textContent === 'кошелёк закрыт');
  const afterIdle = await lockView(session);
  assert.deepEqual(
    { ...afterIdle, footer: undefined, walletStatus: undefined, chip: undefined, view: undefined },
    { ...CLEARED, footer: undefined, walletStatus: undefined, chip: undefined, view: undefined },
  );
  assert.equal((await cardState(session)).unlockPath, walletPath);
  assert.equal(await storedPath(session), walletPath);
  assert.equal(openCount(session), 2, 'the idle lock runs no command');
});
