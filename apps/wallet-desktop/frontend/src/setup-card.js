// The set-up card: create, open another file, restore, and the shortcut to
// the wallet that already lies at the default location.
import { existingDefaultPath } from './default-wallet.js';
import { showDefaultTargetNotes } from './default-target-notes.js';
import { openDialog } from './dialogs.js';
import { elementById } from './elements.js';
import { showMessage } from './messages.js';
import { chooseOtherWalletFile } from './open-dialog.js';
import { PageState } from './page-state.js';
import { showUnlockCard } from './unlock-card.js';

export function showSetupCard(message = '') {
  const defaultExists = PageState.defaultWalletExists;
  elementById('setup-overlay').hidden = false;
  elementById('unlock-card').hidden = true;
  elementById('setup-card').hidden = false;
  elementById('setup-existing').hidden = !defaultExists;
  elementById('setup-existing-path').textContent =
    defaultExists && typeof PageState.defaultWalletPath === 'string' ? PageState.defaultWalletPath : '';
  elementById('setup-create').textContent = defaultExists ? 'Создать новый кошелёк' : 'Создать кошелёк';
  showMessage(elementById('setup-error'), message);
}

// Opens one of the set-up dialogs with its error line cleared and the
// default target named.
function openSetupDialog(dialogId, errorId, focusId) {
  showMessage(elementById(errorId), '');
  showDefaultTargetNotes();
  openDialog(elementById(dialogId));
  elementById(focusId).focus();
}

export function installSetupCard() {
  elementById('setup-create').addEventListener('click', () =>
    openSetupDialog('create-dialog', 'create-error', 'create-password'),
  );
  elementById('setup-restore').addEventListener('click', () =>
    openSetupDialog('restore-dialog', 'restore-error', 'restore-phrase'),
  );
  elementById('setup-open').addEventListener('click', () => chooseOtherWalletFile(elementById('setup-error')));
  // The whole block answers a click, its button included, once per click.
  elementById('setup-existing').addEventListener('click', () => {
    const path = existingDefaultPath();
    if (path !== null) showUnlockCard(path);
  });
}
