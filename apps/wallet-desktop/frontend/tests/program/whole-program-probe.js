// Runs inside the real window of the program's test variant, as the body of
// an async function, once the page has loaded. It uses the page as a person
// would (clicks and typed values), waits for what the page shows, and returns
// a report. The native save dialog it opens is answered by the test.
const PASSWORD = 'пароль для проверки окна';
const byId = (id) => document.getElementById(id);
const report = {};

async function until(check, label, limit = 120000) {
  const end = Date.now() + limit;
  while (!check()) {
    if (Date.now() > end) throw new Error(`the page never showed: ${label}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

function toastShown(text) {
  return Array.from(document.querySelectorAll('#toasts .toast')).some((toast) => toast.textContent === text);
}

try {
  // Start-up in an empty HOME ends on the set-up card.
  await until(() => !byId('setup-overlay').hidden && !byId('setup-card').hidden, 'the set-up card');
  report.createLabel = byId('setup-create').textContent;

  byId('setup-create').click();
  byId('create-password').value = PASSWORD;
  byId('create-confirm').value = PASSWORD;
  byId('create-submit').click();
  await until(() => byId('created-recovery-dialog').open, 'the new wallet\'s phrase');
  report.phraseWords = byId('created-recovery-words').value.trim().split(/\s+/).length;
  report.finishBeforeTick = byId('finish-create').disabled;
  byId('recovery-saved').click();
  byId('finish-create').click();
  report.phraseCleared = byId('created-recovery-words').value === '';

  // The dashboard of the open wallet.
  await until(() => byId('setup-overlay').hidden, 'the dashboard');
  report.walletState = byId('wallet-state').textContent;
  report.address = byId('dash-address').textContent;
  report.noteCount = byId('wallet-note-count').textContent;
  report.total = byId('wallet-total').textContent;

  // The receive record, saved through the native save dialog.
  document.querySelector('#sidebar .nav-item[data-view="receive"]').click();
  byId('export-receive-record').click();
  await until(
    () => toastShown('Подписанная запись адреса сохранена.') || document.querySelector('#toasts .toast-error'),
    'the outcome of saving the record',
  );
  report.recordToasts = Array.from(document.querySelectorAll('#toasts .toast'), (toast) => toast.textContent);

  // A command that fails natively: the recovery phrase behind a wrong password.
  document.querySelector('#sidebar .nav-item[data-view="settings"]').click();
  byId('recovery-open').click();
  byId('recovery-password').value = 'не тот пароль';
  byId('recovery-submit').click();
  await until(() => !byId('recovery-error').hidden, 'the refusal of the wrong password');
  report.wrongPassword = byId('recovery-error').textContent;
  report.passwordFieldEmptied = byId('recovery-password').value === '';

  // A command outside the window's permissions is refused before native code.
  try {
    await window.tessalShell.invoke('plugin:fs|read_text_file', { path: '/etc/hostname' });
    report.refusal = null;
  } catch (failure) {
    report.refusal = typeof failure === 'string' ? failure : String(failure && failure.message);
  }
} catch (failure) {
  report.failure = String(failure && failure.message ? failure.message : failure);
}
return report;
