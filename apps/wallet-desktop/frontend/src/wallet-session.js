// The open wallet: accepting a wallet summary, showing it on the dashboard,
// the settings view, the title bar and the status bar, and locking again (by
// the lock button, by "Сменить кошелёк" or after ten idle minutes). The page
// keeps no secret of an open wallet.
import { formatAtomicAmount, formatSafeInteger } from './amount-format.js';
import { copyToClipboard } from './clipboard.js';
import { loadDefaultWallet } from './default-wallet.js';
import { closeDialog, DIALOG_IDS } from './dialogs.js';
import { elementById } from './elements.js';
import { fileNameOf } from './file-name.js';
import { ADDRESS_RECORD_LENGTH, IDLE_CHECK_MILLISECONDS, IDLE_LOCK_MILLISECONDS } from './page-constants.js';
import { PageState } from './page-state.js';
import { clearReceiveQr, showReceiveQr } from './qr-code.js';
import { applySubaddress, clearReceiveView } from './receive-view.js';
import { resetRecoveryState } from './recovery-phrase-dialogs.js';
import { rememberPath } from './remembered-path.js';
import { hideCards, showUnlockCard } from './startup-cards.js';

export const INCOMPLETE_SUMMARY = 'Ядро вернуло неполные данные кошелька.';
const NOTES_STATUS_LOCKED = 'Откройте или создайте файл кошелька, чтобы увидеть его локальную сводку.';
const FORMS_RESET_ON_LOCK = ['create-form', 'open-form', 'restore-form', 'backup-form', 'change-password-form'];

export function isCompleteSummary(summary) {
  return (
    summary !== null &&
    typeof summary === 'object' &&
    !Array.isArray(summary) &&
    typeof summary.receiveAddress === 'string' &&
    Array.isArray(summary.receiveRecord) &&
    summary.receiveRecord.length === ADDRESS_RECORD_LENGTH
  );
}

// Accepts the summary of the wallet at `path`. Throws INCOMPLETE_SUMMARY (as
// an Error) and changes nothing when the summary is incomplete; the caller
// shows it in its own error line and closes its own dialog on success.
export function applyWalletSummary(summary, path) {
  if (!isCompleteSummary(summary)) throw new Error(INCOMPLETE_SUMMARY);
  PageState.wallet = summary;
  PageState.path = path;
  const hasSubaddress =
    typeof summary.subaddressAddress === 'string' &&
    summary.subaddressAddress !== '' &&
    Array.isArray(summary.subaddressRecord);
  applySubaddress(
    hasSubaddress
      ? { address: summary.subaddressAddress, record: summary.subaddressRecord, addressIndex: summary.subaddressIndex }
      : null,
  );
  PageState.lastActivity = Date.now();
  elementById('wallet-state').textContent = 'кошелёк открыт';
  elementById('btnLock').disabled = false;
  elementById('dash-address').textContent = summary.receiveAddress;
  elementById('receive-address').value = summary.receiveAddress;
  elementById('wallet-note-count').textContent = formatSafeInteger(summary.noteCount) ?? 'недоступно';
  elementById('wallet-total').textContent =
    summary.totalAtomic === null || summary.totalAtomic === undefined
      ? 'недоступно'
      : formatAtomicAmount(summary.totalAtomic);
  elementById('notes-status').textContent =
    typeof summary.noteStoreStatus === 'string' && summary.noteStoreStatus !== ''
      ? summary.noteStoreStatus
      : 'Локальная сводка недоступна.';
  elementById('active-wallet-path').textContent = `Открыт файл: ${fileNameOf(path)}`;
  const version = summary.networkProfileVersion;
  if (Number.isSafeInteger(version) && version > 0) {
    elementById('footer-profile').textContent = `TSL · профиль v${version}`;
  }
  showReceiveQr(summary.receiveAddress);
  rememberPath(path);
  hideCards();
  loadDefaultWallet();
}

let locks = 0;

// Taken while a wallet is open; tells later whether that wallet is still
// open (no lock since).
export function openWalletCheck() {
  const at = locks;
  return () => at === locks && PageState.path !== null;
}

// Closes the open wallet and brings back a card. The remembered path, the
// node status, the active view, the footer profile and the settings status
// line stay as they are.
export function lockWallet() {
  locks += 1;
  resetRecoveryState();
  for (const id of DIALOG_IDS) closeDialog(elementById(id));
  for (const id of FORMS_RESET_ON_LOCK) elementById(id).reset();
  elementById('wallet-total').textContent = '—';
  elementById('wallet-note-count').textContent = '—';
  elementById('dash-address').textContent = '—';
  clearReceiveView();
  clearReceiveQr();
  elementById('notes-status').textContent = NOTES_STATUS_LOCKED;
  elementById('active-wallet-path').textContent = 'Файл не открыт.';
  elementById('wallet-state').textContent = 'кошелёк закрыт';
  elementById('btnLock').disabled = true;
  PageState.path = null;
  PageState.wallet = null;
  PageState.subaddress = null;
  PageState.pendingOpenPath = null;
  // The wallet offered last, else the default one, else the set-up card.
  showUnlockCard();
}

export function noteActivity() {
  PageState.lastActivity = Date.now();
}

export function idleCheck() {
  if (PageState.path && Date.now() - PageState.lastActivity >= IDLE_LOCK_MILLISECONDS) lockWallet();
}

export function installWalletSession() {
  // Presses count as activity; movement, scrolling and the wheel do not.
  for (const type of ['pointerdown', 'keydown']) {
    document.addEventListener(type, noteActivity, { capture: true, passive: true });
  }
  setInterval(idleCheck, IDLE_CHECK_MILLISECONDS);
  elementById('btnLock').addEventListener('click', () => lockWallet());
  elementById('switch-wallet').addEventListener('click', () => lockWallet());
  elementById('copy-dash-address').addEventListener('click', () => {
    copyToClipboard(PageState.wallet?.receiveAddress);
  });
}
