// The set-up card's buttons: create, open another file, restore, and the
// shortcut to the wallet that already lies at the default location. What the
// card shows is startup-cards.js's.
import { existingDefaultPath } from './default-wallet.js';
import { showDefaultTargetNotes } from './default-target-notes.js';
import { openDialog } from './dialogs.js';
import { elementById } from './elements.js';
import { showMessage } from './messages.js';
import { chooseOtherWalletFile } from './open-dialog.js';
import { showUnlockCard } from './startup-cards.js';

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
