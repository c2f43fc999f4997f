// Backup and password change on the fake bridge: the save dialog and its
// suggested folder, cancelling, native refusals, the order of the password
// checks, busy texts, and the fields emptied after every request.
import assert from 'node:assert/strict';
import test from 'node:test';
import { BROWSER_TEST, openPage } from './harness.js';
import {
  buttonState,
  DATA_DIRECTORY,
  DEFAULT_PATH,
  deferred,
  dialogOpen,
  fieldValue,
  openWalletThroughCreate,
  pressHidden,
  showSettings,
  walletTable,
} from './wallet-fixtures.js';

const PASSWORD = 'correct horse battery';
const NEW_PASSWORD = 'a different long password';
const BACKUP_PATH = '/home/tester/Документы/tessal-wallet-backup.tslw';

function errorLine(session, id) {
  return session.page.evaluate((line) => {
    const element = document.getElementById(line);
    return element.hidden ? null : element.textContent;
  }, id);
}

function walletStatus(session) {
  return errorLine(session, 'wallet-status');
}

async function openBackup(session) {
  await showSettings(session);
  await session.click('backup-open');
  assert.equal(await dialogOpen(session, 'backup-dialog'), true);
  assert.equal(await session.page.evaluate(() => document.activeElement.id), 'backup-password');
}

async function submitBackup(session, password = PASSWORD) {
  await session.page.fill('#backup-password', password);
  await session.click('backup-submit');
}

async function openChangePassword(session) {
  await showSettings(session);
  await session.click('change-password-open');
  assert.equal(await dialogOpen(session, 'change-password-dialog'), true);
  assert.equal(await session.page.evaluate(() => document.activeElement.id), 'current-password');
}

async function submitChange(session, current, next, confirmation = next) {
  await session.page.fill('#current-password', current);
  await session.page.fill('#new-password', next);
  await session.page.fill('#new-password-confirm', confirmation);
  await session.click('change-password-submit');
}

function callsOf(session, command) {
  return session.calls.filter((call) => call.command === command);
}

test('backup: the save dialog in the suggested folder, then the copy, and the dialog closes', BROWSER_TEST, async (t) => {
  const { table } = walletTable({
    wallet_save_dialog_default_path: ({ filename }) => `${DATA_DIRECTORY}/${filename}`,
    'plugin:dialog|save': BACKUP_PATH,
    backup_wallet_file: null,
  });
  const session = await openPage(t, { bridge: table });
  await openWalletThroughCreate(session, PASSWORD);
  await openBackup(session);
  await submitBackup(session);
  await session.waitUntil(() => !document.getElementById('wallet-status').hidden);
  assert.deepEqual(callsOf(session, 'wallet_save_dialog_default_path')[0].args, { filename: 'tessal-wallet-backup.tslw' });
  assert.deepEqual(callsOf(session, 'plugin:dialog|save')[0].args, {
    options: {
      title: 'Сохранить резервную копию Tessal',
      filters: [{ name: 'Файл Tessal Wallet', extensions: ['tslw'] }],
      defaultPath: `${DATA_DIRECTORY}/tessal-wallet-backup.tslw`,
    },
  });
  assert.deepEqual(callsOf(session, 'backup_wallet_file')[0].args, {
    sourcePath: DEFAULT_PATH,
    destinationPath: BACKUP_PATH,
    password: PASSWORD,
  });
  assert.equal(await walletStatus(session), 'Зашифрованная резервная копия создана.');
  assert.equal(await dialogOpen(session, 'backup-dialog'), false);
  assert.equal(await fieldValue(session, 'backup-password'), '');
  assert.deepEqual(await buttonState(session, 'backup-submit'), { text: 'Создать копию', disabled: false });
});

