// The dialogs that work on the open wallet file (recovery phrase, backup,
// password change) open and check their form the same way: nothing happens
// without an open wallet, and the form's own rule is asked only after that.
import { openDialog } from './dialogs.js';
import { elementById } from './elements.js';
import { showMessage } from './messages.js';
import { PageState } from './page-state.js';
import { showToast } from './toasts.js';

export const NO_OPEN_WALLET = 'Сначала откройте файл кошелька.';

// Opens the dialog with its form reset by `reset` and the focus in `focusId`;
// without an open wallet only an error toast is shown.
export function openWalletDialog(dialogId, focusId, reset) {
  if (PageState.path === null) {
    showToast(NO_OPEN_WALLET, 'error');
    return;
  }
  reset();
  openDialog(elementById(dialogId));
  elementById(focusId).focus();
}

// The open wallet's path for a submitted form, or null once the reason is on
// the error line: no open wallet, or the first problem `formProblem` gives.
export function openWalletPathForForm(errorLine, formProblem) {
  showMessage(errorLine, '');
  const path = PageState.path;
  if (path === null) {
    showMessage(errorLine, NO_OPEN_WALLET);
    return null;
  }
  const problem = formProblem();
  if (problem) {
    showMessage(errorLine, problem);
    return null;
  }
  return path;
}
