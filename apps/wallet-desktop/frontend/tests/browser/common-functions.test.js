// The page's common functions, run inside the page (bench build).
import assert from 'node:assert/strict';
import test from 'node:test';
import { AMOUNT_CASES, NOT_AN_AMOUNT } from '../cases/amount-cases.js';
import { ERROR_TEXT_CASES, FALLBACK } from '../cases/error-text-cases.js';
import { FILE_NAME_CASES } from '../cases/file-name-cases.js';
import { PASSWORD_CASES, UTF8_LENGTH_CASES } from '../cases/password-cases.js';
import { BROWSER_TEST, FIXED_TIME, openPage } from './harness.js';

const REMEMBERED_KEY = 'tessal.lastWalletPath';

function toasts(session) {
  return session.page.evaluate(() =>
    Array.from(document.querySelectorAll('#toasts > .toast')).map((toast) => ({
      text: toast.textContent,
      className: toast.className,
      role: toast.getAttribute('role'),
    })),
  );
}

test('the shared tables hold in the page engine too', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench' });
  const separator = await session.page.evaluate(
    () => new Intl.NumberFormat('ru-RU').formatToParts(1234567).find((part) => part.type === 'group').value,
  );
  for (const [description, password, isNew, expected] of PASSWORD_CASES) {
    assert.equal(await session.run('passwordProblem', password, isNew), expected, description);
  }
  for (const [text, expected] of UTF8_LENGTH_CASES) {
    assert.equal(await session.run('utf8Length', text), expected, JSON.stringify(text));
  }
  for (const [description, value, expected] of AMOUNT_CASES) {
    assert.equal(await session.run('formatAtomicAmount', value), expected.replaceAll('␣', separator), description);
  }
  for (const [description, value] of NOT_AN_AMOUNT) {
    const shown = await session.page.evaluate(
      ([present, text]) => window.tessalBench.formatAtomicAmount(present ? text : undefined),
      [value !== undefined, value ?? null],
    );
    assert.equal(shown, '—', description);
  }
  for (const [path, expected] of FILE_NAME_CASES) {
    const shown = await session.page.evaluate(
      ([present, text]) => window.tessalBench.fileNameOf(present ? text : undefined),
      [path !== undefined, path ?? null],
    );
    assert.equal(shown, expected, String(path));
  }
  for (const [description, source, expected] of ERROR_TEXT_CASES) {
    const shown = await session.page.evaluate(`window.tessalBench.errorText(${source}, ${JSON.stringify(FALLBACK)})`);
    assert.equal(shown, expected, description);
  }
});

test('a 1,200-byte password of 600 letters fits the field but not the rule', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench' });
  await session.page.evaluate(() => window.tessalBench.openDialog(document.getElementById('open-dialog')));
  await session.page.fill('#open-password', 'ж'.repeat(600));
  const value = await session.page.inputValue('#open-password');
  assert.equal(value.length, 600);
  assert.equal(await session.run('passwordProblem', value, false), 'Пароль не должен превышать 1024 байта в UTF-8.');
  await session.page.fill('#open-password', 'a'.repeat(1100));
  assert.equal((await session.page.inputValue('#open-password')).length, 1024, 'the field stops at 1024 characters');
});

test('showMessage shows a text and hides the line exactly when the text is empty', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench' });
  const states = await session.page.evaluate(() => {
    const line = document.getElementById('setup-error');
    const seen = [];
    for (const text of ['Файл не найден.', '', '<b>не разметка</b>', null]) {
      window.tessalBench.showMessage(line, text);
      seen.push({ text: line.textContent, hidden: line.hidden, children: line.children.length });
    }
    return seen;
  });
  assert.deepEqual(states, [
    { text: 'Файл не найден.', hidden: false, children: 0 },
    { text: '', hidden: true, children: 0 },
    { text: '<b>не разметка</b>', hidden: false, children: 0 },
    { text: '', hidden: true, children: 0 },
  ]);
});

