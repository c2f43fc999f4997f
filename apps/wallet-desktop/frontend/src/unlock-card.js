// The unlock card's form and buttons: the password for a known wallet file,
// another file, or forgetting the remembered one. What the card shows is
// startup-cards.js's.
import { invoke } from './bridge.js';
import { takeBusy } from './busy-button.js';
import { loadDefaultWallet } from './default-wallet.js';
import { closeDialog, openDialog } from './dialogs.js';
import { elementById } from './elements.js';
import { errorText } from './error-text.js';
import { showMessage } from './messages.js';
import { chooseOtherWalletFile } from './open-dialog.js';
import { PageState } from './page-state.js';
import { passwordProblem } from './password-rules.js';
import { forgetRememberedPath } from './remembered-path.js';
import { showSetupCard, unlockTarget } from './startup-cards.js';
import { applyWalletSummary } from './wallet-session.js';

const SUBMIT_IDLE = 'Открыть кошелёк';
const SUBMIT_BUSY = 'Проверяем пароль…';

let unlockInFlight = false;

// Opens the forget dialog and resolves true for "Сменить кошелёк", false for
// any other way out of it.
export function confirmForget() {
  const dialog = elementById('forget-dialog');
  const confirm = elementById('forget-confirm');
  const cancel = elementById('forget-cancel');
  return new Promise((resolve) => {
    let answered = false;
    const finish = (answer) => {
      if (answered) return;
      answered = true;
      confirm.removeEventListener('click', onConfirm);
      cancel.removeEventListener('click', onCancel);
      dialog.removeEventListener('close', onClose);
      closeDialog(dialog);
      resolve(answer);
    };
    const onConfirm = () => finish(true);
    const onCancel = () => finish(false);
    const onClose = () => finish(false);
    confirm.addEventListener('click', onConfirm);
    cancel.addEventListener('click', onCancel);
    dialog.addEventListener('close', onClose);
    openDialog(dialog);
  });
}

async function submitUnlock() {
  const errorLine = elementById('unlock-error');
  const field = elementById('unlock-password');
  const button = elementById('unlock-submit');
  if (unlockInFlight) return;
  showMessage(errorLine, '');
  const target = unlockTarget();
  if (target === null) {
    showSetupCard();
    return;
  }
  const problem = passwordProblem(field.value, false);
  if (problem) {
    showMessage(errorLine, problem);
    return;
  }
  unlockInFlight = true;
  const busy = takeBusy(button, SUBMIT_IDLE, SUBMIT_BUSY);
  let password = field.value;
  try {
    const summary = await invoke('open_wallet', { path: target, password });
    password = '';
    applyWalletSummary(summary, target);
    showMessage(errorLine, '');
  } catch (failure) {
    showMessage(errorLine, errorText(failure, 'Не удалось открыть кошелёк.'));
    field.focus();
  } finally {
    password = '';
    field.value = '';
    busy.release();
    unlockInFlight = false;
  }
}

function walletOpen() {
  return PageState.path !== null;
}

// The dialog may be answered after an unlock it was opened beside went
// through: once a wallet is open, the forget changes nothing.
async function forgetWallet() {
  if (!(await confirmForget()) || walletOpen()) return;
  forgetRememberedPath();
  await loadDefaultWallet();
  if (walletOpen()) return;
  showSetupCard();
}

export function installUnlockCard() {
  elementById('unlock-form').addEventListener('submit', (event) => {
    event.preventDefault();
    submitUnlock();
  });
  elementById('unlock-choose-other').addEventListener('click', () => chooseOtherWalletFile(elementById('unlock-error')));
  elementById('unlock-forget').addEventListener('click', () => {
    forgetWallet();
  });
}
