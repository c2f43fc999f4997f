// The two phrase dialogs on the fake bridge: the new wallet's phrase shown
// once, the phrase behind the password in the settings, the 90-second limit
// (fake clock), closing when the page is hidden or locked, and answers that
// arrive for a dialog closed or reopened since.
import assert from 'node:assert/strict';
import test from 'node:test';
import { BROWSER_TEST, openPage } from './harness.js';
import {
  buttonState,
  createThroughPage,
  deferred,
  DEFAULT_PATH,
  dialogOpen,
  fieldValue,
  hidePage,
  openWalletThroughCreate,
  PHRASE_23,
  PHRASE_24,
  pressHidden,
  showSettings,
  toastTexts,
  until,
  waitForSetupCard,
  walletTable,
} from './wallet-fixtures.js';

const PASSWORD = 'correct horse battery';
const MALFORMED = 'Файл вернул некорректную фразу восстановления.';

async function openRecoveryDialog(session) {
  await showSettings(session);
  await session.click('recovery-open');
  assert.equal(await dialogOpen(session, 'recovery-dialog'), true);
}

// The dialog's close event, which the browser delivers a little after the
// dialog closes, has reset it.
function waitForReset(session) {
  return session.waitUntil(
    () =>
      document.getElementById('recovery-words').value === '' &&
      document.getElementById('recovery-result').hidden &&
      !document.getElementById('recovery-submit').disabled,
  );
}

async function askPhrase(session, password = PASSWORD) {
  await session.page.fill('#recovery-password', password);
  await session.click('recovery-submit');
}

// What the recovery dialog shows, all in one look.
function recoveryView(session) {
  return session.page.evaluate(() => {
    const byId = (id) => document.getElementById(id);
    return {
      open: byId('recovery-dialog').open,
      words: byId('recovery-words').value,
      resultHidden: byId('recovery-result').hidden,
      password: byId('recovery-password').value,
      error: byId('recovery-error').hidden ? null : byId('recovery-error').textContent,
      submit: { text: byId('recovery-submit').textContent, disabled: byId('recovery-submit').disabled },
    };
  });
}

const ASKING = {
  open: true,
  words: '',
  resultHidden: true,
  password: '',
  error: null,
  submit: { text: 'Проверить и показать', disabled: false },
};

test('a new wallet shows its phrase once; "Продолжить" waits for the box and clears the words', BROWSER_TEST, async (t) => {
  const { table } = walletTable();
  const session = await openPage(t, { build: 'bench', bridge: table });
  await createThroughPage(session, PASSWORD);
  await session.element('created-recovery-dialog').waitFor({ state: 'visible' });
  assert.equal(await fieldValue(session, 'created-recovery-words'), PHRASE_24);
  const create = session.calls.find((call) => call.command === 'create_wallet');
  const phrase = session.calls.find((call) => call.command === 'wallet_recovery_phrase');
  assert.deepEqual(create.args, { path: DEFAULT_PATH, password: PASSWORD });
  assert.deepEqual(phrase.args, { path: DEFAULT_PATH, password: PASSWORD });
  // The create dialog is gone and its fields are empty.
  assert.equal(await dialogOpen(session, 'create-dialog'), false);
  assert.equal(await fieldValue(session, 'create-password'), '');
  assert.equal(await fieldValue(session, 'create-confirm'), '');

  assert.deepEqual(await buttonState(session, 'finish-create'), { text: 'Продолжить', disabled: true });
  await session.page.check('#recovery-saved');
  assert.equal((await buttonState(session, 'finish-create')).disabled, false);
  await session.page.uncheck('#recovery-saved');
  assert.equal((await buttonState(session, 'finish-create')).disabled, true);
  await session.page.check('#recovery-saved');
  await session.click('finish-create');
  assert.equal(await dialogOpen(session, 'created-recovery-dialog'), false);
  assert.equal(await fieldValue(session, 'created-recovery-words'), '');
  assert.equal(await session.page.isChecked('#recovery-saved'), false);
  assert.equal((await buttonState(session, 'finish-create')).disabled, true);
  // Exactly one phrase request for the new wallet.
  assert.equal(session.commandNames().filter((name) => name === 'wallet_recovery_phrase').length, 1);
});

