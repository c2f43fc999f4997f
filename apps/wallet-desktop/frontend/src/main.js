// Entry module of the page. The diagnostics listeners come first, before
// any other page code runs.
import './early-diagnostics.js';
import './style.css';
import { disableWalletActionsInBrowserMode } from './browser-mode.js';
import { installDialogCloseButtons, installFormResetOnClose } from './dialogs.js';
import { installFormSubmitGuard } from './form-guard.js';
import { installNavigation } from './navigation.js';
import { installWindowControls } from './window-controls.js';

disableWalletActionsInBrowserMode();
installFormSubmitGuard();
installNavigation();
installWindowControls();
installDialogCloseButtons();
installFormResetOnClose();
