// Create, restore, the phrase dialogs, backup, password change and the
// recipient record check against the real commands and real files: each test
// starts its own runner with a temporary HOME; only the native file dialogs
// are answered by the test.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { BROWSER_TEST, openPage } from './harness.js';
import {
  closedPort,
  forwardToRunner,
  NATIVE_RUNNER,
  NATIVE_RUNNER_MISSING,
  NativeRunner,
  scratchFolder,
  startNativeRunner,
} from './native-runner.js';
import { startupDone } from './session-steps.js';
import {
  buttonState,
  createThroughPage,
  dialogOpen,
  fieldValue,
  hidePage,
  showPageAgain,
  showSettings,
  toastTexts,
  until,
  waitForSetupCard,
} from './wallet-fixtures.js';

const PASSWORD = 'правильный пароль кошелька';
const NEW_PASSWORD = 'новый пароль, подлиннее прежнего';
const WRONG_PASSWORD_TEXT = 'неверный пароль или повреждённый файл кошелька';
const PHRASE_REFUSED_TEXT = 'фраза восстановления недействительна или контрольная сумма не совпадает';
const RECORD_REFUSED_TEXT = 'подпись, сеть, срок или привязка записи к адресу не прошли проверку';
// Wallet work under Argon2id in a sanitizer build takes seconds per call.
const NATIVE_TEST = { ...BROWSER_TEST, timeout: 300_000, skip: NATIVE_RUNNER_MISSING };
const NATIVE_WAIT = 120_000;

const FAKETIME_LIBRARY = '/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1';
const FAKETIME_MISSING = fs.existsSync(FAKETIME_LIBRARY) ? false : `${FAKETIME_LIBRARY} is missing (Debian package faketime)`;

function sha256(file) {
  return createHash('sha256').update(fs.readFileSync(file)).digest('hex');
}

// Every entry of a folder with the digest of its bytes.
function folderDigests(folder) {
  if (!fs.existsSync(folder)) return {};
  return Object.fromEntries(fs.readdirSync(folder).sort().map((name) => [name, sha256(path.join(folder, name))]));
}

/**
 * The page on the bench build with a runner of its own behind the bridge;
 * prepare(runner, location) runs before the page starts.
 * dialogs.open / dialogs.save: the paths the native dialogs answer, in turn
 * (null once empty, as a cancel). hold(command): the next call of that
 * command waits until the test resolves the returned gate.
 */
async function flowPage(t, root, { home = path.join(root, 'home'), prepare = null } = {}) {
  const runner = await startNativeRunner(t, root, { home });
  const location = await runner.invoke('wallet_default_path', {});
  if (prepare) await prepare(runner, location);
  const dialogs = { open: [], save: [] };
  const { forward, hold, replies } = forwardToRunner(runner);
  const session = await openPage(t, {
    build: 'bench',
    bridge: {
      'plugin:dialog|open': () => dialogs.open.shift() ?? null,
      'plugin:dialog|save': () => dialogs.save.shift() ?? null,
    },
    forward,
  });
  await startupDone(session);
  const repliesOf = (command) => replies.filter((entry) => entry.command === command).map((entry) => entry.reply);
  return { runner, session, dialogs, hold, repliesOf, defaultPath: location.path, walletsFolder: location.directory };
}

// Waits, polling, for a page condition that needs native work (bounded).
function waitLong(session, pageFunction, argument) {
  return session.page.waitForFunction(pageFunction, argument, { polling: 20, timeout: NATIVE_WAIT });
}

function callCount(session, command) {
  return session.calls.filter((call) => call.command === command).length;
}

function shownLine(session, id) {
  return session.page.evaluate((line) => {
    const element = document.getElementById(line);
    return element.hidden ? null : element.textContent;
  }, id);
}

// Creates through the page and reads the phrase the created dialog shows;
// leaves the dialog closed and the wallet open.
async function createAndReadPhrase(session, password = PASSWORD) {
  await createThroughPage(session, password);
  await session.element('created-recovery-dialog').waitFor({ state: 'visible', timeout: NATIVE_WAIT });
  const phrase = await fieldValue(session, 'created-recovery-words');
  const address = await session.text('dash-address');
  await session.page.check('#recovery-saved');
  await session.click('finish-create');
  await session.element('created-recovery-dialog').waitFor({ state: 'hidden' });
  return { phrase, address };
}

