// Which start-up card shows: the set-up card, the unlock card, or none once a
// wallet is open. Every card change of the page goes through this module; the
// modules that handle the cards' buttons ask it, and it asks none of them.
// While a card shows, everything it covers (all of the window below the title
// bar) is inert: neither the pointer nor the keyboard reaches it.
import { invoke } from './bridge.js';
import { existingDefaultPath, loadDefaultWallet, walletFilePresent } from './default-wallet.js';
import { elementById } from './elements.js';
import { fileNameOf } from './file-name.js';
import { showMessage } from './messages.js';
import { PageState } from './page-state.js';
import { forgetRememberedPath, readRememberedPath } from './remembered-path.js';

const FOCUS_DELAY_MILLISECONDS = 40;
// What the overlay covers: the window buttons in the title bar stay usable.
const COVERED_IDS = Object.freeze(['sidebar', 'content', 'statusbar']);

let focusTimer = null;

function showOverlay(shown) {
  elementById('setup-overlay').hidden = !shown;
  for (const id of COVERED_IDS) elementById(id).inert = shown;
}

export function showSetupCard(message = '') {
  const defaultExists = PageState.defaultWalletExists;
  showOverlay(true);
  elementById('unlock-card').hidden = true;
  elementById('setup-card').hidden = false;
  elementById('setup-existing').hidden = !defaultExists;
  elementById('setup-existing-path').textContent =
    defaultExists && typeof PageState.defaultWalletPath === 'string' ? PageState.defaultWalletPath : '';
  elementById('setup-create').textContent = defaultExists ? 'Создать новый кошелёк' : 'Создать кошелёк';
  showMessage(elementById('setup-error'), message);
}

// The wallet the unlock card offers: the given path, else the one offered
// last, else the default wallet; null when there is none.
export function unlockTarget(path = null) {
  if (typeof path === 'string' && path !== '') return path;
  if (typeof PageState.activePath === 'string' && PageState.activePath !== '') return PageState.activePath;
  return existingDefaultPath();
}

// Shows the card for the given path, else the offered one, else the default
// wallet; with none of them the set-up card (without the message). After a
// lock this is the card that comes back.
export function showUnlockCard(path = null, message = '') {
  const target = unlockTarget(path);
  if (target === null) {
    showSetupCard();
    return;
  }
  PageState.activePath = target;
  showOverlay(true);
  elementById('setup-card').hidden = true;
  elementById('unlock-card').hidden = false;
  elementById('unlock-wallet-name').textContent = fileNameOf(target);
  elementById('unlock-wallet-path').textContent = target;
  showMessage(elementById('unlock-error'), message);
  const password = elementById('unlock-password');
  password.value = '';
  PageState.lastActivity = Date.now();
  clearTimeout(focusTimer);
  focusTimer = null;
  if (!message) {
    focusTimer = setTimeout(() => {
      focusTimer = null;
      if (!elementById('unlock-card').hidden && !elementById('setup-overlay').hidden) password.focus();
    }, FOCUS_DELAY_MILLISECONDS);
  }
}

// A wallet is open: no card, and the window behind is reachable again.
export function hideCards() {
  showOverlay(false);
}

async function rememberedFilePresent(path) {
  try {
    return walletFilePresent(await invoke('wallet_file_status', { path }));
  } catch {
    return false;
  }
}

// The card at start-up: the remembered wallet, else the default one, else
// the set-up card.
export async function showStartCard() {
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
