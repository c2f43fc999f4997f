// Restoring a wallet from its recovery phrase into a new default wallet file.
// The page only tidies the blanks of the phrase; its words, their count and
// the checksum are checked natively.
import { invoke } from './bridge.js';
import { takeBusy } from './busy-button.js';
import { prepareDefaultWalletPath } from './default-wallet-target.js';
import { closeDialog } from './dialogs.js';
import { elementById } from './elements.js';
import { errorText } from './error-text.js';
import { showDialogError, showMessage } from './messages.js';
import { passwordProblem, utf8Length } from './password-rules.js';
import { applyWalletSummary } from './wallet-session.js';

const SUBMIT_IDLE = 'Восстановить кошелёк';
const SUBMIT_BUSY = 'Проверяем фразу…';
const PHRASE_MAXIMUM_BYTES = 1024;

// Trimmed, every run of blanks, tabs or line breaks made one blank; the
// letters are left as typed.
export function normalisedPhrase(text) {
  return text.trim().replace(/\s+/g, ' ');
}

async function submitRestoreForm() {
  const phraseField = elementById('restore-phrase');
  const passwordField = elementById('restore-password');
  const confirmField = elementById('restore-confirm');
  const errorLine = elementById('restore-error');
  const button = elementById('restore-submit');
  showMessage(errorLine, '');
  let phrase = normalisedPhrase(phraseField.value);
  const problem = passwordProblem(passwordField.value, true);
  if (problem) {
    phrase = '';
    showDialogError(errorLine, problem);
    return;
  }
  if (utf8Length(phrase) > PHRASE_MAXIMUM_BYTES) {
    phrase = '';
    showDialogError(errorLine, 'Фраза восстановления слишком длинная.');
    return;
  }
  if (passwordField.value !== confirmField.value) {
    phrase = '';
    showDialogError(errorLine, 'Пароли не совпадают.');
    return;
  }
  const busy = takeBusy(button, SUBMIT_IDLE, SUBMIT_BUSY);
  let password = passwordField.value;
  try {
    const target = await prepareDefaultWalletPath();
    if (target === null) return;
    const summary = await invoke('restore_wallet_from_recovery_phrase', { path: target, phrase, password });
    await applyWalletSummary(summary, target);
    closeDialog(elementById('restore-dialog'));
    showMessage(elementById('wallet-status'), 'Кошелёк восстановлен в новом зашифрованном файле.');
  } catch (failure) {
    showMessage(errorLine, errorText(failure, 'Не удалось восстановить кошелёк.'));
  } finally {
    phrase = '';
    password = '';
    phraseField.value = '';
    passwordField.value = '';
    confirmField.value = '';
    busy.release();
  }
}

export function installRestoreWallet() {
  elementById('restore-form').addEventListener('submit', (event) => {
    event.preventDefault();
    submitRestoreForm();
  });
}
