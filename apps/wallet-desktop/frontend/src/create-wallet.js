// Creating a new wallet at the default location, then showing its recovery
// phrase once. The phrase is a separate request: its failure leaves the new
// wallet open and says so in the settings.
import { invoke } from './bridge.js';
import { takeBusy } from './busy-button.js';
import { prepareDefaultWalletPath } from './default-wallet-target.js';
import { closeDialog } from './dialogs.js';
import { elementById } from './elements.js';
import { errorText } from './error-text.js';
import { showDialogError, showMessage } from './messages.js';
import { passwordProblem } from './password-rules.js';
import { checkedRecoveryPhrase, showCreatedRecoveryPhrase } from './recovery-phrase-dialogs.js';
import { applyWalletSummary, openWalletCheck } from './wallet-session.js';

const SUBMIT_IDLE = 'Создать кошелёк';
const SUBMIT_BUSY = 'Создаём файл…';

// Asks the new wallet's phrase with the password it was just created with.
// Only a lock in the meantime drops the answer (a phrase never appears over a
// locked page); otherwise the phrase is shown, or the failure is said in the
// settings. A recovery dialog left open in the settings is closed first: the
// two dialogs share the phrase timer.
async function showNewWalletPhrase(path, password) {
  const stillOpen = openWalletCheck();
  let phrase;
  try {
    phrase = checkedRecoveryPhrase(await invoke('wallet_recovery_phrase', { path, password }));
  } catch (failure) {
    if (!stillOpen()) return;
    showMessage(
      elementById('wallet-status'),
      `Кошелёк создан. Не удалось показать фразу сейчас: ${errorText(failure, 'повторите попытку в настройках')}`,
    );
    return;
  }
  const settingsDialog = elementById('recovery-dialog');
  if (stillOpen() && settingsDialog.open) {
    const closed = new Promise((resolve) => settingsDialog.addEventListener('close', resolve, { once: true }));
    closeDialog(settingsDialog);
    await closed;
  }
  if (stillOpen()) showCreatedRecoveryPhrase(phrase);
}

async function submitCreateForm() {
  const passwordField = elementById('create-password');
  const confirmField = elementById('create-confirm');
  const errorLine = elementById('create-error');
  const button = elementById('create-submit');
  showMessage(errorLine, '');
  const problem = passwordProblem(passwordField.value, true);
  if (problem) {
    showMessage(errorLine, problem);
    return;
  }
  if (passwordField.value !== confirmField.value) {
    showMessage(errorLine, 'Пароли не совпадают.');
    confirmField.focus();
    return;
  }
  const busy = takeBusy(button, SUBMIT_IDLE, SUBMIT_BUSY);
  let password = passwordField.value;
  try {
    let target;
    try {
      target = await prepareDefaultWalletPath();
      if (target === null) return;
      const summary = await invoke('create_wallet', { path: target, password });
      await applyWalletSummary(summary, target);
      closeDialog(elementById('create-dialog'));
    } catch (failure) {
      showDialogError(errorLine, errorText(failure, 'Не удалось создать файл кошелька.'));
      return;
    }
    await showNewWalletPhrase(target, password);
  } finally {
    password = '';
    passwordField.value = '';
    confirmField.value = '';
    busy.release();
  }
}

export function installCreateWallet() {
  elementById('create-form').addEventListener('submit', (event) => {
    event.preventDefault();
    submitCreateForm();
  });
}