async function unlockWith(session, password) {
  await session.element('unlock-card').waitFor({ state: 'visible' });
  await session.page.fill('#unlock-password', password);
  await session.click('unlock-submit');
  await waitLong(session, () => !document.getElementById('unlock-submit').disabled);
}

test('create over an existing default wallet: declining writes nothing; replacing archives wallet and notes, names the file, shows the new phrase once', NATIVE_TEST, async (t) => {
  const root = scratchFolder(t);
  let old = null;
  const page = await flowPage(t, root, {
    // The old default wallet, made before the page starts.
    prepare: async (runner, location) => {
      old = await runner.invoke('create_wallet', { path: location.path, password: 'пароль старого кошелька' });
    },
  });
  const { session, walletsFolder, defaultPath } = page;
  const before = folderDigests(walletsFolder);
  assert.deepEqual(Object.keys(before), ['Tessal Wallet.tslw', 'Tessal Wallet.tslw.notes-v1']);

  await createThroughPage(session, PASSWORD);
  await session.element('replace-dialog').waitFor({ state: 'visible' });
  assert.equal(await session.text('replace-path'), defaultPath);
  await session.click('replace-cancel');
  await waitLong(session, () => !document.getElementById('create-submit').disabled);
  assert.equal(await dialogOpen(session, 'create-dialog'), true);
  assert.equal(await fieldValue(session, 'create-password'), '');
  assert.equal(await fieldValue(session, 'create-confirm'), '');
  assert.equal(callCount(session, 'wallet_archive_default_wallet') + callCount(session, 'create_wallet'), 0);
  assert.deepEqual(folderDigests(walletsFolder), before);

  await session.page.fill('#create-password', PASSWORD);
  await session.page.fill('#create-confirm', PASSWORD);
  const earliest = Math.floor(Date.now() / 1000);
  await session.click('create-submit');
  await session.click('replace-confirm');
  await session.element('created-recovery-dialog').waitFor({ state: 'visible', timeout: NATIVE_WAIT });
  const latest = Math.floor(Date.now() / 1000);

  const after = folderDigests(walletsFolder);
  const archived = Object.keys(after).filter((name) => name.endsWith('.bak'));
  assert.equal(archived.length, 2, JSON.stringify(after));
  const stamp = /^Tessal Wallet\.tslw\.(\d+)\.bak$/.exec(archived.find((name) => !name.includes('notes')))?.[1];
  assert.ok(stamp, JSON.stringify(archived));
  assert.ok(Number(stamp) >= earliest && Number(stamp) <= latest, `${stamp} outside ${earliest}..${latest}`);
  assert.deepEqual(Object.keys(after), [
    'Tessal Wallet.tslw',
    `Tessal Wallet.tslw.${stamp}.bak`,
    `Tessal Wallet.tslw.${stamp}.notes-v1.bak`,
    'Tessal Wallet.tslw.notes-v1',
  ]);
  // The old files moved aside unchanged; a new wallet took the default name.
  assert.equal(after[`Tessal Wallet.tslw.${stamp}.bak`], before['Tessal Wallet.tslw']);
  assert.equal(after[`Tessal Wallet.tslw.${stamp}.notes-v1.bak`], before['Tessal Wallet.tslw.notes-v1']);
  assert.notEqual(after['Tessal Wallet.tslw'], before['Tessal Wallet.tslw']);

  assert.deepEqual(await toastTexts(session), [
    { text: `Существующий файл сохранён как резервная копия: Tessal Wallet.tslw.${stamp}.bak`, error: false },
  ]);
  const phrase = await fieldValue(session, 'created-recovery-words');
  assert.equal(phrase.split(' ').length, 24);
  assert.equal(callCount(session, 'wallet_recovery_phrase'), 1);
  const created = page.repliesOf('create_wallet')[0].value;
  assert.equal(await session.text('dash-address'), created.receiveAddress);
  assert.notEqual(created.receiveAddress, old.receiveAddress);

  await session.page.check('#recovery-saved');
  await session.click('finish-create');
  await session.element('created-recovery-dialog').waitFor({ state: 'hidden' });
  assert.equal(await fieldValue(session, 'created-recovery-words'), '');
  assert.equal(callCount(session, 'wallet_recovery_phrase'), 1);
  // Nothing on the page holds the phrase any more.
  assert.equal(
    await session.page.evaluate(
      (words) =>
        document.body.textContent.includes(words) ||
        Array.from(document.querySelectorAll('input, textarea')).some((field) => field.value.includes(words)),
      phrase,
    ),
    false,
  );
});