test('a busy button goes back to idle only for the request that took it last, or by a reset', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench' });
  const states = await session.page.evaluate(() => {
    const { takeBusy, resetBusy } = window.tessalBench;
    const button = document.getElementById('unlock-submit');
    const texts = ['Открыть кошелёк', 'Проверяем пароль…'];
    const seen = [];
    const look = (step, released) => seen.push([step, released, button.disabled, button.textContent]);
    const first = takeBusy(button, ...texts);
    resetBusy(button, ...texts);
    look('reset', null);
    const second = takeBusy(button, ...texts);
    look('first ends late', first.release());
    look('second ends', second.release());
    look('second ends again', second.release());
    const third = takeBusy(button, ...texts);
    const fourth = takeBusy(button, ...texts);
    look('third ends under the fourth', third.release());
    look('fourth ends', fourth.release());
    return seen;
  });
  assert.deepEqual(states, [
    ['reset', null, false, 'Открыть кошелёк'],
    ['first ends late', false, true, 'Проверяем пароль…'],
    ['second ends', true, false, 'Открыть кошелёк'],
    ['second ends again', false, false, 'Открыть кошелёк'],
    ['third ends under the fourth', false, true, 'Проверяем пароль…'],
    ['fourth ends', true, false, 'Открыть кошелёк'],
  ]);
});

test('setBusy disables with the busy text and restores the idle text', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench' });
  const states = await session.page.evaluate(() => {
    const button = document.getElementById('unlock-submit');
    const seen = [];
    window.tessalBench.setBusy(button, true, 'Открыть кошелёк', 'Проверяем пароль…');
    seen.push([button.disabled, button.textContent]);
    window.tessalBench.setBusy(button, false, 'Открыть кошелёк', 'Проверяем пароль…');
    seen.push([button.disabled, button.textContent]);
    return seen;
  });
  assert.deepEqual(states, [
    [true, 'Проверяем пароль…'],
    [false, 'Открыть кошелёк'],
  ]);
});

test('toasts: plain and error style, newest last, fading after 2,600 ms and gone 350 ms later', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench' });
  await session.run('showToast', 'Адрес скопирован.');
  await session.page.clock.runFor(1000);
  await session.run('showToast', 'Сначала откройте кошелёк.', 'error');
  assert.deepEqual(await toasts(session), [
    { text: 'Адрес скопирован.', className: 'toast', role: 'status' },
    { text: 'Сначала откройте кошелёк.', className: 'toast toast-error', role: 'status' },
  ]);
  await session.page.clock.runFor(1599);
  assert.deepEqual((await toasts(session)).map((toast) => toast.className), ['toast', 'toast toast-error']);
  await session.page.clock.runFor(1);
  assert.deepEqual((await toasts(session)).map((toast) => toast.className), ['toast toast-leaving', 'toast toast-error']);
  await session.page.clock.runFor(349);
  assert.equal((await toasts(session)).length, 2);
  await session.page.clock.runFor(1);
  assert.deepEqual(await toasts(session), [{ text: 'Сначала откройте кошелёк.', className: 'toast toast-error', role: 'status' }]);
  await session.page.clock.runFor(1000 + 1600 + 350);
  assert.deepEqual(await toasts(session), []);
});

test('a toast is text only and sits bottom right above the status bar', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench' });
  await session.run('showToast', '<img src=x onerror=alert(1)>');
  assert.equal(await session.page.locator('#toasts img').count(), 0);
  const place = await session.page.evaluate(() => {
    const box = document.querySelector('#toasts > .toast').getBoundingClientRect();
    return { right: Math.round(innerWidth - box.right), bottom: Math.round(innerHeight - box.bottom) };
  });
  assert.deepEqual(place, { right: 18, bottom: 34 + 14 });
});

test('remembered path: read, remember, empty and forget', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench', storage: { [REMEMBERED_KEY]: 'C:\\Wallets\\old.tslw' } });
  const steps = await session.page.evaluate((key) => {
    const bench = window.tessalBench;
    const seen = [];
    const snapshot = (step) => seen.push({ step, read: bench.readRememberedPath(), stored: localStorage.getItem(key), active: bench.PageState.activePath });
    snapshot('seeded');
    bench.rememberPath('/home/anna/new.tslw');
    snapshot('remembered');
    bench.rememberPath('');
    snapshot('emptied');
    bench.rememberPath('/home/anna/again.tslw');
    bench.forgetRememberedPath();
    snapshot('forgotten');
    localStorage.setItem(key, '');
    snapshot('stored empty');
    return seen;
  }, REMEMBERED_KEY);
  assert.deepEqual(steps, [
    { step: 'seeded', read: 'C:\\Wallets\\old.tslw', stored: 'C:\\Wallets\\old.tslw', active: null },
    { step: 'remembered', read: '/home/anna/new.tslw', stored: '/home/anna/new.tslw', active: '/home/anna/new.tslw' },
    { step: 'emptied', read: null, stored: null, active: null },
    { step: 'forgotten', read: null, stored: null, active: null },
    { step: 'stored empty', read: null, stored: '', active: null },
  ]);
});

