// The page's modal dialogs: opening, closing, their "×" buttons, and the
// forms that are emptied whenever their dialog closes.
import { elementById } from './elements.js';

export const DIALOG_IDS = Object.freeze([
  'create-dialog',
  'restore-dialog',
  'replace-dialog',
  'open-dialog',
  'forget-dialog',
  'created-recovery-dialog',
  'recovery-dialog',
  'backup-dialog',
  'change-password-dialog',
  'subaddress-dialog',
  'qr-dialog',
]);

const FORM_OF_DIALOG = Object.freeze([
  ['create-dialog', 'create-form'],
  ['open-dialog', 'open-form'],
  ['subaddress-dialog', 'subaddress-form'],
  ['restore-dialog', 'restore-form'],
  ['backup-dialog', 'backup-form'],
  ['change-password-dialog', 'change-password-form'],
]);

export function openDialog(dialog) {
  if (!dialog.open) dialog.showModal();
}

export function closeDialog(dialog) {
  if (dialog.open) dialog.close();
}

// Each "×" button names the dialog it closes.
export function installDialogCloseButtons() {
  for (const button of document.querySelectorAll('button[data-closes]')) {
    const dialog = elementById(button.dataset.closes);
    button.addEventListener('click', () => closeDialog(dialog));
  }
}

// Closing by button, by Escape or by the script empties the dialog's form.
export function installFormResetOnClose() {
  for (const [dialogId, formId] of FORM_OF_DIALOG) {
    const form = elementById(formId);
    elementById(dialogId).addEventListener('close', () => form.reset());
  }
}
