// Entry of the bench build only: the real page, plus its common functions and
// state handed to the browser tests. Never part of the shipped page.
import '../../src/main.js';
import { formatAtomicAmount, formatSafeInteger } from '../../src/amount-format.js';
import { desktopMode, invoke } from '../../src/bridge.js';
import { resetBusy, setBusy, takeBusy } from '../../src/busy-button.js';
import { copyToClipboard } from '../../src/clipboard.js';
import { showDefaultTargetNotes } from '../../src/default-target-notes.js';
import { closeDialog, openDialog } from '../../src/dialogs.js';
import { errorText } from '../../src/error-text.js';
import { fileNameOf } from '../../src/file-name.js';
import { showDialogError, showMessage } from '../../src/messages.js';
import { PageState } from '../../src/page-state.js';
import { passwordProblem, utf8Length } from '../../src/password-rules.js';
import { forgetRememberedPath, readRememberedPath, rememberPath } from '../../src/remembered-path.js';
import { showToast } from '../../src/toasts.js';
import { pickWalletFile } from '../../src/wallet-file-picker.js';
import { runWindowAction } from '../../src/window-controls.js';

window.tessalBench = Object.freeze({
  PageState,
  desktopMode,
  invoke,
  errorText,
  showMessage,
  showDialogError,
  openDialog,
  closeDialog,
  showToast,
  setBusy,
  takeBusy,
  resetBusy,
  passwordProblem,
  utf8Length,
  formatAtomicAmount,
  formatSafeInteger,
  fileNameOf,
  readRememberedPath,
  rememberPath,
  forgetRememberedPath,
  showDefaultTargetNotes,
  pickWalletFile,
  copyToClipboard,
  runWindowAction,
});