test('remembered path with local storage unavailable: nothing remembered, nothing thrown', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench', blockStorage: true });
  const steps = await session.page.evaluate(() => {
    const bench = window.tessalBench;
    const seen = [bench.readRememberedPath()];
    bench.rememberPath('/home/anna/w.tslw');
    seen.push(bench.PageState.activePath, bench.readRememberedPath());
    bench.forgetRememberedPath();
    seen.push(bench.PageState.activePath);
    return seen;
  });
  assert.deepEqual(steps, [null, '/home/anna/w.tslw', null, null]);
});

test('the default target notes follow the default wallet path', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench' });
  const states = await session.page.evaluate(() => {
    const bench = window.tessalBench;
    const read = () =>
      ['create-target-note', 'restore-target-note'].map((id) => {
        const note = document.getElementById(id);
        return { text: note.textContent, hidden: note.hidden };
      });
    const seen = [];
    bench.PageState.defaultWalletPath = 'C:\\Users\\Anna\\AppData\\Roaming\\org.tessal.wallet\\wallets\\Tessal Wallet.tslw';
    bench.showDefaultTargetNotes();
    seen.push(read());
    bench.PageState.defaultWalletPath = null;
    bench.showDefaultTargetNotes();
    seen.push(read());
    return seen;
  });
  const shown = {
    text: 'Файл по умолчанию: C:\\Users\\Anna\\AppData\\Roaming\\org.tessal.wallet\\wallets\\Tessal Wallet.tslw',
    hidden: false,
  };
  assert.deepEqual(states, [
    [shown, shown],
    [
      { text: '', hidden: true },
      { text: '', hidden: true },
    ],
  ]);
});

const WALLET_FILTERS = [{ name: 'Файл Tessal Wallet', extensions: ['tslw'] }];

test('pickWalletFile for saving asks for the default folder first, then opens the save dialog there', BROWSER_TEST, async (t) => {
  const session = await openPage(t, {
    build: 'bench',
    bridge: {
      wallet_save_dialog_default_path: (args) => `C:\\Users\\Anna\\Documents\\${args.filename}`,
      'plugin:dialog|save': 'D:\\Backups\\copy.tslw',
    },
  });
  const chosen = await session.run('pickWalletFile', true, 'Сохранить резервную копию Tessal', 'tessal-wallet-backup.tslw');
  assert.equal(chosen, 'D:\\Backups\\copy.tslw');
  assert.deepEqual(session.callsBeyondStartup(), [
    { command: 'wallet_save_dialog_default_path', args: { filename: 'tessal-wallet-backup.tslw' } },
    {
      command: 'plugin:dialog|save',
      args: {
        options: {
          title: 'Сохранить резервную копию Tessal',
          filters: WALLET_FILTERS,
          defaultPath: 'C:\\Users\\Anna\\Documents\\tessal-wallet-backup.tslw',
        },
      },
    },
  ]);
});

for (const [description, suggestion] of [
  ['null', null],
  ['an empty text', ''],
]) {
  test(`pickWalletFile for saving with a default-folder answer of ${description} offers the bare name`, BROWSER_TEST, async (t) => {
    const session = await openPage(t, {
      build: 'bench',
      bridge: { wallet_save_dialog_default_path: suggestion, 'plugin:dialog|save': null },
    });
    assert.equal(await session.run('pickWalletFile', true, 'Сохранить', 'tessal-wallet-backup.tslw'), null);
    assert.equal(session.callsTo('plugin:dialog|save')[0].args.options.defaultPath, 'tessal-wallet-backup.tslw');
  });
}

test('pickWalletFile for opening asks for one file, not several, not a folder', BROWSER_TEST, async (t) => {
  const answers = ['/home/anna/w.tslw', null];
  const session = await openPage(t, { build: 'bench', bridge: { 'plugin:dialog|open': () => answers.shift() } });
  assert.equal(await session.run('pickWalletFile', false, 'Открыть другой файл Tessal Wallet'), '/home/anna/w.tslw');
  assert.equal(await session.run('pickWalletFile', false, 'Открыть другой файл Tessal Wallet'), null, 'cancelled');
  const expected = {
    command: 'plugin:dialog|open',
    args: { options: { title: 'Открыть другой файл Tessal Wallet', filters: WALLET_FILTERS, multiple: false, directory: false } },
  };
  assert.deepEqual(session.callsBeyondStartup(), [expected, expected]);
});