test('the created phrase restores in a fresh HOME to the same address; 23 or misspelt words are refused', NATIVE_TEST, async (t) => {
  const root = scratchFolder(t);
  const first = await flowPage(t, root, { home: path.join(root, 'first') });
  const { phrase, address } = await createAndReadPhrase(first.session);
  assert.match(address, /^tsl2:[A-Za-z0-9_-]{75}$/);

  const second = await flowPage(t, root, { home: path.join(root, 'second') });
  const { session, walletsFolder, defaultPath } = second;
  await waitForSetupCard(session);
  await session.click('setup-restore');
  const words = phrase.split(' ');
  const misspelt = [...words];
  misspelt[5] = `${misspelt[5].slice(0, -1)}${misspelt[5].endsWith('x') ? 'y' : 'x'}`;
  for (const [name, typed] of [
    ['23 words', words.slice(0, 23).join(' ')],
    ['a misspelt word', misspelt.join(' ')],
  ]) {
    await session.page.fill('#restore-phrase', typed);
    await session.page.fill('#restore-password', PASSWORD);
    await session.page.fill('#restore-confirm', PASSWORD);
    await session.click('restore-submit');
    await waitLong(session, () => !document.getElementById('restore-error').hidden);
    assert.equal(await shownLine(session, 'restore-error'), PHRASE_REFUSED_TEXT, name);
    assert.equal(await fieldValue(session, 'restore-phrase'), '', name);
    assert.equal(await dialogOpen(session, 'restore-dialog'), true, name);
    assert.deepEqual(folderDigests(walletsFolder), {}, name);
    await waitLong(session, () => !document.getElementById('restore-submit').disabled);
  }

  // Typed over three lines with extra blanks.
  await session.page.fill('#restore-phrase', `  ${words.slice(0, 8).join('  ')}\n${words.slice(8, 16).join(' ')}\n\t${words.slice(16).join(' ')} `);
  await session.page.fill('#restore-password', PASSWORD);
  await session.page.fill('#restore-confirm', PASSWORD);
  await session.click('restore-submit');
  await waitLong(session, () => document.getElementById('setup-overlay').hidden);
  assert.equal(await session.text('dash-address'), address);
  assert.equal(await shownLine(session, 'wallet-status'), 'Кошелёк восстановлен в новом зашифрованном файле.');
  assert.deepEqual(Object.keys(folderDigests(walletsFolder)), ['Tessal Wallet.tslw', 'Tessal Wallet.tslw.notes-v1']);
  assert.equal(path.join(walletsFolder, 'Tessal Wallet.tslw'), defaultPath);
  // The restored file opens with the new password and gives the same phrase.
  assert.equal(await second.runner.invoke('wallet_recovery_phrase', { path: defaultPath, password: PASSWORD }), phrase);
});

