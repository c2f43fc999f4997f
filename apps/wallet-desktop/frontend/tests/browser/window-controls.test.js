// The title bar's window buttons, in desktop mode and in browser mode.
import assert from 'node:assert/strict';
import test from 'node:test';
import { BROWSER_TEST, openPage } from './harness.js';

const BUTTONS = [
  ['win-min', 'plugin:window|minimize', 'Не удалось свернуть окно'],
  ['win-max', 'plugin:window|toggle_maximize', 'Не удалось развернуть окно'],
  ['win-close', 'plugin:window|close', 'Не удалось закрыть окно'],
];

function toastTexts(session) {
  return session.page.evaluate(() =>
    Array.from(document.querySelectorAll('#toasts > .toast')).map((toast) => ({
      text: toast.textContent,
      error: toast.classList.contains('toast-error'),
      role: toast.getAttribute('role'),
    })),
  );
}

for (const [id, command] of BUTTONS) {
  test(`${id} sends ${command} for the window "main" and shows nothing when it works`, BROWSER_TEST, async (t) => {
    const session = await openPage(t, { bridge: { [command]: null } });
    assert.ok(await session.visible(id));
    await session.click(id);
    await session.waitForCall(command);
    await session.settle();
    assert.deepEqual(session.callsBeyondStartup(), [{ command, args: { label: 'main' } }]);
    assert.deepEqual(await toastTexts(session), []);
  });
}

test('the window buttons name the window label the shell reports, "main" when it reports none', BROWSER_TEST, async (t) => {
  for (const [reported, sent] of [
    ['tessal-second', 'tessal-second'],
    [null, 'main'],
    ['', 'main'],
  ]) {
    const session = await openPage(t, { bridge: { 'plugin:window|minimize': null }, windowLabel: reported });
    await session.click('win-min');
    await session.waitForCall('plugin:window|minimize');
    assert.deepEqual(session.callsTo('plugin:window|minimize'), [{ command: 'plugin:window|minimize', args: { label: sent } }]);
  }
});

// [failure the shell answers with, text after the colon]
const FAILURES = [
  ['окно недоступно', 'окно недоступно'],
  [{}, 'недоступно'],
  [null, 'недоступно'],
  [{ message: 'window busy' }, 'window busy'],
];

for (const [id, command, label] of BUTTONS) {
  test(`a failing ${id} shows the error toast "${label}: …"`, BROWSER_TEST, async (t) => {
    let answer = 0;
    const session = await openPage(t, {
      bridge: {
        [command]: () => {
          throw FAILURES[answer++][0];
        },
      },
    });
    for (let index = 0; index < FAILURES.length; index += 1) {
      await session.click(id);
      await session.page.locator('#toasts > .toast').nth(index).waitFor();
    }
    assert.deepEqual(
      await toastTexts(session),
      FAILURES.map(([, text]) => ({ text: `${label}: ${text}`, error: true, role: 'status' })),
    );
  });
}

test('browser mode: no bridge, window buttons hidden, wallet actions disabled, no request but the page', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { bridge: null });
  for (const [id] of BUTTONS) {
    assert.equal(await session.visible(id), false, id);
    assert.equal(await session.page.evaluate((element) => document.getElementById(element).hidden, id), true);
  }
  assert.equal(await session.visible('window-controls'), false);
  for (const id of ['setup-create', 'setup-open', 'setup-restore']) {
    assert.equal(await session.element(id).isDisabled(), true, id);
  }
  assert.equal(await session.page.evaluate(() => 'tessalShell' in window), false);
  await session.revealViews();
  // Clicking around sends nothing anywhere: only the page's own files are fetched.
  for (const view of ['receive', 'send', 'settings', 'dash']) {
    await session.page.locator(`#sidebar .nav-item[data-view="${view}"]`).click();
  }
  const files = new Set(session.requests.map((url) => new URL(url).pathname.replace(/index-[\w-]+\./, 'index-*.')));
  files.delete('/tessal-mark.svg');
  assert.deepEqual([...files].sort(), ['/assets/index-*.css', '/assets/index-*.js', '/index.html']);
});

test('browser mode: the page refuses to send a command at all', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench', bridge: null });
  assert.equal(await session.page.evaluate(() => window.tessalBench.desktopMode), false);
  const outcome = await session.page.evaluate(() =>
    window.tessalBench.invoke('wallet_default_path').then(
      () => 'sent',
      (error) => error instanceof Error,
    ),
  );
  assert.equal(outcome, true);
});

test('desktop mode: the window buttons are shown and the wallet actions stay enabled', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench', bridge: { wallet_archive_default_wallet: null } });
  assert.equal(await session.page.evaluate(() => window.tessalBench.desktopMode), true);
  for (const [id] of BUTTONS) assert.equal(await session.visible(id), true, id);
  for (const id of ['setup-create', 'setup-open', 'setup-restore']) {
    assert.equal(await session.element(id).isDisabled(), false, id);
  }
  const outcome = await session.page.evaluate(() => window.tessalBench.invoke('wallet_archive_default_wallet'));
  assert.equal(outcome, null);
  assert.deepEqual(session.callsBeyondStartup(), [{ command: 'wallet_archive_default_wallet', args: {} }]);
});

test('the title bar is the drag region; its right-hand group is not', BROWSER_TEST, async (t) => {
  const session = await openPage(t);
  const regions = await session.page.evaluate(() => ({
    titlebar: document.getElementById('titlebar').hasAttribute('data-window-drag-region'),
    brand: document.querySelector('.brand').hasAttribute('data-window-drag-region'),
    actions: document.querySelector('.titlebar-actions').hasAttribute('data-window-drag-region'),
  }));
  assert.deepEqual(regions, { titlebar: true, brand: true, actions: false });
});
