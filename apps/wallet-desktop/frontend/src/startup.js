// Start-up: find the default wallet and the remembered one, offer the unlock
// card or the set-up card, then start the node status polling.
import { desktopMode, invoke } from './bridge.js';
import { existingDefaultPath, loadDefaultWallet, walletFilePresent } from './default-wallet.js';
import { startNodeStatusPolling } from './node-status-panel.js';
import { forgetRememberedPath, readRememberedPath } from './remembered-path.js';
import { showSetupCard } from './setup-card.js';
import { showUnlockCard } from './unlock-card.js';

const BROWSER_MODE_MESSAGE =
  'Для работы с ключами откройте Tessal Wallet как настольное приложение. В браузерном режиме кошелёк не создаётся и не сохраняется.';

async function rememberedFilePresent(path) {
  try {
    return walletFilePresent(await invoke('wallet_file_status', { path }));
  } catch {
    return false;
  }
}

async function showStartCard() {
  await loadDefaultWallet();
  const remembered = readRememberedPath();
  const defaultPath = existingDefaultPath();
  if (remembered === null) {
    if (defaultPath !== null) showUnlockCard(defaultPath);
    else showSetupCard();
    return;
  }
  if (await rememberedFilePresent(remembered)) {
    showUnlockCard(remembered);
    return;
  }
  forgetRememberedPath();
  const message = `Ранее открытый файл кошелька не найден: ${remembered}. Выберите другой файл или создайте новый кошелёк.`;
  // The default wallet as it was found above.
  if (defaultPath !== null) showUnlockCard(defaultPath, message);
  else showSetupCard(message);
}

export async function startPage() {
  if (!desktopMode) {
    showSetupCard(BROWSER_MODE_MESSAGE);
    return;
  }
  await showStartCard();
  startNodeStatusPolling();
}