test('the recovery phrase dialog on the real file: 90 s, hiding the page, and a late answer after reopening', NATIVE_TEST, async (t) => {
  const root = scratchFolder(t);
  const page = await flowPage(t, root);
  const { session } = page;
  const { phrase } = await createAndReadPhrase(session);
  await showSettings(session);
  const recovery = () =>
    session.page.evaluate(() => ({
      open: document.getElementById('recovery-dialog').open,
      words: document.getElementById('recovery-words').value,
      shown: !document.getElementById('recovery-result').hidden,
      error: document.getElementById('recovery-error').hidden ? null : document.getElementById('recovery-error').textContent,
    }));
  const ask = async (password) => {
    await session.page.fill('#recovery-password', password);
    await session.click('recovery-submit');
    await waitLong(session, () => document.getElementById('recovery-submit').textContent !== 'Проверяем пароль…');
  };

  await session.click('recovery-open');
  await ask('не тот пароль');
  assert.deepEqual(await recovery(), { open: true, words: '', shown: false, error: WRONG_PASSWORD_TEXT });
  await ask(PASSWORD);
  assert.deepEqual(await recovery(), { open: true, words: phrase, shown: true, error: null });
  await session.page.clock.runFor(89_000);
  assert.equal((await recovery()).words, phrase);
  await session.page.clock.runFor(1_000);
  await session.element('recovery-dialog').waitFor({ state: 'hidden' });
  assert.deepEqual(await recovery(), { open: false, words: '', shown: false, error: null });

  await session.click('recovery-open');
  await ask(PASSWORD);
  assert.equal((await recovery()).shown, true);
  await hidePage(session);
  await session.element('recovery-dialog').waitFor({ state: 'hidden' });
  assert.deepEqual(await recovery(), { open: false, words: '', shown: false, error: null });
  await showPageAgain(session);

  // The answer of a closed dialog arrives after it was opened again.
  await session.click('recovery-open');
  const gate = page.hold('wallet_recovery_phrase');
  const asked = callCount(session, 'wallet_recovery_phrase');
  await session.page.fill('#recovery-password', PASSWORD);
  await session.click('recovery-submit');
  await session.callLog.waitFor(() => callCount(session, 'wallet_recovery_phrase') > asked);
  await session.page.locator('#recovery-dialog .dialog-close').click();
  await waitLong(session, () => !document.getElementById('recovery-submit').disabled);
  await session.click('recovery-open');
  const answered = page.repliesOf('wallet_recovery_phrase').length;
  gate.resolve();
  await until(() => page.repliesOf('wallet_recovery_phrase').length > answered, NATIVE_WAIT);
  await session.settle();
  await session.settle();
  assert.equal(page.repliesOf('wallet_recovery_phrase').at(-1).value, phrase);
  assert.deepEqual(await recovery(), { open: true, words: '', shown: false, error: null });
  assert.deepEqual(await buttonState(session, 'recovery-submit'), { text: 'Проверить и показать', disabled: false });
});

test('backup onto an existing file is refused and keeps its bytes; the backup opens with the same password and address', NATIVE_TEST, async (t) => {
  const root = scratchFolder(t);
  const page = await flowPage(t, root);
  const { session, dialogs } = page;
  const { address } = await createAndReadPhrase(session);
  const existing = path.join(root, 'existing.tslw');
  fs.writeFileSync(existing, 'не резервная копия\n');
  const existingDigest = sha256(existing);

  await showSettings(session);
  await session.click('backup-open');
  dialogs.save.push(existing);
  await session.page.fill('#backup-password', PASSWORD);
  await session.click('backup-submit');
  await waitLong(session, () => !document.getElementById('backup-error').hidden);
  assert.equal(await shownLine(session, 'backup-error'), 'файл по выбранному пути уже существует; выберите новое имя');
  assert.equal(sha256(existing), existingDigest);
  assert.equal(await fieldValue(session, 'backup-password'), '');
  const saveCall = session.calls.find((call) => call.command === 'plugin:dialog|save');
  const suggested = page.repliesOf('wallet_save_dialog_default_path')[0].value;
  assert.equal(saveCall.args.options.defaultPath, suggested || 'tessal-wallet-backup.tslw');

  const backup = path.join(root, 'Копии', 'tessal-wallet-backup.tslw');
  fs.mkdirSync(path.dirname(backup));
  dialogs.save.push(backup);
  await session.page.fill('#backup-password', PASSWORD);
  await session.click('backup-submit');
  await waitLong(session, () => !document.getElementById('wallet-status').hidden);
  assert.equal(await shownLine(session, 'wallet-status'), 'Зашифрованная резервная копия создана.');
  assert.equal(await dialogOpen(session, 'backup-dialog'), false);
  assert.ok(fs.statSync(backup).isFile());

  // Locked, then the backup opened as another file with the same password.
  await session.click('btnLock');
  await session.element('unlock-card').waitFor({ state: 'visible' });
  dialogs.open.push(backup);
  await session.click('unlock-choose-other');
  await session.element('open-dialog').waitFor({ state: 'visible' });
  await session.page.fill('#open-password', PASSWORD);
  await session.click('open-submit');
  await waitLong(session, () => document.getElementById('setup-overlay').hidden);
  assert.equal(await session.text('dash-address'), address);
  assert.equal(await session.text('active-wallet-path'), 'Открыт файл: tessal-wallet-backup.tslw');
});

