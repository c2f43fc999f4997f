// Creating and restoring at the default location on the fake bridge: the
// checks before anything is sent, the replace dialog, archiving first, the
// phrase's blanks, and what is left in the fields afterwards.
import assert from 'node:assert/strict';
import test from 'node:test';
import { BROWSER_TEST, openPage } from './harness.js';
import {
  buttonState,
  DEFAULT_PATH,
  deferred,
  dialogOpen,
  fieldValue,
  PHRASE_24,
  shortAddress,
  summary,
  toastTexts,
  waitForSetupCard,
  walletTable,
} from './wallet-fixtures.js';

const PASSWORD = 'correct horse battery';
const WALLET_COMMANDS = ['wallet_archive_default_wallet', 'create_wallet', 'restore_wallet_from_recovery_phrase'];

function sentWalletCommands(session) {
  return session.commandNames().filter((name) => WALLET_COMMANDS.includes(name) || name === 'wallet_recovery_phrase');
}

function errorLine(session, id) {
  return session.page.evaluate((line) => {
    const element = document.getElementById(line);
    return element.hidden ? null : element.textContent;
  }, id);
}

function focusedId(session) {
  return session.page.evaluate(() => document.activeElement?.id ?? null);
}

async function openCreateDialog(session) {
  await waitForSetupCard(session);
  await session.click('setup-create');
  assert.equal(await dialogOpen(session, 'create-dialog'), true);
}

async function openRestoreDialog(session) {
  await waitForSetupCard(session);
  await session.click('setup-restore');
  assert.equal(await dialogOpen(session, 'restore-dialog'), true);
}

async function fillCreate(session, password, confirmation = password) {
  await session.page.fill('#create-password', password);
  await session.page.fill('#create-confirm', confirmation);
}

async function fillRestore(session, phrase, password, confirmation = password) {
  await session.page.fill('#restore-phrase', phrase);
  await session.page.fill('#restore-password', password);
  await session.page.fill('#restore-confirm', confirmation);
}

// [case, password, confirmation, error, focused field]
const CREATE_REFUSALS = [
  ['11 ASCII bytes', 'abcdefghijk', 'abcdefghijk', 'Задайте пароль длиной не менее 12 байт в UTF-8.', null],
  ['1,026 bytes in 513 Cyrillic letters', 'ж'.repeat(513), 'ж'.repeat(513), 'Пароль не должен превышать 1024 байта в UTF-8.', null],
  ['a confirmation that differs', PASSWORD, `${PASSWORD}!`, 'Пароли не совпадают.', 'create-confirm'],
  ['the length rule before the comparison', 'short', 'other', 'Задайте пароль длиной не менее 12 байт в UTF-8.', null],
];

test('the create dialog refuses bad passwords before anything is sent', BROWSER_TEST, async (t) => {
  const { table } = walletTable();
  const session = await openPage(t, { bridge: table });
  await openCreateDialog(session);
  for (const [name, password, confirmation, expected, focus] of CREATE_REFUSALS) {
    await fillCreate(session, password, confirmation);
    await session.click('create-submit');
    assert.equal(await errorLine(session, 'create-error'), expected, name);
    if (focus) assert.equal(await focusedId(session), focus, name);
    // The fields stay as typed; the button never went busy.
    assert.equal(await fieldValue(session, 'create-password'), password, name);
    assert.equal(await fieldValue(session, 'create-confirm'), confirmation, name);
    assert.deepEqual(await buttonState(session, 'create-submit'), { text: 'Создать кошелёк', disabled: false }, name);
  }
  // Six Cyrillic letters are twelve bytes: enough.
  await fillCreate(session, 'жжжжжж');
  await session.click('create-submit');
  await session.waitForCall('create_wallet');
  assert.deepEqual(sentWalletCommands(session).slice(0, 1), ['create_wallet']);
});

test('without a default wallet, create writes the default path at once and shows the phrase', BROWSER_TEST, async (t) => {
  const { table } = walletTable();
  const session = await openPage(t, { bridge: table });
  await openCreateDialog(session);
  await fillCreate(session, PASSWORD);
  await session.click('create-submit');
  await session.element('created-recovery-dialog').waitFor({ state: 'visible' });
  assert.deepEqual(sentWalletCommands(session), ['create_wallet', 'wallet_recovery_phrase']);
  assert.equal(await dialogOpen(session, 'replace-dialog'), false);
  assert.deepEqual(await toastTexts(session), []);
  assert.equal(await session.visible('setup-overlay'), false);
  assert.equal(await session.text('dash-address'), shortAddress());
});

