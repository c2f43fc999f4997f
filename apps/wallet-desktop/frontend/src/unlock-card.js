// The unlock card: the password for a known wallet file, another file, or
// forgetting the remembered one.
import { invoke } from './bridge.js';
import { setBusy } from './busy-button.js';
import { existingDefaultPath, loadDefaultWallet } from './default-wallet.js';
import { closeDialog, openDialog } from './dialogs.js';
import { elementById } from './elements.js';
import { errorText } from './error-text.js';
import { fileNameOf } from './file-name.js';
import { showMessage } from './messages.js';
import { chooseOtherWalletFile } from './open-dialog.js';
import { PageState } from './page-state.js';
import { passwordProblem } from './password-rules.js';
import { forgetRememberedPath } from './remembered-path.js';
import { showSetupCard } from './setup-card.js';
import { applyWalletSummary } from './wallet-session.js';

const FOCUS_DELAY_MILLISECONDS = 40;
const SUBMIT_IDLE = 'Открыть кошелёк';
const SUBMIT_BUSY = 'Проверяем пароль…';

let focusTimer = null;
let unlockInFlight = false;

function unlockTarget(path) {
  if (typeof path === 'string' && path !== '') return path;
  if (typeof PageState.activePath === 'string' && PageState.activePath !== '') return PageState.activePath;
  return existingDefaultPath();
}

// Shows the card for the given path, else the offered one, else the default
// wallet; with none of them the set-up card (without the message).
export function showUnlockCard(path, message = '') {
  const target = unlockTarget(path);
  if (target === null) {
    showSetupCard();
    return;
  }
  PageState.activePath = target;
  elementById('setup-overlay').hidden = false;
  elementById('setup-card').hidden = true;
  elementById('unlock-card').hidden = false;
  elementById('unlock-wallet-name').textContent = fileNameOf(target);
  elementById('unlock-wallet-path').textContent = target;
  showMessage(elementById('unlock-error'), message);
  const password = elementById('unlock-password');
  password.value = '';
  PageState.lastActivity = Date.now();
  clearTimeout(focusTimer);
  focusTimer = null;
  if (!message) {
    focusTimer = setTimeout(() => {
      focusTimer = null;
      if (!elementById('unlock-card').hidden && !elementById('setup-overlay').hidden) password.focus();
    }, FOCUS_DELAY_MILLISECONDS);
  }
}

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
  const target = unlockTarget(null);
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
  setBusy(button, true, SUBMIT_IDLE, SUBMIT_BUSY);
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
    setBusy(button, false, SUBMIT_IDLE, SUBMIT_BUSY);
    unlockInFlight = false;
  }
}

async function forgetWallet() {
  if (!(await confirmForget())) return;
  forgetRememberedPath();
  await loadDefaultWallet();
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