test('password change on the real file: a wrong current password changes nothing; then only the new one opens', NATIVE_TEST, async (t) => {
  const root = scratchFolder(t);
  const page = await flowPage(t, root);
  const { session, defaultPath } = page;
  const { address } = await createAndReadPhrase(session);
  const original = sha256(defaultPath);
  await showSettings(session);
  await session.click('change-password-open');

  const submit = async (current, next) => {
    await session.page.fill('#current-password', current);
    await session.page.fill('#new-password', next);
    await session.page.fill('#new-password-confirm', next);
    await session.click('change-password-submit');
    await waitLong(session, () => document.getElementById('change-password-submit').textContent === 'Сохранить новый пароль');
  };
  await submit('не тот пароль', NEW_PASSWORD);
  assert.equal(await shownLine(session, 'change-password-error'), 'старый пароль неверен или файл не удалось безопасно обновить');
  assert.equal(sha256(defaultPath), original);
  assert.equal(await dialogOpen(session, 'change-password-dialog'), true);

  await submit(PASSWORD, NEW_PASSWORD);
  assert.equal(await dialogOpen(session, 'change-password-dialog'), false);
  assert.equal(await shownLine(session, 'wallet-status'), 'Пароль файла изменён. При следующем открытии используйте новый пароль.');
  assert.notEqual(sha256(defaultPath), original);

  await session.click('btnLock');
  await unlockWith(session, PASSWORD);
  assert.equal(await shownLine(session, 'unlock-error'), WRONG_PASSWORD_TEXT);
  assert.equal(await session.visible('setup-overlay'), true);
  await unlockWith(session, NEW_PASSWORD);
  await waitLong(session, () => document.getElementById('setup-overlay').hidden);
  assert.equal(await session.text('dash-address'), address);
});

// The sanitizer settings of the test run, passed on; the preloaded clock
// library comes before the sanitizer runtime, which must not refuse that.
function sanitizerSettings() {
  const settings = {};
  for (const name of ['UBSAN_OPTIONS', 'LSAN_OPTIONS']) {
    if (process.env[name] !== undefined) settings[name] = process.env[name];
  }
  settings.ASAN_OPTIONS = [process.env.ASAN_OPTIONS, 'verify_asan_link_order=0'].filter(Boolean).join(':');
  return settings;
}

