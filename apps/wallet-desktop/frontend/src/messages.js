// Error, status and card message lines: a line shows its text and is hidden
// exactly while the text is empty.
import { elementById } from './elements.js';
import { openDialog } from './dialogs.js';

// The form dialogs whose error line brings its dialog back when it was closed.
const DIALOG_OF_ERROR_LINE = new Map([
  ['create-error', 'create-dialog'],
  ['open-error', 'open-dialog'],
  ['restore-error', 'restore-dialog'],
  ['recovery-error', 'recovery-dialog'],
  ['backup-error', 'backup-dialog'],
  ['change-password-error', 'change-password-dialog'],
]);

export function showMessage(element, text) {
  const shown = text === null || text === undefined ? '' : String(text);
  element.textContent = shown;
  element.hidden = shown === '';
}

export function showDialogError(errorLine, text) {
  showMessage(errorLine, text);
  const dialogId = DIALOG_OF_ERROR_LINE.get(errorLine.id);
  if (dialogId) openDialog(elementById(dialogId));
}
