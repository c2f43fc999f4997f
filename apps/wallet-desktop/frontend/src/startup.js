// Start-up: find the default wallet and the remembered one, offer the unlock
// card or the set-up card, then start the node status polling.
import { desktopMode } from './bridge.js';
import { startNodeStatusPolling } from './node-status-panel.js';
import { showSetupCard, showStartCard } from './startup-cards.js';

const BROWSER_MODE_MESSAGE =
  'Для работы с ключами откройте Tessal Wallet как настольное приложение. В браузерном режиме кошелёк не создаётся и не сохраняется.';

export async function startPage() {
  if (!desktopMode) {
    showSetupCard(BROWSER_MODE_MESSAGE);
    return;
  }
  await showStartCard();
  startNodeStatusPolling();
}
