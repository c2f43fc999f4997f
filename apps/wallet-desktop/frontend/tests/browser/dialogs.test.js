// Dialog close buttons, closing, form reset on close, and error lines that
// bring their dialog back.
import assert from 'node:assert/strict';
import test from 'node:test';
import { BROWSER_TEST, openPage } from './harness.js';

const CLOSABLE = [
  'create-dialog',
  'restore-dialog',
  'replace-dialog',
  'open-dialog',
  'forget-dialog',
  'recovery-dialog',
  'backup-dialog',
  'change-password-dialog',
  'subaddress-dialog',
  'qr-dialog',
];

// [dialog, its fields]
const FORM_DIALOGS = [
  ['create-dialog', ['create-password', 'create-confirm']],
  ['open-dialog', ['open-password']],
  ['subaddress-dialog', ['subaddress-password']],
  ['restore-dialog', ['restore-phrase', 'restore-password', 'restore-confirm']],
  ['backup-dialog', ['backup-password']],
  ['change-password-dialog', ['current-password', 'new-password', 'new-password-confirm']],
];

function open(session, id) {
  return session.page.evaluate((dialog) => window.tessalBench.openDialog(document.getElementById(dialog)), id);
}

function isOpen(session, id) {
  return session.page.evaluate((dialog) => document.getElementById(dialog).open, id);
}

test('the "×" button of each dialog closes it', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench' });
  for (const id of CLOSABLE) {
    await open(session, id);
    assert.equal(await isOpen(session, id), true, id);
    assert.ok(await session.page.locator(`#${id} .dialog-close`).isVisible(), id);
    await session.page.locator(`#${id} .dialog-close`).click();
    assert.equal(await isOpen(session, id), false, id);
  }
  assert.deepEqual(session.callsBeyondStartup(), []);
});

test('an open dialog is modal, centred and within the window', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench' });
  await open(session, 'create-dialog');
  const box = await session.page.evaluate(() => {
    const dialog = document.getElementById('create-dialog');
    const rect = dialog.getBoundingClientRect();
    return {
      modal: dialog.matches(':modal'),
      width: Math.round(rect.width),
      centre: Math.round(rect.x + rect.width / 2),
      inside: rect.top >= 16 && rect.bottom <= innerHeight - 16,
    };
  });
  assert.deepEqual(box, { modal: true, width: 520, centre: 590, inside: true });
});

test('closeDialog leaves a closed dialog alone', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench' });
  await session.page.evaluate(() => {
    window.closeEvents = [];
    for (const id of ['qr-dialog', 'forget-dialog']) {
      document.getElementById(id).addEventListener('close', () => window.closeEvents.push(id));
    }
    window.tessalBench.openDialog(document.getElementById('forget-dialog'));
    window.tessalBench.closeDialog(document.getElementById('qr-dialog'));
    window.tessalBench.closeDialog(document.getElementById('forget-dialog'));
  });
  // The open one reports its closing; the closed one never does.
  await session.waitUntil(() => window.closeEvents.length > 0);
  await session.settle();
  assert.deepEqual(await session.page.evaluate(() => window.closeEvents), ['forget-dialog']);
});

for (const way of ['button', 'Escape', 'script']) {
  test(`closing a form dialog by ${way} empties its form`, BROWSER_TEST, async (t) => {
    const session = await openPage(t, { build: 'bench' });
    for (const [dialog, fields] of FORM_DIALOGS) {
      await open(session, dialog);
      for (const field of fields) await session.page.fill(`#${field}`, `секрет ${field}`);
      if (way === 'button') await session.page.locator(`#${dialog} .dialog-close`).click();
      else if (way === 'Escape') await session.page.keyboard.press('Escape');
      else await session.page.evaluate((id) => window.tessalBench.closeDialog(document.getElementById(id)), dialog);
      assert.equal(await isOpen(session, dialog), false, dialog);
      // The close event that empties the form comes as a task of its own.
      await session.waitUntil((ids) => ids.every((id) => document.getElementById(id).value === ''), fields);
    }
  });
}

test('the fields of a dialog that stays open are kept', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench' });
  await open(session, 'create-dialog');
  await session.page.fill('#create-password', 'длинный пароль');
  await open(session, 'create-dialog');
  assert.equal(await session.page.inputValue('#create-password'), 'длинный пароль');
});

test('submitting a form never navigates or breaks the policy', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench' });
  await open(session, 'open-dialog');
  await session.page.fill('#open-password', 'пароль');
  await session.page.press('#open-password', 'Enter');
  await session.settle();
  assert.equal(new URL(session.page.url()).pathname, '/index.html');
  assert.equal(new URL(session.page.url()).search, '');
});

// [error line, its dialog]
const DIALOG_ERROR_LINES = [
  ['create-error', 'create-dialog'],
  ['open-error', 'open-dialog'],
  ['restore-error', 'restore-dialog'],
  ['recovery-error', 'recovery-dialog'],
  ['backup-error', 'backup-dialog'],
  ['change-password-error', 'change-password-dialog'],
];

test('showDialogError reopens the closed dialog of its error line as a modal dialog', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench' });
  for (const [line, dialog] of DIALOG_ERROR_LINES) {
    const state = await session.page.evaluate(
      ([lineId, dialogId]) => {
        const errorLine = document.getElementById(lineId);
        window.tessalBench.showDialogError(errorLine, 'Не удалось создать файл кошелька.');
        const element = document.getElementById(dialogId);
        const seen = { open: element.open, modal: element.matches(':modal'), text: errorLine.textContent, hidden: errorLine.hidden };
        element.close();
        return seen;
      },
      [line, dialog],
    );
    assert.deepEqual(state, { open: true, modal: true, text: 'Не удалось создать файл кошелька.', hidden: false }, line);
  }
});

test('showDialogError on an open dialog keeps it open; on a line of no dialog it only shows the text', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench' });
  await open(session, 'backup-dialog');
  const state = await session.page.evaluate(() => {
    const bench = window.tessalBench;
    bench.showDialogError(document.getElementById('backup-error'), 'Ошибка копии.');
    bench.showDialogError(document.getElementById('subaddress-error'), 'Ошибка адреса.');
    bench.showDialogError(document.getElementById('setup-error'), 'Ошибка карточки.');
    return {
      backup: document.getElementById('backup-dialog').open,
      subaddress: document.getElementById('subaddress-dialog').open,
      subaddressText: document.getElementById('subaddress-error').textContent,
      setupText: document.getElementById('setup-error').textContent,
      setupHidden: document.getElementById('setup-error').hidden,
    };
  });
  assert.deepEqual(state, {
    backup: true,
    subaddress: false,
    subaddressText: 'Ошибка адреса.',
    setupText: 'Ошибка карточки.',
    setupHidden: false,
  });
});