for (const closing of ['the 90-second timer', 'hiding the page', 'Escape']) {
  test(`the new wallet's phrase dialog closes and clears itself on ${closing}`, BROWSER_TEST, async (t) => {
    const { table } = walletTable();
    const session = await openPage(t, { build: 'bench', bridge: table });
    await createThroughPage(session, PASSWORD);
    await session.element('created-recovery-dialog').waitFor({ state: 'visible' });
    if (closing === 'the 90-second timer') {
      await session.page.clock.runFor(89_999);
      assert.equal(await dialogOpen(session, 'created-recovery-dialog'), true);
      assert.equal(await fieldValue(session, 'created-recovery-words'), PHRASE_24);
      await session.page.clock.runFor(1);
    } else if (closing === 'hiding the page') {
      await hidePage(session);
    } else {
      await session.element('created-recovery-words').focus();
      await session.page.keyboard.press('Escape');
    }
    await session.element('created-recovery-dialog').waitFor({ state: 'hidden' });
    await session.waitUntil(() => document.getElementById('created-recovery-words').value === '');
    assert.equal(await session.page.evaluate(() => window.tessalBench.PageState.recoveryTimer), null);
    // The wallet stays open: the phrase is still available in the settings.
    assert.equal(await session.visible('setup-overlay'), false);
  });
}

test('the phrase behind the password: shown, then cleared after 90 s, and the dialog asks again', BROWSER_TEST, async (t) => {
  const { table } = walletTable();
  const session = await openPage(t, { build: 'bench', bridge: table });
  await openWalletThroughCreate(session, PASSWORD);
  await openRecoveryDialog(session);
  assert.deepEqual(await recoveryView(session), ASKING);
  assert.equal(await session.page.evaluate(() => document.activeElement.id), 'recovery-password');

  await askPhrase(session);
  await session.waitUntil(() => !document.getElementById('recovery-result').hidden);
  assert.deepEqual(await recoveryView(session), {
    ...ASKING,
    words: PHRASE_24,
    resultHidden: false,
    submit: { text: 'Пароль подтверждён', disabled: true },
  });
  const request = session.calls.filter((call) => call.command === 'wallet_recovery_phrase').at(-1);
  assert.deepEqual(request.args, { path: DEFAULT_PATH, password: PASSWORD });

  await session.page.clock.runFor(89_999);
  assert.equal((await recoveryView(session)).words, PHRASE_24);
  await session.page.clock.runFor(1);
  await session.element('recovery-dialog').waitFor({ state: 'hidden' });
  await waitForReset(session);
  assert.deepEqual(await recoveryView(session), { ...ASKING, open: false });

  await session.click('recovery-open');
  assert.deepEqual(await recoveryView(session), ASKING);
});

for (const closing of ['"Скрыть фразу"', 'the close button', 'hiding the page', 'locking']) {
  test(`a shown phrase is cleared by ${closing}`, BROWSER_TEST, async (t) => {
    const { table } = walletTable();
    const session = await openPage(t, { build: 'bench', bridge: table });
    await openWalletThroughCreate(session, PASSWORD);
    await openRecoveryDialog(session);
    await askPhrase(session);
    await session.waitUntil(() => !document.getElementById('recovery-result').hidden);
    if (closing === '"Скрыть фразу"') await session.click('recovery-hide');
    else if (closing === 'the close button') await session.page.locator('#recovery-dialog .dialog-close').click();
    else if (closing === 'hiding the page') await hidePage(session);
    else await pressHidden(session, 'btnLock');
    await session.element('recovery-dialog').waitFor({ state: 'hidden' });
    await waitForReset(session);
    assert.deepEqual(await recoveryView(session), { ...ASKING, open: false });
    assert.equal(await session.page.evaluate(() => window.tessalBench.PageState.recoveryTimer), null);
    // No timer is left to fire later.
    await session.page.clock.runFor(90_000);
    assert.deepEqual(await recoveryView(session), { ...ASKING, open: false });
  });
}

