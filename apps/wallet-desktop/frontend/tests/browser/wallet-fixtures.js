// Made-up command answers and page steps shared by the tests of the wallet
// flows that run on the fake bridge: a default wallet location whose files
// the table keeps in a set, summaries, phrases, and answers a test releases
// when it chooses.

export const DATA_DIRECTORY = '/home/tester/.local/share/org.tessal.wallet/wallets';
export const DEFAULT_PATH = `${DATA_DIRECTORY}/Tessal Wallet.tslw`;
export const RECORD_LENGTH = 8841;

export const PHRASE_24 =
  'legal winner thank year wave sausage worth useful legal winner thank yellow legal winner thank year wave sausage worth useful legal winner thank yellow';
export const PHRASE_23 = PHRASE_24.split(' ').slice(0, 23).join(' ');

export const NODE_UNREACHABLE = Object.freeze({
  apiReachable: false,
  chainInitialized: false,
  networkMatches: null,
  height: null,
  tipHash: null,
  message: 'Локальный узел не отвечает.',
});

// An 80-character short address made of one repeated letter.
export function shortAddress(letter = 'A') {
  return `tsl2:${letter.repeat(75)}`;
}

export function summary(overrides = {}) {
  return {
    receiveAddress: shortAddress(),
    receiveRecord: new Array(RECORD_LENGTH).fill(7),
    subaddressAddress: null,
    subaddressRecord: null,
    subaddressIndex: null,
    networkProfileVersion: 3,
    noteCount: 0,
    totalAtomic: '0',
    noteStoreStatus: 'Хранилище нот пусто.',
    ...overrides,
  };
}

// A promise the test settles by hand, for answers that must arrive late.
export function deferred() {
  let resolve;
  let reject;
  const promise = new Promise((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

// A command table for a desktop with one data folder. `files` holds the
// wallet paths that exist; create and restore add theirs. Entries of
// `overrides` replace the defaults.
export function walletTable(overrides = {}, { files = [] } = {}) {
  const existing = new Set(files);
  const table = {
    wallet_default_path: { directory: DATA_DIRECTORY, path: DEFAULT_PATH },
    wallet_file_status: ({ path }) => ({ exists: existing.has(path), isFile: existing.has(path) }),
    local_node_status: NODE_UNREACHABLE,
    wallet_archive_default_wallet: () => {
      if (!existing.has(DEFAULT_PATH)) return null;
      existing.delete(DEFAULT_PATH);
      return `${DEFAULT_PATH}.1740819600.bak`;
    },
    create_wallet: ({ path }) => {
      existing.add(path);
      return summary();
    },
    restore_wallet_from_recovery_phrase: ({ path }) => {
      existing.add(path);
      return summary({ receiveAddress: shortAddress('R') });
    },
    wallet_recovery_phrase: PHRASE_24,
    ...overrides,
  };
  return { table, files: existing };
}

export function dialogOpen(session, id) {
  return session.page.evaluate((dialog) => document.getElementById(dialog).open, id);
}

export function fieldValue(session, id) {
  return session.page.evaluate((field) => document.getElementById(field).value, id);
}

export function buttonState(session, id) {
  return session.page.evaluate((button) => {
    const element = document.getElementById(button);
    return { text: element.textContent, disabled: element.disabled };
  }, id);
}

// The visible texts of the toasts, oldest first.
export function toastTexts(session) {
  return session.page.evaluate(() =>
    Array.from(document.querySelectorAll('#toasts .toast'), (toast) => ({
      text: toast.textContent,
      error: toast.classList.contains('toast-error'),
    })),
  );
}

// Clicks a control even while the locked page's overlay lies over it, as a
// keyboard user could reach it.
export function pressHidden(session, id) {
  return session.page.evaluate((button) => document.getElementById(button).click(), id);
}

// Start-up ends on the set-up card, or on the unlock card when a wallet is
// known; from there "Забыть / сменить кошелёк" leads to the set-up card.
export async function waitForSetupCard(session) {
  await session.page.locator('#setup-card:visible, #unlock-card:visible').first().waitFor();
  if (await session.visible('unlock-card')) {
    await session.click('unlock-forget');
    await session.click('forget-confirm');
  }
  await session.element('setup-card').waitFor({ state: 'visible' });
}

// Creates a wallet through the set-up card and the create dialog; leaves the
// created-recovery dialog as the page shows it.
export async function createThroughPage(session, password = 'correct horse battery') {
  await waitForSetupCard(session);
  await session.click('setup-create');
  await session.page.fill('#create-password', password);
  await session.page.fill('#create-confirm', password);
  await session.click('create-submit');
}

// Creates a wallet and dismisses its phrase dialog: the wallet is open.
export async function openWalletThroughCreate(session, password = 'correct horse battery') {
  await createThroughPage(session, password);
  await session.element('created-recovery-dialog').waitFor({ state: 'visible' });
  await session.page.check('#recovery-saved');
  await session.click('finish-create');
  await session.element('created-recovery-dialog').waitFor({ state: 'hidden' });
}

export async function showSettings(session) {
  await session.page.locator('#sidebar .nav-item[data-view="settings"]').click();
}

// Makes the document report itself hidden, as a minimised window does.
export function hidePage(session) {
  return session.page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

// Polls a condition of the test's own state until it holds (bounded).
export async function until(condition, limit = 10_000) {
  const end = Date.now() + limit;
  while (!condition()) {
    if (Date.now() > end) throw new Error('the awaited condition never held');
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

// Undoes hidePage: the document is visible again.
export function showPageAgain(session) {
  return session.page.evaluate(() => {
    delete document.visibilityState;
    delete document.hidden;
    document.dispatchEvent(new Event('visibilitychange'));
  });
}
