// What the keyboard reaches, with real Tab presses: while a start-up card or
// a modal dialog shows, nothing behind it takes the focus and Enter cannot
// switch a view; once the wallet is open, the navigation is reachable again.
import assert from 'node:assert/strict';
import test from 'node:test';
import { BROWSER_TEST, openPage } from './harness.js';
import { startupDone } from './session-steps.js';
import { DEFAULT_PATH, deferred, openWalletThroughCreate, showSettings, walletTable } from './wallet-fixtures.js';

const TAB_PRESSES = 40;
const BEHIND = '#sidebar, #content, #statusbar';

// Presses Tab (and Enter on each stop) and gives where the focus went: the
// element's id (or tag) and whether it lies behind the cards.
async function tabAround(session, { pressEnter = false } = {}) {
  const stops = [];
  for (let press = 0; press < TAB_PRESSES; press += 1) {
    await session.page.keyboard.press('Tab');
    const stop = await session.page.evaluate((behind) => {
      const element = document.activeElement;
      if (!element || element === document.body) return null;
      return {
        name: element.id || element.dataset.view || element.tagName.toLowerCase(),
        behind: element.closest(behind) !== null,
        inDialog: element.closest('dialog[open]')?.id ?? null,
      };
    }, BEHIND);
    if (stop === null) continue;
    stops.push(stop);
    // Enter on a plain button of the title bar or of a card would act on
    // it; only the stops behind the cards are pressed, had there been any.
    if (pressEnter && stop.behind) await session.page.keyboard.press('Enter');
  }
  return stops;
}

function activeView(session) {
  return session.page.evaluate(() => document.querySelector('#content > .view:not([hidden])').dataset.view);
}

const CARDS = [
  ['the set-up card', { bridge: walletTable().table }, 'setup-card'],
  ['the unlock card', { bridge: walletTable({}, { files: [DEFAULT_PATH] }).table }, 'unlock-card'],
  ['the set-up card in browser mode', { bridge: null }, 'setup-card'],
];

for (const [name, options, card] of CARDS) {
  test(`with ${name} shown, Tab reaches nothing behind it and Enter switches no view`, BROWSER_TEST, async (t) => {
    const session = await openPage(t, options);
    await session.element(card).waitFor({ state: 'visible' });
    if (options.bridge !== null) await startupDone(session);
    await session.page.clock.runFor(100);
    const stops = await tabAround(session, { pressEnter: true });
    // In browser mode every control of the card is disabled: nothing at all
    // takes the focus.
    if (options.bridge !== null) assert.ok(stops.some((stop) => !stop.behind), 'the card keeps the focus');
    assert.deepEqual(stops.filter((stop) => stop.behind).map((stop) => stop.name), []);
    assert.equal(await activeView(session), 'dash');
    assert.equal(await session.visible(card), true);
    // The pointer does not reach behind the card either.
    assert.equal(await session.page.evaluate(() => document.getElementById('sidebar').inert), true);
  });
}

test('before start-up shows its first card nothing behind the cards takes the focus', BROWSER_TEST, async (t) => {
  // The first question held back: start-up has not decided on a card yet.
  const held = deferred();
  const { table } = walletTable({ wallet_default_path: () => held.promise });
  const session = await openPage(t, { bridge: table });
  await session.waitForCall('wallet_default_path');
  assert.equal(await session.visible('setup-overlay'), false);
  const stops = await tabAround(session, { pressEnter: true });
  assert.ok(stops.some((stop) => stop.name === 'win-close'), 'the title bar stays usable');
  assert.deepEqual(stops.filter((stop) => stop.behind).map((stop) => stop.name), []);
  assert.equal(await activeView(session), 'dash');
  held.resolve({ directory: '/home/tester/wallets', path: DEFAULT_PATH });
  await session.element('setup-card').waitFor({ state: 'visible' });
});

test('once the wallet is open the navigation is reachable again; a modal dialog keeps the focus inside', BROWSER_TEST, async (t) => {
  const { table } = walletTable();
  const session = await openPage(t, { bridge: table });
  await openWalletThroughCreate(session);
  const open = await tabAround(session);
  for (const id of ['dash', 'receive', 'send', 'history', 'mining', 'settings', 'copy-dash-address', 'refresh-node-status']) {
    assert.ok(open.some((stop) => stop.behind && stop.name === id), `${id} is reachable again`);
  }
  assert.ok(
    await session.page.evaluate(
      (behind) => Array.from(document.querySelectorAll(behind)).every((element) => !element.inert),
      BEHIND,
    ),
  );

  await showSettings(session);
  await session.click('recovery-open');
  await session.element('recovery-dialog').waitFor({ state: 'visible' });
  const stops = await tabAround(session, { pressEnter: true });
  assert.ok(stops.length > 0);
  assert.deepEqual(
    stops.filter((stop) => stop.inDialog !== 'recovery-dialog').map((stop) => stop.name),
    [],
    'the focus stays in the open dialog',
  );
  assert.equal(await activeView(session), 'settings');
});