test('with a default wallet present, declining the replacement in any way writes nothing', BROWSER_TEST, async (t) => {
  const { table, files } = walletTable({}, { files: [DEFAULT_PATH] });
  const session = await openPage(t, { bridge: table });
  await openCreateDialog(session);
  assert.equal(await session.text('setup-create'), 'Создать новый кошелёк');
  for (const declining of ['replace-cancel', 'Escape', 'the close button']) {
    await fillCreate(session, PASSWORD);
    await session.click('create-submit');
    await session.element('replace-dialog').waitFor({ state: 'visible' });
    assert.equal(await session.text('replace-path'), DEFAULT_PATH, declining);
    assert.deepEqual(await buttonState(session, 'create-submit'), { text: 'Создаём файл…', disabled: true }, declining);
    if (declining === 'replace-cancel') await session.click('replace-cancel');
    else if (declining === 'Escape') await session.page.keyboard.press('Escape');
    else await session.page.locator('#replace-dialog .dialog-close').click();
    await session.waitUntil(() => !document.getElementById('create-submit').disabled);
    assert.equal(await dialogOpen(session, 'replace-dialog'), false, declining);
    assert.equal(await dialogOpen(session, 'create-dialog'), true, declining);
    assert.equal(await fieldValue(session, 'create-password'), '', declining);
    assert.equal(await fieldValue(session, 'create-confirm'), '', declining);
    assert.deepEqual(await buttonState(session, 'create-submit'), { text: 'Создать кошелёк', disabled: false }, declining);
    assert.equal(await errorLine(session, 'create-error'), null, declining);
  }
  assert.deepEqual(sentWalletCommands(session), []);
  assert.deepEqual([...files], [DEFAULT_PATH]);
  assert.equal(await session.visible('setup-overlay'), true);
});

test('confirming the replacement archives first, names only the file, then creates', BROWSER_TEST, async (t) => {
  const { table } = walletTable({}, { files: [DEFAULT_PATH] });
  const session = await openPage(t, { bridge: table });
  await openCreateDialog(session);
  await fillCreate(session, PASSWORD);
  await session.click('create-submit');
  await session.element('replace-dialog').waitFor({ state: 'visible' });
  const before = session.calls.length;
  await session.click('replace-confirm');
  await session.element('created-recovery-dialog').waitFor({ state: 'visible' });
  // The archive, the default wallet read afresh, then create on the default path.
  assert.deepEqual(session.commandNames().slice(before, before + 4), [
    'wallet_archive_default_wallet',
    'wallet_default_path',
    'wallet_file_status',
    'create_wallet',
  ]);
  assert.deepEqual(session.calls.find((call) => call.command === 'wallet_archive_default_wallet').args, {});
  assert.deepEqual(session.calls.find((call) => call.command === 'create_wallet').args, {
    path: DEFAULT_PATH,
    password: PASSWORD,
  });
  assert.deepEqual(await toastTexts(session), [
    { text: 'Существующий файл сохранён как резервная копия: Tessal Wallet.tslw.1740819600.bak', error: false },
  ]);
});

test('an archive answer of null shows no toast and creation goes on', BROWSER_TEST, async (t) => {
  const { table } = walletTable({ wallet_archive_default_wallet: null }, { files: [DEFAULT_PATH] });
  const session = await openPage(t, { bridge: table });
  await openCreateDialog(session);
  await fillCreate(session, PASSWORD);
  await session.click('create-submit');
  await session.click('replace-confirm');
  await session.element('created-recovery-dialog').waitFor({ state: 'visible' });
  assert.deepEqual(await toastTexts(session), []);
  assert.ok(session.commandNames().includes('create_wallet'));
});

test('a failing archive stops creation with the native text in the create dialog', BROWSER_TEST, async (t) => {
  const refusal = 'не удалось переместить файл кошелька /x/Tessal Wallet.tslw.1.bak: отказано в доступе';
  const { table } = walletTable(
    {
      wallet_archive_default_wallet: () => {
        throw refusal;
      },
    },
    { files: [DEFAULT_PATH] },
  );
  const session = await openPage(t, { bridge: table });
  await openCreateDialog(session);
  await fillCreate(session, PASSWORD);
  await session.click('create-submit');
  await session.click('replace-confirm');
  await session.waitUntil(() => !document.getElementById('create-error').hidden);
  assert.equal(await errorLine(session, 'create-error'), refusal);
  assert.equal(session.commandNames().includes('create_wallet'), false);
  assert.equal(await fieldValue(session, 'create-password'), '');
  assert.deepEqual(await buttonState(session, 'create-submit'), { text: 'Создать кошелёк', disabled: false });
  assert.equal(await session.visible('setup-overlay'), true);
});

