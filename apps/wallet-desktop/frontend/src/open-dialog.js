// Opening a wallet file other than the offered one: the native open dialog,
// then the password in the open dialog.
import { invoke } from './bridge.js';
import { takeBusy } from './busy-button.js';
import { closeDialog, openDialog } from './dialogs.js';
import { elementById } from './elements.js';
import { errorText } from './error-text.js';
import { fileNameOf } from './file-name.js';
import { showDialogError, showMessage } from './messages.js';
import { PageState } from './page-state.js';
import { passwordProblem } from './password-rules.js';
import { pickWalletFile } from './wallet-file-picker.js';
import { applyWalletSummary } from './wallet-session.js';

const PICK_TITLE = 'Открыть другой файл Tessal Wallet';
const SUBMIT_IDLE = 'Открыть локально';
const SUBMIT_BUSY = 'Проверяем файл…';

let openInFlight = false;

// Shared by "Открыть другой файл" and "Выбрать другой файл"; failures go to
// the error line of the card the button sits on.
export async function chooseOtherWalletFile(cardErrorLine) {
  showMessage(cardErrorLine, '');
  let path;
  try {
    path = await pickWalletFile(false, PICK_TITLE);
  } catch (failure) {
    showMessage(cardErrorLine, errorText(failure, 'Не удалось выбрать файл кошелька.'));
    return;
  }
  if (path === null) return;
  PageState.pendingOpenPath = path;
  elementById('open-path-label').textContent = `Файл: ${fileNameOf(path)}`;
  showMessage(elementById('open-error'), '');
  openDialog(elementById('open-dialog'));
  elementById('open-password').focus();
}

async function submitOpen() {
  const errorLine = elementById('open-error');
  const field = elementById('open-password');
  const button = elementById('open-submit');
  if (openInFlight) return;
  showMessage(errorLine, '');
  const problem = passwordProblem(field.value, false);
  if (problem) {
    showDialogError(errorLine, problem);
    return;
  }
  openInFlight = true;
  const busy = takeBusy(button, SUBMIT_IDLE, SUBMIT_BUSY);
  let password = field.value;
  try {
    const path = PageState.pendingOpenPath;
    if (typeof path !== 'string' || path === '') throw 'Сначала выберите файл кошелька.';
    const summary = await invoke('open_wallet', { path, password });
    password = '';
    applyWalletSummary(summary, path);
    PageState.pendingOpenPath = null;
    closeDialog(elementById('open-dialog'));
  } catch (failure) {
    showMessage(errorLine, errorText(failure, 'Не удалось открыть файл кошелька.'));
  } finally {
    password = '';
    field.value = '';
    busy.release();
    openInFlight = false;
  }
}

export function installOpenDialog() {
  elementById('open-form').addEventListener('submit', (event) => {
    event.preventDefault();
    submitOpen();
  });
}