// A new wallet whose own phrase came at once; the settings dialog's request
// then waits, and so does every later one, until the test answers it.
async function askWithHeldAnswers(t) {
  const answers = [];
  const { table } = walletTable({
    wallet_recovery_phrase: () => {
      if (answers.length === 0) {
        answers.push(null);
        return PHRASE_24;
      }
      const late = deferred();
      answers.push(late);
      return late.promise;
    },
  });
  const session = await openPage(t, { build: 'bench', bridge: table });
  await openWalletThroughCreate(session, PASSWORD);
  await openRecoveryDialog(session);
  await askPhrase(session);
  await until(() => answers.length === 2);
  return { session, answers };
}

for (const outcome of ['phrase', 'failure']) {
  test(`a ${outcome} that arrives after the dialog was closed and reopened is dropped`, BROWSER_TEST, async (t) => {
    const { session, answers } = await askWithHeldAnswers(t);
    assert.deepEqual(await buttonState(session, 'recovery-submit'), { text: 'Проверяем пароль…', disabled: true });
    await session.page.locator('#recovery-dialog .dialog-close').click();
    await waitForReset(session);
    await session.click('recovery-open');
    assert.deepEqual(await recoveryView(session), ASKING);
    await session.page.fill('#recovery-password', 'typed meanwhile');

    if (outcome === 'phrase') answers[1].resolve(PHRASE_24);
    else answers[1].reject('старый пароль неверен');
    await session.settle();
    await session.settle();
    assert.deepEqual(await recoveryView(session), { ...ASKING, password: 'typed meanwhile' });
    assert.equal(await session.page.evaluate(() => window.tessalBench.PageState.recoveryTimer), null);
  });
}

for (const outcome of ['phrase', 'failure']) {
  test(`a stale ${outcome} leaves the newer request's button busy; the newer answer is shown`, BROWSER_TEST, async (t) => {
    const { session, answers } = await askWithHeldAnswers(t);
    await session.page.locator('#recovery-dialog .dialog-close').click();
    await waitForReset(session);
    await session.click('recovery-open');
    await askPhrase(session);
    await until(() => answers.length === 3);
    const waiting = { ...ASKING, password: PASSWORD, submit: { text: 'Проверяем пароль…', disabled: true } };
    assert.deepEqual(await recoveryView(session), waiting);

    if (outcome === 'phrase') answers[1].resolve(PHRASE_24);
    else answers[1].reject('старый пароль неверен');
    await session.settle();
    await session.settle();
    assert.deepEqual(await recoveryView(session), waiting);

    answers[2].resolve(PHRASE_24);
    await session.waitUntil(() => !document.getElementById('recovery-result').hidden);
    assert.deepEqual(await recoveryView(session), {
      ...ASKING,
      words: PHRASE_24,
      resultHidden: false,
      submit: { text: 'Пароль подтверждён', disabled: true },
    });
  });
}

test('a phrase that arrives after its dialog closed is dropped', BROWSER_TEST, async (t) => {
  const late = deferred();
  let calls = 0;
  const { table } = walletTable({
    wallet_recovery_phrase: () => (++calls === 1 ? PHRASE_24 : late.promise),
  });
  const session = await openPage(t, { build: 'bench', bridge: table });
  await openWalletThroughCreate(session, PASSWORD);
  await openRecoveryDialog(session);
  await askPhrase(session);
  await session.waitUntil(() => document.getElementById('recovery-submit').disabled);
  await session.page.keyboard.press('Escape');
  await session.element('recovery-dialog').waitFor({ state: 'hidden' });
  await waitForReset(session);
  late.resolve(PHRASE_24);
  await session.settle();
  await session.settle();
  assert.deepEqual(await recoveryView(session), { ...ASKING, open: false });
});

