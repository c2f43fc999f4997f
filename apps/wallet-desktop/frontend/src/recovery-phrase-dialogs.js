// The two dialogs that show a recovery phrase: the one behind the password in
// the settings, and the one that shows a new wallet's phrase once. A shown
// phrase is short-lived: it is cleared after 90 s, when the page is hidden,
// and whenever either dialog closes; a generation counter drops answers that
// arrive for a dialog that has been closed or reopened since.
import { invoke } from './bridge.js';
import { resetBusy, takeBusy } from './busy-button.js';
import { closeDialog, openDialog } from './dialogs.js';
import { elementById } from './elements.js';
import { errorText } from './error-text.js';
import { showMessage } from './messages.js';
import { openWalletDialog, openWalletPathForForm } from './open-wallet-forms.js';
import { PHRASE_DISPLAY_MILLISECONDS } from './page-constants.js';
import { PageState } from './page-state.js';
import { passwordProblem } from './password-rules.js';

const RECOVERY_WORD_COUNT = 24;
const SUBMIT_IDLE = 'Проверить и показать';
const SUBMIT_BUSY = 'Проверяем пароль…';
const SUBMIT_CONFIRMED = 'Пароль подтверждён';

export const MALFORMED_PHRASE_TEXT = 'Файл вернул некорректную фразу восстановления.';

// The phrase as the file gave it, when it is 24 words; otherwise a failure.
export function checkedRecoveryPhrase(answer) {
  if (typeof answer !== 'string') throw new Error(MALFORMED_PHRASE_TEXT);
  const trimmed = answer.trim();
  if (trimmed === '' || trimmed.split(/\s+/).length !== RECOVERY_WORD_COUNT) throw new Error(MALFORMED_PHRASE_TEXT);
  return answer;
}

function stopPhraseTimer() {
  if (PageState.recoveryTimer !== null) clearTimeout(PageState.recoveryTimer);
  PageState.recoveryTimer = null;
}

// The words leave the page at once; the dialog's own close event (which the
// browser delivers a little later) resets it once more.
function clearAndClose(...dialogs) {
  if (!dialogs.some((dialog) => dialog.open)) return;
  resetRecoveryState();
  for (const dialog of dialogs) closeDialog(dialog);
}

function startPhraseTimer(dialog) {
  stopPhraseTimer();
  PageState.recoveryTimer = setTimeout(() => {
    PageState.recoveryTimer = null;
    clearAndClose(dialog);
  }, PHRASE_DISPLAY_MILLISECONDS);
}

// The settings dialog back to "asking"; its request loses its generation.
function resetSettingsPhrase() {
  PageState.recoveryRequest += 1;
  elementById('recovery-words').value = '';
  elementById('recovery-password').value = '';
  elementById('recovery-result').hidden = true;
  resetBusy(elementById('recovery-submit'), SUBMIT_IDLE, SUBMIT_BUSY);
  showMessage(elementById('recovery-error'), '');
}

// Back to "asking" with nothing secret left in either dialog. Any phrase
// request still under way loses its generation and is dropped on arrival.
export function resetRecoveryState() {
  resetSettingsPhrase();
  stopPhraseTimer();
  elementById('created-recovery-words').value = '';
  elementById('recovery-saved').checked = false;
  elementById('finish-create').disabled = true;
}

// The settings dialog's close event comes a little after it closed; a new
// wallet's phrase shown in between keeps its words and its timer.
function settingsDialogClosed() {
  if (elementById('created-recovery-dialog').open) resetSettingsPhrase();
  else resetRecoveryState();
}

// Takes a new generation for a phrase request; `isCurrent` tells later
// whether nothing has reset or replaced it since.
function nextRecoveryGeneration() {
  PageState.recoveryRequest += 1;
  const generation = PageState.recoveryRequest;
  return () => generation === PageState.recoveryRequest;
}

// The new wallet's phrase, shown once; closed by "Продолжить" (after the
// box is ticked), Escape, the timer or hiding the page.
export function showCreatedRecoveryPhrase(phrase) {
  const dialog = elementById('created-recovery-dialog');
  elementById('recovery-saved').checked = false;
  elementById('finish-create').disabled = true;
  elementById('created-recovery-words').value = phrase;
  openDialog(dialog);
  startPhraseTimer(dialog);
}

function openRecoveryDialog() {
  openWalletDialog('recovery-dialog', 'recovery-password', resetRecoveryState);
}

async function submitRecoveryForm() {
  const dialog = elementById('recovery-dialog');
  const field = elementById('recovery-password');
  const errorLine = elementById('recovery-error');
  const button = elementById('recovery-submit');
  const result = elementById('recovery-result');
  const walletPath = openWalletPathForForm(errorLine, () => passwordProblem(field.value, false));
  if (walletPath === null) return;
  const busy = takeBusy(button, SUBMIT_IDLE, SUBMIT_BUSY);
  let password = field.value;
  const isCurrent = nextRecoveryGeneration();
  try {
    let phrase;
    let failure = null;
    try {
      phrase = checkedRecoveryPhrase(await invoke('wallet_recovery_phrase', { path: walletPath, password }));
    } catch (caught) {
      failure = caught;
    }
    // Closed, reopened or locked meanwhile: the answer belongs to nobody.
    if (!isCurrent() || !dialog.open) return;
    field.value = '';
    if (failure !== null) {
      showMessage(errorLine, errorText(failure, 'Не удалось получить фразу восстановления.'));
      return;
    }
    elementById('recovery-words').value = phrase;
    result.hidden = false;
    button.textContent = SUBMIT_CONFIRMED;
    startPhraseTimer(dialog);
  } finally {
    password = '';
    if (dialog.open && result.hidden) busy.release();
  }
}

function closeShownPhrasesWhenHidden() {
  if (document.visibilityState !== 'hidden') return;
  clearAndClose(elementById('recovery-dialog'), elementById('created-recovery-dialog'));
}

export function installRecoveryPhraseDialogs() {
  const recoveryDialog = elementById('recovery-dialog');
  const createdDialog = elementById('created-recovery-dialog');
  const saved = elementById('recovery-saved');
  const finish = elementById('finish-create');

  elementById('recovery-open').addEventListener('click', openRecoveryDialog);
  elementById('recovery-form').addEventListener('submit', (event) => {
    event.preventDefault();
    submitRecoveryForm();
  });
  elementById('recovery-hide').addEventListener('click', () => clearAndClose(recoveryDialog));
  recoveryDialog.addEventListener('close', settingsDialogClosed);

  saved.addEventListener('change', () => {
    finish.disabled = !saved.checked;
  });
  finish.addEventListener('click', () => {
    if (saved.checked) clearAndClose(createdDialog);
  });
  createdDialog.addEventListener('close', resetRecoveryState);

  document.addEventListener('visibilitychange', closeShownPhrasesWhenHidden);
}