test('pickWalletFile passes failures of the command and of the dialog on', BROWSER_TEST, async (t) => {
  const failing = await openPage(t, {
    build: 'bench',
    bridge: {
      wallet_save_dialog_default_path: () => {
        throw 'Не удалось определить папку.';
      },
      'plugin:dialog|open': () => {
        throw 'dialog failed';
      },
    },
  });
  const outcomes = await failing.page.evaluate(async () => {
    const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));
    return [
      await settle(window.tessalBench.pickWalletFile(true, 'Сохранить', 'a.tslw')),
      await settle(window.tessalBench.pickWalletFile(false, 'Открыть')),
    ];
  });
  assert.deepEqual(outcomes, [{ error: 'Не удалось определить папку.' }, { error: 'dialog failed' }]);
  assert.deepEqual(
    failing.callsBeyondStartup().map((call) => call.command),
    ['wallet_save_dialog_default_path', 'plugin:dialog|open'],
  );
});

test('copyToClipboard writes the text and says so', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench', clipboard: true });
  const address = 'tsl2:' + 'A'.repeat(75);
  assert.equal(await session.run('copyToClipboard', address), true);
  assert.equal(await session.page.evaluate(() => navigator.clipboard.readText()), address);
  assert.deepEqual(await toasts(session), [{ text: 'Адрес скопирован.', className: 'toast', role: 'status' }]);
});

test('copyToClipboard without a text asks to open the wallet first', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench', clipboard: true });
  assert.equal(await session.run('copyToClipboard', ''), false);
  assert.equal(await session.page.evaluate(() => window.tessalBench.copyToClipboard(undefined)), false);
  const expected = { text: 'Сначала откройте кошелёк.', className: 'toast toast-error', role: 'status' };
  assert.deepEqual(await toasts(session), [expected, expected]);
});

test('copyToClipboard reports a clipboard that refuses', BROWSER_TEST, async (t) => {
  const session = await openPage(t, {
    build: 'bench',
    initScripts: [
      () => {
        Object.defineProperty(navigator.clipboard, 'writeText', {
          value: () => Promise.reject(new DOMException('Write permission denied.', 'NotAllowedError')),
        });
      },
    ],
  });
  assert.equal(await session.run('copyToClipboard', 'tsl2:abc'), false);
  assert.deepEqual(await toasts(session), [
    { text: 'Не удалось обратиться к буферу обмена.', className: 'toast toast-error', role: 'status' },
  ]);
});

test('invoke sends an empty object to commands without arguments and the given object otherwise', BROWSER_TEST, async (t) => {
  const session = await openPage(t, {
    build: 'bench',
    bridge: {
      wallet_archive_default_wallet: null,
      verify_recipient_address_record: { sequence: 1, expiresAtUnixSeconds: 2, networkProfileVersion: 3 },
    },
  });
  assert.equal(await session.run('invoke', 'wallet_archive_default_wallet'), null);
  assert.deepEqual(await session.run('invoke', 'verify_recipient_address_record', { address: 'tsl2:x', recordPath: '/r.tslr' }), {
    sequence: 1,
    expiresAtUnixSeconds: 2,
    networkProfileVersion: 3,
  });
  assert.deepEqual(session.callsBeyondStartup(), [
    { command: 'wallet_archive_default_wallet', args: {} },
    { command: 'verify_recipient_address_record', args: { address: 'tsl2:x', recordPath: '/r.tslr' } },
  ]);
});

test('the page state starts empty, with the activity clock at load time', BROWSER_TEST, async (t) => {
  // Browser mode: the start-up asks nothing, so nothing fills the record.
  const session = await openPage(t, { build: 'bench', bridge: null });
  await session.element('setup-card').waitFor({ state: 'visible' });
  const state = await session.pageState();
  assert.equal(state.lastActivity, FIXED_TIME);
  assert.equal(await session.page.evaluate(() => Date.now()), FIXED_TIME);
  delete state.lastActivity;
  assert.deepEqual(state, {
    path: null,
    wallet: null,
    subaddress: null,
    pendingOpenPath: null,
    activePath: null,
    defaultWalletPath: null,
    defaultWalletExists: false,
    recoveryTimer: null,
    recoveryRequest: 0,
    nodeStatusLoading: false,
  });
});