test('backup: busy texts while choosing and while saving', BROWSER_TEST, async (t) => {
  const choosing = deferred();
  const saving = deferred();
  const { table } = walletTable({
    wallet_save_dialog_default_path: null,
    'plugin:dialog|save': () => choosing.promise,
    backup_wallet_file: () => saving.promise,
  });
  const session = await openPage(t, { bridge: table });
  await openWalletThroughCreate(session, PASSWORD);
  await openBackup(session);
  await submitBackup(session);
  await session.waitForCall('plugin:dialog|save');
  // Without a suggested folder the dialog gets the bare file name.
  assert.equal(callsOf(session, 'plugin:dialog|save')[0].args.options.defaultPath, 'tessal-wallet-backup.tslw');
  assert.deepEqual(await buttonState(session, 'backup-submit'), { text: 'Выберите место…', disabled: true });
  choosing.resolve(BACKUP_PATH);
  await session.waitForCall('backup_wallet_file');
  await session.waitUntil(() => document.getElementById('backup-submit').textContent === 'Сохраняем копию…');
  assert.deepEqual(await buttonState(session, 'backup-submit'), { text: 'Сохраняем копию…', disabled: true });
  saving.resolve(null);
  await session.waitUntil(() => !document.getElementById('backup-submit').disabled);
  assert.equal(await walletStatus(session), 'Зашифрованная резервная копия создана.');
});

test('backup: a cancelled save dialog leaves the dialog open, the field empty and sends nothing more', BROWSER_TEST, async (t) => {
  const { table } = walletTable({ wallet_save_dialog_default_path: null, 'plugin:dialog|save': null });
  const session = await openPage(t, { bridge: table });
  await openWalletThroughCreate(session, PASSWORD);
  await openBackup(session);
  await submitBackup(session);
  await session.waitForCall('plugin:dialog|save');
  await session.waitUntil(() => !document.getElementById('backup-submit').disabled);
  assert.equal(await dialogOpen(session, 'backup-dialog'), true);
  assert.equal(await fieldValue(session, 'backup-password'), '');
  assert.equal(await errorLine(session, 'backup-error'), null);
  assert.deepEqual(await buttonState(session, 'backup-submit'), { text: 'Создать копию', disabled: false });
  assert.deepEqual(callsOf(session, 'backup_wallet_file'), []);
  assert.equal(await walletStatus(session), null);
});

test('backup: a lock while the save dialog is up writes nothing', BROWSER_TEST, async (t) => {
  const choosing = deferred();
  const { table } = walletTable({
    wallet_save_dialog_default_path: null,
    'plugin:dialog|save': () => choosing.promise,
    backup_wallet_file: null,
  });
  const session = await openPage(t, { bridge: table });
  await openWalletThroughCreate(session, PASSWORD);
  await openBackup(session);
  await submitBackup(session);
  await session.waitForCall('plugin:dialog|save');
  await pressHidden(session, 'btnLock');
  await session.element('setup-overlay').waitFor({ state: 'visible' });
  choosing.resolve(BACKUP_PATH);
  await session.waitUntil(() => !document.getElementById('backup-submit').disabled);
  await session.settle();
  assert.deepEqual(callsOf(session, 'backup_wallet_file'), []);
  assert.equal(await dialogOpen(session, 'backup-dialog'), false);
  assert.equal(await fieldValue(session, 'backup-password'), '');
  assert.equal(await walletStatus(session), null);
});

// [case, table entries, shown text]
const BACKUP_FAILURES = [
  [
    'an existing destination',
    { backup_wallet_file: () => Promise.reject('файл по выбранному пути уже существует; выберите новое имя') },
    'файл по выбранному пути уже существует; выберите новое имя',
  ],
  [
    'a failing folder suggestion',
    { wallet_save_dialog_default_path: () => Promise.reject('недопустимое имя файла') },
    'недопустимое имя файла',
  ],
  ['a failing save dialog', { 'plugin:dialog|save': () => Promise.reject(null) }, 'Не удалось создать резервную копию.'],
];

test('backup failures are shown in the dialog, which stays open with an empty field', BROWSER_TEST, async (t) => {
  for (const [name, entries, expected] of BACKUP_FAILURES) {
    await t.test(name, async (st) => {
      const { table } = walletTable({
        wallet_save_dialog_default_path: null,
        'plugin:dialog|save': BACKUP_PATH,
        backup_wallet_file: null,
        ...entries,
      });
      const session = await openPage(st, { bridge: table });
      await openWalletThroughCreate(session, PASSWORD);
      await openBackup(session);
      await submitBackup(session);
      await session.waitUntil(() => !document.getElementById('backup-error').hidden);
      assert.equal(await errorLine(session, 'backup-error'), expected);
      assert.equal(await dialogOpen(session, 'backup-dialog'), true);
      assert.equal(await fieldValue(session, 'backup-password'), '');
      assert.deepEqual(await buttonState(session, 'backup-submit'), { text: 'Создать копию', disabled: false });
      assert.equal(await walletStatus(session), null);
    });
  }
});

