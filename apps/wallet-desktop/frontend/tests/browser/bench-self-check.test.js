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
      wallet_default_path: { directory: 'C:\\w', path: 'C:\\w\\Tessal Wallet.tslw' },
      wallet_file_status: (args) => ({ exists: args.path.endsWith('.tslw'), isFile: true }),
      open_wallet: () => {
        throw 'Неверный пароль.';
      },
    },
  });
  const outcomes = await session.page.evaluate(async () => {
    const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));
    return [
      await settle(window.tessalShell.invoke('wallet_default_path', {})),
      await settle(window.tessalShell.invoke('wallet_file_status', { path: '/a.tslw' })),
      await settle(window.tessalShell.invoke('open_wallet', { path: '/a.tslw', password: 'x' })),
      await settle(window.tessalShell.invoke('plugin:window|maximize', { label: 'main' })),
    ];
  });
  assert.deepEqual(outcomes, [
    { value: { directory: 'C:\\w', path: 'C:\\w\\Tessal Wallet.tslw' } },
    { value: { exists: true, isFile: true } },
    { error: 'Неверный пароль.' },
    { error: 'Command plugin:window|maximize not found' },
  ]);
  assert.deepEqual(session.commandNames(), ['wallet_default_path', 'wallet_file_status', 'open_wallet', 'plugin:window|maximize']);
  assert.ok(await session.page.evaluate(() => Object.isFrozen(window.tessalShell)));
});
