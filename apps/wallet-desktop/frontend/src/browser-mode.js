// Opened outside the desktop program the page can neither create nor open a
// wallet: its wallet actions are disabled as soon as the script loads.
import { desktopMode } from './bridge.js';
import { elementById } from './elements.js';

const WALLET_ACTION_IDS = ['setup-create', 'setup-open', 'setup-restore'];

export function disableWalletActionsInBrowserMode() {
  if (desktopMode) return;
  for (const id of WALLET_ACTION_IDS) elementById(id).disabled = true;
}
