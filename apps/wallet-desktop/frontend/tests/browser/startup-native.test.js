// Start-up against the real commands and real files: the remembered path
// (none, present, gone, its check failing) crossed with the default wallet
// (present, absent, its location failing).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import { after, before } from 'node:test';
import test from 'node:test';
import { BROWSER_TEST, openPage } from './harness.js';
import { NATIVE_RUNNER_MISSING, scratchFolder, startNativeRunner } from './native-runner.js';
import { cardState, focusedId, startupDone, storedPath } from './session-steps.js';

const PASSWORD = 'пароль для проверки запуска';
const NOT_FOUND = (remembered) =>
  `Ранее открытый файл кошелька не найден: ${remembered}. Выберите другой файл или создайте новый кошелёк.`;

// One wallet made by the real command, copied wherever a case needs one.
let source = null;
before(async () => {
  if (NATIVE_RUNNER_MISSING) return;
  const hooks = [];
  const t = { after: (hook) => hooks.push(hook) };
  source = fs.mkdtempSync(path.join(os.tmpdir(), 'tessal-source-'));
  const runner = await startNativeRunner(t, source);
  const created = await runner.call('create_wallet', { path: path.join(source, 'made.tslw'), password: PASSWORD });
  assert.equal(created.ok, true, JSON.stringify(created.error));
  for (const hook of hooks) await hook();
});
after(() => {
  if (source) fs.rmSync(source, { recursive: true, force: true });
});

function placeWallet(target) {
  fs.mkdirSync(path.dirname(target), { recursive: true });
  fs.copyFileSync(path.join(source, 'made.tslw'), target);
  fs.copyFileSync(path.join(source, 'made.tslw.notes-v1'), `${target}.notes-v1`);
}

const REMEMBERED = ['none', 'present', 'gone', 'check fails'];
const DEFAULTS = ['present', 'absent', 'location fails'];

for (const remembered of REMEMBERED) {
  for (const defaultWallet of DEFAULTS) {
    test(`start-up: remembered ${remembered}, default ${defaultWallet}`, { ...BROWSER_TEST, skip: NATIVE_RUNNER_MISSING }, async (t) => {
      const root = scratchFolder(t);
      const home = path.join(root, 'home');
      // A data folder below a plain file cannot be made: the default location fails.
      let dataHome = path.join(home, '.local', 'share');
      if (defaultWallet === 'location fails') {
        fs.mkdirSync(home, { recursive: true });
        fs.writeFileSync(path.join(home, 'plain-file'), '');
        dataHome = path.join(home, 'plain-file', 'share');
      }
      const runner = await startNativeRunner(t, root, { home, dataHome });
      const located = await runner.call('wallet_default_path', {});
      assert.equal(located.ok, defaultWallet !== 'location fails');
      const defaultPath = located.ok ? located.value.path : null;
      if (defaultWallet === 'present') placeWallet(defaultPath);

      const rememberedPath = {
        none: null,
        present: path.join(home, 'Документы', 'kept.tslw'),
        gone: path.join(home, 'Документы', 'gone.tslw'),
        // A name longer than the file system allows: the status check itself fails.
        'check fails': path.join(home, `${'д'.repeat(200)}.tslw`),
      }[remembered];
      if (remembered === 'present') placeWallet(rememberedPath);
      if (remembered === 'check fails') {
        const check = await runner.call('wallet_file_status', { path: rememberedPath });
        assert.equal(check.ok, false, 'the status check of the remembered path fails');
      }

      const session = await openPage(t, {
        forward: (command, args) => runner.invoke(command, args),
        storage: rememberedPath ? { 'tessal.lastWalletPath': rememberedPath } : {},
      });
      await startupDone(session);
      await session.page.clock.runFor(40);
      const shown = await cardState(session);

      // What the page asked, in order.
      const expectedCalls = [['wallet_default_path', {}]];
      if (defaultPath) expectedCalls.push(['wallet_file_status', { path: defaultPath }]);
      if (rememberedPath) expectedCalls.push(['wallet_file_status', { path: rememberedPath }]);
      expectedCalls.push(['local_node_status', {}]);
      assert.deepEqual(session.calls.map((call) => [call.command, call.args]), expectedCalls);

      const defaultExists = defaultWallet === 'present';
      if (remembered === 'present') {
        assert.equal(shown.card, 'unlock');
        assert.equal(shown.unlockName, 'kept.tslw');
        assert.equal(shown.unlockPath, rememberedPath);
        assert.equal(shown.unlockError, null);
        assert.equal(await focusedId(session), 'unlock-password', 'no message: the password field takes the focus');
        assert.equal(await storedPath(session), rememberedPath);
        return;
      }
      const message = remembered === 'none' ? null : NOT_FOUND(rememberedPath);
      if (defaultExists) {
        assert.equal(shown.card, 'unlock');
        assert.equal(shown.unlockName, 'Tessal Wallet.tslw');
        assert.equal(shown.unlockPath, defaultPath);
        assert.equal(shown.unlockError, message);
        assert.equal(await focusedId(session), message ? null : 'unlock-password');
      } else {
        assert.equal(shown.card, 'setup');
        assert.equal(shown.setupError, message);
        assert.equal(shown.existing, null, 'no existing-wallet block');
        assert.equal(shown.createLabel, 'Создать кошелёк');
      }
      assert.equal(await storedPath(session), null, 'a remembered path that is not there is forgotten');
      const notes = await session.page.evaluate(() =>
        ['create-target-note', 'restore-target-note'].map((id) => {
          const note = document.getElementById(id);
          return note.hidden ? null : note.textContent;
        }),
      );
      const note = defaultPath ? `Файл по умолчанию: ${defaultPath}` : null;
      assert.deepEqual(notes, [note, note]);
    });
  }
}
