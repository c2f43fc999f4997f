// Create and restore always write the default wallet file. When one already
// lies there, the user is asked first (the page's own dialog, never a
// blocking browser prompt), and the native side moves the old wallet and its
// notes aside under time-stamped names before the new one is written.
import { invoke } from './bridge.js';
import { loadDefaultWallet } from './default-wallet.js';
import { closeDialog, openDialog } from './dialogs.js';
import { elementById } from './elements.js';
import { fileNameOf } from './file-name.js';
import { PageState } from './page-state.js';
import { showToast } from './toasts.js';

export const NO_DATA_DIRECTORY_TEXT = 'Не удалось определить каталог данных приложения.';

// True at once when there is nothing to replace; otherwise the answer of the
// replace dialog: only "Заменить и сохранить копию" says yes.
export function confirmReplaceDefault() {
  if (!PageState.defaultWalletExists) return Promise.resolve(true);
  const dialog = elementById('replace-dialog');
  const confirm = elementById('replace-confirm');
  const cancel = elementById('replace-cancel');
  elementById('replace-path').textContent = PageState.defaultWalletPath ?? '';
  return new Promise((resolve) => {
    const answer = (replace) => {
      confirm.removeEventListener('click', onConfirm);
      cancel.removeEventListener('click', onCancel);
      dialog.removeEventListener('close', onClose);
      closeDialog(dialog);
      resolve(replace);
    };
    const onConfirm = () => answer(true);
    const onCancel = () => answer(false);
    const onClose = () => answer(false);
    confirm.addEventListener('click', onConfirm);
    cancel.addEventListener('click', onCancel);
    dialog.addEventListener('close', onClose);
    openDialog(dialog);
  });
}

// The default wallet path to write, with any wallet there archived first;
// null when the user keeps the existing wallet. Fails with a text.
export async function prepareDefaultWalletPath() {
  await loadDefaultWallet();
  const target = PageState.defaultWalletPath;
  if (typeof target !== 'string' || target === '') throw new Error(NO_DATA_DIRECTORY_TEXT);
  if (PageState.defaultWalletExists) {
    if (!(await confirmReplaceDefault())) return null;
    const archived = await invoke('wallet_archive_default_wallet', {});
    await loadDefaultWallet();
    if (typeof archived === 'string' && archived !== '') {
      showToast(`Существующий файл сохранён как резервная копия: ${fileNameOf(archived)}`);
    }
  }
  return target;
}