// A runner whose clock stands 31 days back: the records it signs expired a
// day ago. libfaketime under the sanitizer runtime aborts the runner as it
// shuts down, after every reply; its exit is therefore not checked.
async function startRunnerInThePast(t, root) {
  const home = path.join(root, 'past');
  fs.mkdirSync(home, { recursive: true });
  const child = spawn(NATIVE_RUNNER, [`--explorer-port=${await closedPort()}`], {
    env: {
      PATH: process.env.PATH ?? '/usr/bin:/bin',
      HOME: home,
      XDG_DATA_HOME: path.join(home, '.local', 'share'),
      LANG: 'C.UTF-8',
      ...sanitizerSettings(),
      LD_PRELOAD: FAKETIME_LIBRARY,
      FAKETIME: '-31d',
      FAKETIME_DONT_FAKE_MONOTONIC: '1',
    },
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  await new Promise((resolve, reject) => {
    child.once('spawn', resolve);
    child.once('error', reject);
  });
  let runner;
  try {
    runner = new NativeRunner(child);
  } catch (failure) {
    child.kill();
    throw failure;
  }
  t.after(() => runner.close().catch(() => {}));
  return runner;
}

// Another wallet makes a wallet and exports its receive record to `name`.
async function exportRecord(runner, folder, name) {
  const made = await runner.invoke('create_wallet', { path: path.join(folder, `${name}.tslw`), password: PASSWORD });
  const recordPath = path.join(folder, `${name}.tslr`);
  await runner.invoke('save_receive_address_record', { path: recordPath, address: made.receiveAddress, record: made.receiveRecord });
  return { address: made.receiveAddress, recordPath, walletPath: path.join(folder, `${name}.tslw`) };
}

test('the recipient check accepts another wallet\'s record for its address and refuses another address, an expired record and a .tslw file', { ...NATIVE_TEST, skip: NATIVE_RUNNER_MISSING || FAKETIME_MISSING }, async (t) => {
  const root = scratchFolder(t);
  const received = path.join(root, 'Загрузки');
  fs.mkdirSync(received);
  const other = await startNativeRunner(t, root, { home: path.join(root, 'other') });
  const alice = await exportRecord(other, received, 'alice');
  const past = await startRunnerInThePast(t, root);
  const stale = await exportRecord(past, received, 'stale');
  const aliceCheck = await other.invoke('verify_recipient_address_record', { address: alice.address, recordPath: alice.recordPath });

  const page = await flowPage(t, root);
  const { session, dialogs } = page;
  // The check needs no open wallet; the card is put aside to reach the view.
  await session.revealViews();
  await session.page.locator('#sidebar .nav-item[data-view="send"]').click();
  const status = () => session.text('recipient-record-status');
  const check = async (recordPath, address) => {
    dialogs.open.push(recordPath);
    const chosen = callCount(session, 'plugin:dialog|open');
    await session.click('choose-recipient-record');
    await session.callLog.waitFor(() => callCount(session, 'plugin:dialog|open') > chosen);
    await waitLong(session, 
      (name) => document.getElementById('recipient-record-name').textContent === name,
      path.basename(recordPath),
    );
    await session.page.fill('#recipient-address', address);
    const verified = callCount(session, 'verify_recipient_address_record');
    await session.click('verify-recipient-record');
    await session.callLog.waitFor(() => callCount(session, 'verify_recipient_address_record') > verified);
    await waitLong(session, () => !document.getElementById('verify-recipient-record').disabled);
    return status();
  };

  const expiry = await session.page.evaluate(
    (seconds) => new Intl.DateTimeFormat('ru-RU', { dateStyle: 'medium', timeStyle: 'short' }).format(new Date(seconds * 1000)),
    aliceCheck.expiresAtUnixSeconds,
  );
  assert.equal(
    await check(alice.recordPath, alice.address),
    `Подпись и адресная привязка верны · запись ${aliceCheck.sequence} · действует до ${expiry}. Проверено локально; сетевой поиск и проверка отзыва не выполнялись.`,
  );
  assert.equal(await check(alice.recordPath, stale.address), RECORD_REFUSED_TEXT);
  assert.equal(await check(stale.recordPath, stale.address), RECORD_REFUSED_TEXT);
  assert.equal(await check(alice.walletPath, alice.address), 'выберите абсолютный путь с расширением .tslr');
  // The record itself is still good for its own wallet's address.
  assert.equal(
    await check(alice.recordPath, alice.address),
    `Подпись и адресная привязка верны · запись ${aliceCheck.sequence} · действует до ${expiry}. Проверено локально; сетевой поиск и проверка отзыва не выполнялись.`,
  );
  assert.deepEqual(
    session.calls.filter((call) => call.command === 'verify_recipient_address_record').map((call) => call.args),
    [
      { address: alice.address, recordPath: alice.recordPath },
      { address: stale.address, recordPath: alice.recordPath },
      { address: stale.address, recordPath: stale.recordPath },
      { address: alice.address, recordPath: alice.walletPath },
      { address: alice.address, recordPath: alice.recordPath },
    ],
  );
});
