// Native open and save dialogs for wallet files. Gives the chosen path, or
// null when the user cancels; failures go to the caller.
import { invoke } from './bridge.js';
import { WALLET_FILE_FILTER } from './page-constants.js';

function chosenPath(answer) {
  return typeof answer === 'string' && answer !== '' ? answer : null;
}

export async function pickWalletFile(forSaving, title, defaultName) {
  const filters = [WALLET_FILE_FILTER];
  if (forSaving) {
    const suggested = await invoke('wallet_save_dialog_default_path', { filename: defaultName });
    const defaultPath = typeof suggested === 'string' && suggested !== '' ? suggested : defaultName;
    return chosenPath(await invoke('plugin:dialog|save', { options: { title, filters, defaultPath } }));
  }
  return chosenPath(
    await invoke('plugin:dialog|open', { options: { title, filters, multiple: false, directory: false } }),
  );
}
