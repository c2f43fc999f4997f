// Re-sealing the open wallet file under a new password. The page holds no
// key, so the open wallet stays as it is; the next open needs the new one.
import { invoke } from './bridge.js';
import { takeBusy } from './busy-button.js';
import { closeDialog } from './dialogs.js';
import { elementById } from './elements.js';
import { errorText } from './error-text.js';
import { showMessage } from './messages.js';
import { openWalletDialog, openWalletPathForForm } from './open-wallet-forms.js';
import { passwordProblem } from './password-rules.js';

const SUBMIT_IDLE = 'Сохранить новый пароль';
const SUBMIT_BUSY = 'Перешифровываем файл…';

// The first problem of the three fields, in the order the user reads them.
export function passwordChangeProblem(current, next, confirmation) {
  return (
    passwordProblem(current, false) ??
    passwordProblem(next, true) ??
    (next !== confirmation ? 'Новые пароли не совпадают.' : null) ??
    (next === current ? 'Новый пароль должен отличаться от текущего.' : null)
  );
}

function openChangePasswordDialog() {
  openWalletDialog('change-password-dialog', 'current-password', () =>
    showMessage(elementById('change-password-error'), ''),
  );
}

async function submitChangePasswordForm() {
  const currentField = elementById('current-password');
  const newField = elementById('new-password');
  const confirmField = elementById('new-password-confirm');
  const errorLine = elementById('change-password-error');
  const button = elementById('change-password-submit');
  const path = openWalletPathForForm(errorLine, () =>
    passwordChangeProblem(currentField.value, newField.value, confirmField.value),
  );
  if (path === null) return;
  const busy = takeBusy(button, SUBMIT_IDLE, SUBMIT_BUSY);
  let currentPassword = currentField.value;
  let newPassword = newField.value;
  try {
    await invoke('change_wallet_password', { path, currentPassword, newPassword });
    closeDialog(elementById('change-password-dialog'));
    showMessage(elementById('wallet-status'), 'Пароль файла изменён. При следующем открытии используйте новый пароль.');
  } catch (failure) {
    showMessage(errorLine, errorText(failure, 'Не удалось изменить пароль файла.'));
  } finally {
    currentPassword = '';
    newPassword = '';
    currentField.value = '';
    newField.value = '';
    confirmField.value = '';
    busy.release();
  }
}

export function installChangePassword() {
  elementById('change-password-open').addEventListener('click', openChangePasswordDialog);
  elementById('change-password-form').addEventListener('submit', (event) => {
    event.preventDefault();
    submitChangePasswordForm();
  });
}
