// The open wallet on the fake bridge: how each summary field is shown, the QR
// image, the idle lock's timing, and the lock's other ways in.
import assert from 'node:assert/strict';
import test from 'node:test';
import { BROWSER_TEST, openPage } from './harness.js';
import { cardState, russianNumber, startupDone, storedPath, toastTexts } from './session-steps.js';
import { DEFAULT_PATH, shortAddress, summary, walletTable } from './wallet-fixtures.js';

const PASSWORD = 'correct horse battery';
const WALLET = 'C:\\Users\\Тест\\Кошельки\\main.tslw';

async function walletPage(t, answer, options = {}) {
  const state = { answer };
  const { table } = walletTable({ open_wallet: () => state.answer });
  const session = await openPage(t, {
    bridge: table,
    build: 'bench',
    storage: { 'tessal.lastWalletPath': WALLET },
    ...options,
  });
  table.wallet_file_status = (args) => ({ exists: args.path === WALLET, isFile: args.path === WALLET });
  await startupDone(session);
  return { session, state };
}

async function unlock(session) {
  await session.page.fill('#unlock-password', PASSWORD);
  await session.click('unlock-submit');
  await session.waitUntil(() => document.getElementById('setup-overlay').hidden);
}

function figures(session) {
  return session.page.evaluate(() => ({
    total: document.getElementById('wallet-total').textContent,
    count: document.getElementById('wallet-note-count').textContent,
    notes: document.getElementById('notes-status').textContent,
    footer: document.getElementById('footer-profile').textContent,
    active: document.getElementById('active-wallet-path').textContent,
  }));
}

// [case, summary fields, expected figures]; `g` stands for the grouping of 1234.
const FIGURES = [
  ['zero', {}, { total: '0 TSL', count: '0', notes: 'Хранилище нот пусто.', footer: 'TSL · профиль v3' }],
  ['an unusable note store', { noteCount: null, totalAtomic: null, noteStoreStatus: 'Локальная копия заметок недоступна или не прошла проверку. Существующий файл не изменён.' }, { total: 'недоступно', count: 'недоступно', notes: 'Локальная копия заметок недоступна или не прошла проверку. Существующий файл не изменён.', footer: 'TSL · профиль v3' }],
  ['absent figures and status', { noteCount: undefined, totalAtomic: undefined, noteStoreStatus: undefined }, { total: 'недоступно', count: 'недоступно', notes: 'Локальная сводка недоступна.', footer: 'TSL · профиль v3' }],
  ['grouped count, fractional total, empty status', { noteCount: 1234, totalAtomic: '1500000000000', noteStoreStatus: '' }, { total: '1,5 TSL', count: 'g', notes: 'Локальная сводка недоступна.', footer: 'TSL · профиль v3' }],
  ['a total that is no digit text', { totalAtomic: '-1' }, { total: '—', count: '0', notes: 'Хранилище нот пусто.', footer: 'TSL · профиль v3' }],
  ['a count that is no safe integer', { noteCount: 2 ** 53 }, { total: '0 TSL', count: 'недоступно', notes: 'Хранилище нот пусто.', footer: 'TSL · профиль v3' }],
  ['profile version 0 leaves the footer', { networkProfileVersion: 0 }, { total: '0 TSL', count: '0', notes: 'Хранилище нот пусто.', footer: 'TSL · профиль v3' }],
  ['profile version 7', { networkProfileVersion: 7 }, { total: '0 TSL', count: '0', notes: 'Хранилище нот пусто.', footer: 'TSL · профиль v7' }],
  ['a profile version that is a text', { networkProfileVersion: '9' }, { total: '0 TSL', count: '0', notes: 'Хранилище нот пусто.', footer: 'TSL · профиль v7' }],
];

test('each summary field as the dashboard, settings and status bar show it; lock and reopen refill them', BROWSER_TEST, async (t) => {
  const { session, state } = await walletPage(t, summary());
  const grouped = await russianNumber(session, 1234);
  for (const [name, fields, expected] of FIGURES) {
    state.answer = summary(fields);
    await unlock(session);
    assert.deepEqual(await figures(session), { ...expected, count: expected.count === 'g' ? grouped : expected.count, active: 'Открыт файл: main.tslw' }, name);
    await session.click('btnLock');
    assert.equal(await session.text('wallet-total'), '—');
  }
});

