// An encrypted backup of the open wallet, written as a new ".tslw" file at a
// place chosen in the native save dialog. An existing file is never replaced:
// the native side refuses it.
import { invoke } from './bridge.js';
import { takeBusy } from './busy-button.js';
import { closeDialog } from './dialogs.js';
import { elementById } from './elements.js';
import { errorText } from './error-text.js';
import { showMessage } from './messages.js';
import { openWalletDialog, openWalletPathForForm } from './open-wallet-forms.js';
import { PageState } from './page-state.js';
import { passwordProblem } from './password-rules.js';
import { pickWalletFile } from './wallet-file-picker.js';

const SUBMIT_IDLE = 'Создать копию';
const SUBMIT_CHOOSING = 'Выберите место…';
const SUBMIT_SAVING = 'Сохраняем копию…';
export const BACKUP_FILE_NAME = 'tessal-wallet-backup.tslw';

function openBackupDialog() {
  openWalletDialog('backup-dialog', 'backup-password', () => showMessage(elementById('backup-error'), ''));
}

async function submitBackupForm() {
  const field = elementById('backup-password');
  const errorLine = elementById('backup-error');
  const button = elementById('backup-submit');
  const sourcePath = openWalletPathForForm(errorLine, () => passwordProblem(field.value, false));
  if (sourcePath === null) return;
  const busy = takeBusy(button, SUBMIT_IDLE, SUBMIT_CHOOSING);
  let password = field.value;
  try {
    const destinationPath = await pickWalletFile(true, 'Сохранить резервную копию Tessal', BACKUP_FILE_NAME);
    if (destinationPath === null) return;
    // Locked (or another wallet opened) while the save dialog was up: the
    // request went with the closed session and nothing is written.
    if (PageState.path !== sourcePath) return;
    button.textContent = SUBMIT_SAVING;
    await invoke('backup_wallet_file', { sourcePath, destinationPath, password });
    closeDialog(elementById('backup-dialog'));
    showMessage(elementById('wallet-status'), 'Зашифрованная резервная копия создана.');
  } catch (failure) {
    showMessage(errorLine, errorText(failure, 'Не удалось создать резервную копию.'));
  } finally {
    password = '';
    field.value = '';
    busy.release();
  }
}

export function installBackupFlow() {
  elementById('backup-open').addEventListener('click', openBackupDialog);
  elementById('backup-form').addEventListener('submit', (event) => {
    event.preventDefault();
    submitBackupForm();
  });
}