const REFUSED_ANSWERS = [
  ['23 words', PHRASE_23, MALFORMED],
  ['25 words', `${PHRASE_24} extra`, MALFORMED],
  ['no text', { phrase: PHRASE_24 }, MALFORMED],
  ['a native failure', Symbol.for('reject'), 'неверный пароль или повреждённый файл кошелька'],
];

for (const [name, answer, expected] of REFUSED_ANSWERS) {
  test(`the recovery dialog refuses ${name}`, BROWSER_TEST, async (t) => {
    let calls = 0;
    const { table } = walletTable({
      wallet_recovery_phrase: () => {
        if (++calls === 1) return PHRASE_24;
        if (answer === Symbol.for('reject')) throw expected;
        return answer;
      },
    });
    const session = await openPage(t, { build: 'bench', bridge: table });
    await openWalletThroughCreate(session, PASSWORD);
    await openRecoveryDialog(session);
    await askPhrase(session);
    await session.waitUntil(() => !document.getElementById('recovery-error').hidden);
    assert.deepEqual(await recoveryView(session), { ...ASKING, error: expected });
  });
}

test('a 23-word phrase after creating leaves the wallet open and says so in the settings', BROWSER_TEST, async (t) => {
  const { table } = walletTable({ wallet_recovery_phrase: PHRASE_23 });
  const session = await openPage(t, { build: 'bench', bridge: table });
  await createThroughPage(session, PASSWORD);
  await session.waitUntil(() => !document.getElementById('wallet-status').hidden);
  assert.equal(
    await session.text('wallet-status'),
    `Кошелёк создан. Не удалось показать фразу сейчас: ${MALFORMED}`,
  );
  assert.equal(await dialogOpen(session, 'created-recovery-dialog'), false);
  assert.equal(await session.visible('setup-overlay'), false);
  assert.deepEqual(await buttonState(session, 'create-submit'), { text: 'Создать кошелёк', disabled: false });
});

test('a phrase failure without a text after creating falls back to the settings hint', BROWSER_TEST, async (t) => {
  const { table } = walletTable({
    wallet_recovery_phrase: () => {
      // A failure that carries no text at all.
      throw null;
    },
  });
  const session = await openPage(t, { build: 'bench', bridge: table });
  await createThroughPage(session, PASSWORD);
  await session.waitUntil(() => !document.getElementById('wallet-status').hidden);
  assert.equal(
    await session.text('wallet-status'),
    'Кошелёк создан. Не удалось показать фразу сейчас: повторите попытку в настройках',
  );
});

test('locking before the new wallet\'s phrase arrives keeps the phrase off the locked page', BROWSER_TEST, async (t) => {
  const late = deferred();
  const { table } = walletTable({ wallet_recovery_phrase: () => late.promise });
  const session = await openPage(t, { build: 'bench', bridge: table });
  await createThroughPage(session, PASSWORD);
  await session.waitForCall('wallet_recovery_phrase');
  await session.waitUntil(() => document.getElementById('setup-overlay').hidden);
  await pressHidden(session, 'btnLock');
  late.resolve(PHRASE_24);
  await session.settle();
  await session.settle();
  assert.equal(await dialogOpen(session, 'created-recovery-dialog'), false);
  assert.equal(await fieldValue(session, 'created-recovery-words'), '');
});