// [case, current, new, confirmation, error]
const CHANGE_REFUSALS = [
  ['a current password over 1024 bytes', 'ж'.repeat(513), NEW_PASSWORD, NEW_PASSWORD, 'Пароль не должен превышать 1024 байта в UTF-8.'],
  ['an 11-byte new password', PASSWORD, 'abcdefghijk', 'abcdefghijk', 'Задайте пароль длиной не менее 12 байт в UTF-8.'],
  ['the new rule before the confirmation', PASSWORD, 'short', 'other', 'Задайте пароль длиной не менее 12 байт в UTF-8.'],
  ['a confirmation that differs', PASSWORD, NEW_PASSWORD, `${NEW_PASSWORD}.`, 'Новые пароли не совпадают.'],
  ['the confirmation before sameness', PASSWORD, PASSWORD, `${PASSWORD}.`, 'Новые пароли не совпадают.'],
  ['the same password', PASSWORD, PASSWORD, PASSWORD, 'Новый пароль должен отличаться от текущего.'],
];

test('password change checks its fields in order and sends nothing on a problem', BROWSER_TEST, async (t) => {
  const { table } = walletTable({ change_wallet_password: null });
  const session = await openPage(t, { bridge: table });
  await openWalletThroughCreate(session, PASSWORD);
  await openChangePassword(session);
  for (const [name, current, next, confirmation, expected] of CHANGE_REFUSALS) {
    await submitChange(session, current, next, confirmation);
    assert.equal(await errorLine(session, 'change-password-error'), expected, name);
    assert.equal(await fieldValue(session, 'current-password'), current, name);
    assert.deepEqual(
      await buttonState(session, 'change-password-submit'),
      { text: 'Сохранить новый пароль', disabled: false },
      name,
    );
  }
  assert.deepEqual(callsOf(session, 'change_wallet_password'), []);
  // A one-character current password is enough for the page; the file decides.
  await submitChange(session, 'x', NEW_PASSWORD);
  await session.waitForCall('change_wallet_password');
});

test('password change: success closes the dialog and says which password to use next', BROWSER_TEST, async (t) => {
  const pending = deferred();
  const { table } = walletTable({ change_wallet_password: () => pending.promise });
  const session = await openPage(t, { bridge: table });
  await openWalletThroughCreate(session, PASSWORD);
  await openChangePassword(session);
  await submitChange(session, PASSWORD, NEW_PASSWORD);
  await session.waitForCall('change_wallet_password');
  assert.deepEqual(callsOf(session, 'change_wallet_password')[0].args, {
    path: DEFAULT_PATH,
    currentPassword: PASSWORD,
    newPassword: NEW_PASSWORD,
  });
  assert.deepEqual(await buttonState(session, 'change-password-submit'), { text: 'Перешифровываем файл…', disabled: true });
  pending.resolve(null);
  await session.waitUntil(() => !document.getElementById('wallet-status').hidden);
  assert.equal(await walletStatus(session), 'Пароль файла изменён. При следующем открытии используйте новый пароль.');
  assert.equal(await dialogOpen(session, 'change-password-dialog'), false);
  for (const field of ['current-password', 'new-password', 'new-password-confirm']) {
    assert.equal(await fieldValue(session, field), '', field);
  }
  assert.deepEqual(await buttonState(session, 'change-password-submit'), { text: 'Сохранить новый пароль', disabled: false });
  // The wallet stays open.
  assert.equal(await session.visible('setup-overlay'), false);
});

test('password change: a refusal is shown and every field is emptied', BROWSER_TEST, async (t) => {
  const refusal = 'старый пароль неверен или файл не удалось безопасно обновить';
  const { table } = walletTable({ change_wallet_password: () => Promise.reject(refusal) });
  const session = await openPage(t, { bridge: table });
  await openWalletThroughCreate(session, PASSWORD);
  await openChangePassword(session);
  await submitChange(session, 'not the password', NEW_PASSWORD);
  await session.waitUntil(() => !document.getElementById('change-password-error').hidden);
  assert.equal(await errorLine(session, 'change-password-error'), refusal);
  assert.equal(await dialogOpen(session, 'change-password-dialog'), true);
  for (const field of ['current-password', 'new-password', 'new-password-confirm']) {
    assert.equal(await fieldValue(session, field), '', field);
  }
  assert.equal(await walletStatus(session), null);
});