test('the QR image: version 5 at 225 x 225 for a short address, larger for longer text, none when it cannot be encoded', BROWSER_TEST, async (t) => {
  const { session, state } = await walletPage(t, summary());
  const image = () =>
    session.page.evaluate(async () => {
      const small = document.getElementById('receive-qr');
      const large = document.getElementById('receive-qr-large');
      if (!small.hasAttribute('src')) return { small: null, large: large.getAttribute('src') };
      await small.decode();
      return { size: [small.naturalWidth, small.naturalHeight], same: small.src === large.src, prefix: small.src.slice(0, 22) };
    });
  await unlock(session);
  assert.deepEqual(await image(), { size: [225, 225], same: true, prefix: 'data:image/gif;base64,' });
  await session.click('btnLock');
  // 120 bytes need version 6 at level L: 41 modules, 245 pixels.
  state.answer = summary({ receiveAddress: `tsl2:${'B'.repeat(115)}` });
  await unlock(session);
  assert.deepEqual(await image(), { size: [245, 245], same: true, prefix: 'data:image/gif;base64,' });
  await session.click('btnLock');
  // Byte mode carries ISO-8859-1 only: no image, but the wallet opens.
  state.answer = summary({ receiveAddress: `tsl2:${'Ж'.repeat(75)}` });
  await unlock(session);
  assert.deepEqual(await image(), { small: null, large: null });
  assert.equal(await session.text('dash-address'), `tsl2:${'Ж'.repeat(75)}`);
});

test('idle lock: presses count, movement does not; locked between 600 and 615 s after the last press', BROWSER_TEST, async (t) => {
  const { session } = await walletPage(t, summary());
  await unlock(session);
  // A key press at 300 s restarts the count; so does a pointer press 500 s
  // after it (either one not counted would have locked before then).
  await session.page.clock.runFor(300_000);
  await session.page.keyboard.press('Shift');
  await session.page.clock.runFor(500_000);
  assert.equal(await session.text('wallet-state'), 'кошелёк открыт');
  await session.page.mouse.down();
  await session.page.mouse.up();
  await session.page.clock.runFor(300_000);
  await session.page.mouse.move(10, 10);
  await session.page.mouse.wheel(0, 300);
  await session.page.clock.runFor(299_999);
  assert.equal(await session.text('wallet-state'), 'кошелёк открыт', '599.999 s after the pointer press');
  await session.page.clock.runFor(15_001);
  await session.waitUntil(() => document.getElementById('wallet-state').textContent === 'кошелёк закрыт');
  const shown = await cardState(session);
  assert.deepEqual([shown.card, shown.unlockPath, shown.unlockError], ['unlock', WALLET, null]);
  assert.equal(await storedPath(session), WALLET);
  // Locked, the check never locks again nor sends anything.
  const walletCalls = () => session.calls.filter((call) => call.command !== 'local_node_status').length;
  const sent = walletCalls();
  await session.page.clock.runFor(1_200_000);
  assert.equal(walletCalls(), sent);
  assert.equal((await cardState(session)).unlockError, null);
});

test('"Сменить кошелёк" locks like the lock button; the dashboard copy button needs an open wallet', BROWSER_TEST, async (t) => {
  const { session } = await walletPage(t, summary({ receiveAddress: shortAddress('C') }), { clipboard: true });
  await session.page.evaluate(() => document.getElementById('copy-dash-address').click());
  assert.deepEqual(await toastTexts(session), ['error: Сначала откройте кошелёк.']);
  await unlock(session);
  await session.click('copy-dash-address');
  assert.equal(await session.page.evaluate(() => navigator.clipboard.readText()), shortAddress('C'));
  await session.page.locator('#sidebar .nav-item[data-view="settings"]').click();
  assert.equal(await session.text('active-wallet-path'), 'Открыт файл: main.tslw');
  await session.click('switch-wallet');
  assert.equal(await session.text('active-wallet-path'), 'Файл не открыт.');
  assert.equal((await cardState(session)).card, 'unlock');
  assert.equal(await session.page.isDisabled('#btnLock'), true);
});

test('a lock with no remembered path and no default wallet brings the set-up card', BROWSER_TEST, async (t) => {
  const { table } = walletTable({ open_wallet: summary() }, { files: [DEFAULT_PATH] });
  const session = await openPage(t, { bridge: table, build: 'bench' });
  await startupDone(session);
  await unlock(session);
  await session.page.evaluate(() => {
    const { PageState, forgetRememberedPath } = window.tessalBench;
    forgetRememberedPath();
    PageState.defaultWalletExists = false;
  });
  await session.click('btnLock');
  assert.equal((await cardState(session)).card, 'setup');
});