for (const [name, answer, expected] of [
  ['a native failure', 'файл кошелька уже существует', 'файл кошелька уже существует'],
  ['an incomplete summary', summary({ receiveRecord: new Array(8840).fill(0) }), 'Ядро вернуло неполные данные кошелька.'],
  ['a failure without a text', null, 'Не удалось создать файл кошелька.'],
]) {
  test(`create shows ${name} and the wallet stays locked`, BROWSER_TEST, async (t) => {
    const { table } = walletTable({
      create_wallet: () => {
        if (typeof answer === 'string' || answer === null) throw answer;
        return answer;
      },
    });
    const session = await openPage(t, { bridge: table });
    await openCreateDialog(session);
    await fillCreate(session, PASSWORD);
    await session.click('create-submit');
    await session.waitUntil(() => !document.getElementById('create-error').hidden);
    assert.equal(await errorLine(session, 'create-error'), expected);
    assert.equal(await dialogOpen(session, 'create-dialog'), true);
    assert.equal(await fieldValue(session, 'create-password'), '');
    assert.equal(await fieldValue(session, 'create-confirm'), '');
    assert.equal(await session.visible('setup-overlay'), true);
    assert.equal(session.commandNames().includes('wallet_recovery_phrase'), false);
  });
}

test('a create failure reopens the create dialog when it was closed meanwhile', BROWSER_TEST, async (t) => {
  const late = deferred();
  const { table } = walletTable({ create_wallet: () => late.promise });
  const session = await openPage(t, { bridge: table });
  await openCreateDialog(session);
  await fillCreate(session, PASSWORD);
  await session.click('create-submit');
  await session.waitForCall('create_wallet');
  await session.page.keyboard.press('Escape');
  await session.element('create-dialog').waitFor({ state: 'hidden' });
  late.reject('ошибка записи');
  await session.element('create-dialog').waitFor({ state: 'visible' });
  assert.equal(await errorLine(session, 'create-error'), 'ошибка записи');
});

test('without a data folder both flows stop before writing', BROWSER_TEST, async (t) => {
  const { table } = walletTable({
    wallet_default_path: () => {
      throw 'не удалось определить папку LocalLow';
    },
  });
  const session = await openPage(t, { bridge: table });
  await openCreateDialog(session);
  await fillCreate(session, PASSWORD);
  await session.click('create-submit');
  await session.waitUntil(() => !document.getElementById('create-error').hidden);
  assert.equal(await errorLine(session, 'create-error'), 'Не удалось определить каталог данных приложения.');
  await session.page.keyboard.press('Escape');

  await openRestoreDialog(session);
  await fillRestore(session, PHRASE_24, PASSWORD);
  await session.click('restore-submit');
  await session.waitUntil(() => !document.getElementById('restore-error').hidden);
  assert.equal(await errorLine(session, 'restore-error'), 'Не удалось определить каталог данных приложения.');
  assert.deepEqual(sentWalletCommands(session), []);
});

test('restore sends the phrase with single blanks and its letters as typed, then opens the wallet', BROWSER_TEST, async (t) => {
  const { table } = walletTable();
  const session = await openPage(t, { bridge: table });
  await openRestoreDialog(session);
  const words = PHRASE_24.split(' ');
  words[0] = 'Legal';
  const typed = `  ${words.slice(0, 8).join('  ')}\n${words.slice(8, 16).join('\t')}\r\n\n${words.slice(16).join(' ')}  \n`;
  await fillRestore(session, typed, PASSWORD);
  await session.click('restore-submit');
  await session.waitUntil(() => !document.getElementById('wallet-status').hidden);
  const restore = session.calls.find((call) => call.command === 'restore_wallet_from_recovery_phrase');
  assert.deepEqual(restore.args, { path: DEFAULT_PATH, phrase: words.join(' '), password: PASSWORD });
  assert.equal(await session.text('wallet-status'), 'Кошелёк восстановлен в новом зашифрованном файле.');
  assert.equal(await dialogOpen(session, 'restore-dialog'), false);
  assert.equal(await session.visible('setup-overlay'), false);
  assert.equal(await session.text('dash-address'), shortAddress('R'));
  for (const field of ['restore-phrase', 'restore-password', 'restore-confirm']) {
    assert.equal(await fieldValue(session, field), '', field);
  }
  // No phrase is asked or shown after a restore.
  assert.equal(session.commandNames().includes('wallet_recovery_phrase'), false);
  assert.equal(await dialogOpen(session, 'created-recovery-dialog'), false);
});

