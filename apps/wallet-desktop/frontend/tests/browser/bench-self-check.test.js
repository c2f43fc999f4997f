// The bench itself: a policy violation or a page error must not go unseen,
// and the fake bridge must answer as the shell does.
import assert from 'node:assert/strict';
import test from 'node:test';
import { BROWSER_TEST, openPage } from './harness.js';

test('a style attribute set by script is refused by the policy and reported', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { bridge: null, expectPageErrors: true });
  await session.page.evaluate(() => document.getElementById('content').setAttribute('style', 'color: red'));
  await session.problems.waitFor((problem) => problem.startsWith('policy: style-src'));
  const color = await session.page.evaluate(() => getComputedStyle(document.getElementById('content')).color);
  assert.notEqual(color, 'rgb(255, 0, 0)');
});

test('an uncaught page error is reported', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { bridge: null, expectPageErrors: true });
  await session.page.evaluate(() => {
    const probe = document.createElement('button');
    probe.addEventListener('click', () => {
      throw new Error('bench probe');
    });
    probe.click();
  });
  await session.problems.waitFor((problem) => problem === 'page error: bench probe');
});

test('the fake bridge records calls, answers from its table and refuses unknown names', BROWSER_TEST, async (t) => {
  const session = await openPage(t, {
    bridge: {
      wallet_save_dialog_default_path: (args) => `C:\\Documents\\${args.filename}`,
      verify_recipient_address_record: (args) => ({ sequence: args.address.length, expiresAtUnixSeconds: 1, networkProfileVersion: 3 }),
      open_wallet: () => {
        throw 'Неверный пароль.';
      },
    },
  });
  const outcomes = await session.page.evaluate(async () => {
    const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));
    return [
      await settle(window.tessalShell.invoke('wallet_save_dialog_default_path', { filename: 'a.tslw' })),
      await settle(window.tessalShell.invoke('verify_recipient_address_record', { address: 'tsl2:ab', recordPath: '/r.tslr' })),
      await settle(window.tessalShell.invoke('open_wallet', { path: '/a.tslw', password: 'x' })),
      await settle(window.tessalShell.invoke('plugin:window|maximize', { label: 'main' })),
    ];
  });
  assert.deepEqual(outcomes, [
    { value: 'C:\\Documents\\a.tslw' },
    { value: { sequence: 7, expiresAtUnixSeconds: 1, networkProfileVersion: 3 } },
    { error: 'Неверный пароль.' },
    { error: 'Command plugin:window|maximize not found' },
  ]);
  assert.deepEqual(session.callsBeyondStartup(), [
    { command: 'wallet_save_dialog_default_path', args: { filename: 'a.tslw' } },
    { command: 'verify_recipient_address_record', args: { address: 'tsl2:ab', recordPath: '/r.tslr' } },
    { command: 'open_wallet', args: { path: '/a.tslw', password: 'x' } },
    { command: 'plugin:window|maximize', args: { label: 'main' } },
  ]);
  assert.ok(await session.page.evaluate(() => Object.isFrozen(window.tessalShell)));
});