for (const [outcome, settings] of [
  ['phrase', 'opened and closed'],
  ['failure', 'opened and closed'],
  ['phrase', 'left open'],
]) {
  test(`the new wallet's ${outcome} still reaches the page when the settings phrase dialog was ${settings} meanwhile`, BROWSER_TEST, async (t) => {
    const late = deferred();
    let calls = 0;
    const { table } = walletTable({ wallet_recovery_phrase: () => (++calls === 1 ? late.promise : PHRASE_24) });
    const session = await openPage(t, { build: 'bench', bridge: table });
    await createThroughPage(session, PASSWORD);
    await session.waitForCall('wallet_recovery_phrase');
    await session.waitUntil(() => document.getElementById('setup-overlay').hidden);
    await openRecoveryDialog(session);
    if (settings === 'opened and closed') {
      // Closed, and its close event (which resets both dialogs) delivered.
      await session.page.evaluate(() => {
        window.recoveryDialogClosed = false;
        document.getElementById('recovery-dialog').addEventListener('close', () => {
          window.recoveryDialogClosed = true;
        });
      });
      await session.page.locator('#recovery-dialog .dialog-close').click();
      await session.waitUntil(() => window.recoveryDialogClosed);
    } else {
      await session.page.fill('#recovery-password', 'typed meanwhile');
    }

    if (outcome === 'phrase') late.resolve(PHRASE_24);
    else late.reject('файл занят');
    if (outcome === 'phrase') {
      await session.element('created-recovery-dialog').waitFor({ state: 'visible' });
      assert.equal(await fieldValue(session, 'created-recovery-words'), PHRASE_24);
      assert.deepEqual(await recoveryView(session), { ...ASKING, open: false });
      // Its own timer runs.
      await session.page.clock.runFor(90_000);
      await session.element('created-recovery-dialog').waitFor({ state: 'hidden' });
      assert.equal(await fieldValue(session, 'created-recovery-words'), '');
    } else {
      await session.waitUntil(() => !document.getElementById('wallet-status').hidden);
      assert.equal(await session.text('wallet-status'), 'Кошелёк создан. Не удалось показать фразу сейчас: файл занят');
    }
    assert.equal(session.commandNames().filter((name) => name === 'wallet_recovery_phrase').length, 1);
  });
}

test("the settings dialog's late close event leaves a new wallet's phrase shown in between alone", BROWSER_TEST, async (t) => {
  const { table } = walletTable();
  const session = await openPage(t, { build: 'bench', bridge: table });
  await createThroughPage(session, PASSWORD);
  await session.element('created-recovery-dialog').waitFor({ state: 'visible' });
  // The close event of a settings dialog closed just before the phrase came.
  await session.page.evaluate(() => document.getElementById('recovery-dialog').dispatchEvent(new Event('close')));
  assert.equal(await fieldValue(session, 'created-recovery-words'), PHRASE_24);
  assert.notEqual(await session.page.evaluate(() => window.tessalBench.PageState.recoveryTimer), null);
  await session.page.clock.runFor(90_000);
  await session.element('created-recovery-dialog').waitFor({ state: 'hidden' });
  assert.equal(await fieldValue(session, 'created-recovery-words'), '');
});

test('the settings actions need an open wallet: an error toast and nothing opens', BROWSER_TEST, async (t) => {
  const { table } = walletTable();
  const session = await openPage(t, { build: 'bench', bridge: table });
  await waitForSetupCard(session);
  const before = session.calls.length;
  for (const [button, dialog] of [
    ['recovery-open', 'recovery-dialog'],
    ['change-password-open', 'change-password-dialog'],
    ['backup-open', 'backup-dialog'],
  ]) {
    await pressHidden(session, button);
    assert.equal(await dialogOpen(session, dialog), false, dialog);
  }
  assert.deepEqual(await toastTexts(session), [
    { text: 'Сначала откройте файл кошелька.', error: true },
    { text: 'Сначала откройте файл кошелька.', error: true },
    { text: 'Сначала откройте файл кошелька.', error: true },
  ]);
  assert.equal(session.calls.length, before);
});

test('the recovery dialog checks the password before it asks', BROWSER_TEST, async (t) => {
  const { table } = walletTable();
  const session = await openPage(t, { build: 'bench', bridge: table });
  await openWalletThroughCreate(session, PASSWORD);
  await openRecoveryDialog(session);
  const before = session.calls.length;
  const long = 'ж'.repeat(513);
  await askPhrase(session, long);
  await session.waitUntil(() => !document.getElementById('recovery-error').hidden);
  assert.equal(await session.text('recovery-error'), 'Пароль не должен превышать 1024 байта в UTF-8.');
  // A validation problem leaves the field as typed and sends nothing.
  assert.equal(await fieldValue(session, 'recovery-password'), long);
  assert.equal(session.calls.length, before);
});