// [case, phrase, password, confirmation, error]
const RESTORE_REFUSALS = [
  ['a short password', PHRASE_24, 'abcdefghijk', 'abcdefghijk', 'Задайте пароль длиной не менее 12 байт в UTF-8.'],
  ['the password rule before the phrase length', 'я'.repeat(513), 'short', 'short', 'Задайте пароль длиной не менее 12 байт в UTF-8.'],
  ['1,025 bytes of phrase before the comparison', `${'a'.repeat(1023)}ж`.slice(0, 1024), PASSWORD, 'other password!', 'Фраза восстановления слишком длинная.'],
  ['differing passwords', PHRASE_24, PASSWORD, `${PASSWORD}?`, 'Пароли не совпадают.'],
];

test('the restore dialog refuses in its order before anything is sent', BROWSER_TEST, async (t) => {
  const { table } = walletTable();
  const session = await openPage(t, { bridge: table });
  await openRestoreDialog(session);
  for (const [name, phrase, password, confirmation, expected] of RESTORE_REFUSALS) {
    await fillRestore(session, phrase, password, confirmation);
    await session.click('restore-submit');
    assert.equal(await errorLine(session, 'restore-error'), expected, name);
    assert.equal(await fieldValue(session, 'restore-password'), password, name);
    assert.deepEqual(await buttonState(session, 'restore-submit'), { text: 'Восстановить кошелёк', disabled: false }, name);
  }
  // Exactly 1,024 bytes after the blanks are tidied is not too long.
  await fillRestore(session, `   ${'a'.repeat(1022)}ж   `, PASSWORD);
  await session.click('restore-submit');
  await session.waitForCall('restore_wallet_from_recovery_phrase');
  assert.deepEqual(sentWalletCommands(session), ['restore_wallet_from_recovery_phrase']);
});

test('a refused phrase shows the native text; the dialog stays and every field is emptied', BROWSER_TEST, async (t) => {
  const refusal = 'фраза восстановления не прошла проверку: неизвестное слово';
  const { table } = walletTable({
    restore_wallet_from_recovery_phrase: () => {
      throw refusal;
    },
  });
  const session = await openPage(t, { bridge: table });
  await openRestoreDialog(session);
  await fillRestore(session, PHRASE_24, PASSWORD);
  await session.click('restore-submit');
  await session.waitUntil(() => !document.getElementById('restore-error').hidden);
  assert.equal(await errorLine(session, 'restore-error'), refusal);
  assert.equal(await dialogOpen(session, 'restore-dialog'), true);
  for (const field of ['restore-phrase', 'restore-password', 'restore-confirm']) {
    assert.equal(await fieldValue(session, field), '', field);
  }
  assert.deepEqual(await buttonState(session, 'restore-submit'), { text: 'Восстановить кошелёк', disabled: false });
  assert.equal(await session.visible('setup-overlay'), true);
});

test('restore over a default wallet asks first; declining sends nothing and empties the secrets', BROWSER_TEST, async (t) => {
  const { table } = walletTable({}, { files: [DEFAULT_PATH] });
  const session = await openPage(t, { bridge: table });
  await openRestoreDialog(session);
  await fillRestore(session, PHRASE_24, PASSWORD);
  await session.click('restore-submit');
  await session.element('replace-dialog').waitFor({ state: 'visible' });
  assert.deepEqual(await buttonState(session, 'restore-submit'), { text: 'Проверяем фразу…', disabled: true });
  await session.click('replace-cancel');
  await session.waitUntil(() => !document.getElementById('restore-submit').disabled);
  assert.equal(await dialogOpen(session, 'restore-dialog'), true);
  for (const field of ['restore-phrase', 'restore-password', 'restore-confirm']) {
    assert.equal(await fieldValue(session, field), '', field);
  }
  assert.deepEqual(sentWalletCommands(session), []);
});

// Replaces the browser's blocking boxes with recorders before the page runs.
function recordBlockingBoxes() {
  window.blockingBoxes = [];
  for (const name of ['alert', 'confirm', 'prompt']) {
    window[name] = (message) => {
      window.blockingBoxes.push(`${name}: ${message}`);
      return name === 'confirm';
    };
  }
}

test('create and restore ask with the page\'s own dialog, never a blocking browser box', BROWSER_TEST, async (t) => {
  const { table } = walletTable({}, { files: [DEFAULT_PATH] });
  const session = await openPage(t, { bridge: table, initScripts: [recordBlockingBoxes] });
  await openRestoreDialog(session);
  await fillRestore(session, PHRASE_24, PASSWORD);
  await session.click('restore-submit');
  await session.click('replace-cancel');
  await session.waitUntil(() => !document.getElementById('restore-submit').disabled);
  await session.page.keyboard.press('Escape');
  await session.click('setup-create');
  await fillCreate(session, PASSWORD);
  await session.click('create-submit');
  await session.click('replace-confirm');
  await session.element('created-recovery-dialog').waitFor({ state: 'visible' });
  assert.deepEqual(await session.page.evaluate(() => window.blockingBoxes), []);
});
