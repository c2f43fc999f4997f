// The whole program once, in its real window and web view: the test variant
// under an Xvfb display with a small window manager (openbox) and a D-Bus
// session of this test's own, with an empty HOME, driven through
// WebKitWebDriver attached to it (create a wallet, see the dashboard and its
// copy mark, save the receive record, a wrong password, a refused command, a
// shown phrase cleared by minimising the window); the native save dialog is
// answered through its own keyboard entry and the window minimised with
// xdotool. The program is found through TESSAL_WALLET_TEST_PROGRAM (the
// tessal-wallet-test target); without it the test is skipped.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';

import { closedPort } from '../browser/native-runner.js';
import { copyMarkMatch, cropImage, decodePng, showsCopyMark } from './copy-mark.js';
import { WebDriverSession } from './webdriver.js';

const PROGRAM = process.env.TESSAL_WALLET_TEST_PROGRAM || '';
const ARTIFACTS = fileURLToPath(new URL('../../test-results/', import.meta.url));
const LSAN_SUPPRESSIONS = fileURLToPath(new URL('../../../shell/tests/lsan-gtk.supp', import.meta.url));
const UBSAN_SUPPRESSIONS = fileURLToPath(new URL('./ubsan-webkit.supp', import.meta.url));
const SAVE_TITLE = 'Сохранить подписанную запись адреса';
const RECORD_BYTES = 8841;
const PASSWORD = 'пароль для проверки окна';

function missingTools() {
  if (!PROGRAM) return 'TESSAL_WALLET_TEST_PROGRAM is not set: build the tessal-wallet-test target and point it there';
  if (!fs.existsSync(PROGRAM)) return `TESSAL_WALLET_TEST_PROGRAM names no file: ${PROGRAM}`;
  for (const tool of ['Xvfb', 'dbus-daemon', 'xdotool', 'openbox', 'xprop', 'WebKitWebDriver']) {
    try {
      execFileSync('sh', ['-c', `command -v ${tool}`], { stdio: 'ignore' });
    } catch {
      return `${tool} is not installed`;
    }
  }
  return false;
}

// A child that is ended when the test ends, whatever happened.
function startChild(t, command, args, options) {
  const child = spawn(command, args, options);
  const ended = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  t.after(async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      await ended;
    }
  });
  return { child, ended };
}

// The first line a child writes on one of its streams.
function firstLine(stream) {
  return new Promise((resolve, reject) => {
    let text = '';
    stream.on('data', (chunk) => {
      text += chunk.toString();
      const end = text.indexOf('\n');
      if (end >= 0) resolve(text.slice(0, end).trim());
    });
    stream.once('error', reject);
    stream.once('end', () => reject(new Error('the stream ended without a line')));
  });
}

function bounded(promise, limit, what) {
  let timer;
  return Promise.race([
    promise.finally(() => clearTimeout(timer)),
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`${what} took longer than ${limit} ms`)), limit);
    }),
  ]);
}

function xTool(display, tool, args) {
  try {
    return execFileSync(tool, args, {
      env: { PATH: '/usr/bin:/bin', DISPLAY: display, LANG: 'C.UTF-8' },
      encoding: 'utf8',
    }).trim();
  } catch {
    return '';
  }
}

function xdotool(display, args) {
  return xTool(display, 'xdotool', args);
}

// The window titled `title`, by the window tree (which reads the UTF-8 title
// that the window manager hints carry); under a window manager it lies in
// the manager's frame, one level down.
function windowTitled(display, title) {
  const line = xTool(display, 'xwininfo', ['-root', '-tree'])
    .split('\n')
    .find((entry) => entry.includes(`"${title}":`));
  return line ? String(Number.parseInt(line.trim().split(' ')[0], 16)) : null;
}

function pause(milliseconds) {
  return new Promise((resolve) => setTimeout(resolve, milliseconds));
}

// Waits for the save dialog, types the path into its name entry and presses
// Enter, as a person at the keyboard would.
async function answerSaveDialog(display, target, running) {
  while (running()) {
    const dialog = windowTitled(display, SAVE_TITLE);
    if (dialog) {
      // Let the dialog finish mapping and put the focus in its name entry.
      await pause(500);
      xdotool(display, ['windowfocus', '--sync', dialog]);
      await pause(300);
      xdotool(display, ['key', '--clearmodifiers', 'ctrl+a']);
      xdotool(display, ['type', '--delay', '20', target]);
      await pause(300);
      xdotool(display, ['key', 'Return']);
      return true;
    }
    await pause(200);
  }
  return false;
}

// Starts openbox on the display and waits until it manages the screen (it
// names itself on the root window).
async function startWindowManager(t, display, home) {
  startChild(t, 'openbox', ['--sm-disable'], {
    stdio: 'ignore',
    env: { PATH: '/usr/bin:/bin', DISPLAY: display, HOME: home, XDG_CONFIG_HOME: path.join(home, 'config') },
  });
  const end = Date.now() + 20_000;
  while (!/window id/.test(xTool(display, 'xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']))) {
    if (Date.now() > end) throw new Error('openbox never took the screen');
    await pause(100);
  }
}

// A session on the driver once both the driver and the program's automation
// endpoint answer.
async function openSession(base, running, limit) {
  const end = Date.now() + limit;
  for (;;) {
    try {
      return await WebDriverSession.open(base);
    } catch (failure) {
      if (!running() || Date.now() > end) throw failure;
    }
    await pause(250);
  }
}

// What the page shows: read in the page by the driver.
const shown = (id) => `return document.getElementById(${JSON.stringify(id)}).textContent;`;

test('the whole program through WebDriver: create a wallet, the dashboard and its copy mark, a record saved through the save dialog, a wrong password, a refused command, a phrase cleared by minimising', { timeout: 300_000, skip: missingTools() }, async (t) => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'tessal-window-'));
  t.after(() => fs.rmSync(home, { recursive: true, force: true }));
  for (const folder of ['data', 'run', 'tmp', 'records']) fs.mkdirSync(path.join(home, folder), { mode: 0o700 });
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  const screenshot = path.join(ARTIFACTS, 'whole-program.png');
  fs.rmSync(screenshot, { force: true });
  // Typed key by key into the dialog: plain ASCII, so that no key has to be
  // remapped on the fly.
  const recordPath = path.join(home, 'records', 'typed-record.tslr');

  const xvfb = startChild(t, 'Xvfb', ['-displayfd', '3', '-screen', '0', '1280x900x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const display = `:${await bounded(firstLine(xvfb.child.stdio[3]), 20_000, 'Xvfb')}`;
  const bus = startChild(t, 'dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
    env: { PATH: '/usr/bin:/bin', DISPLAY: display },
  });
  const busAddress = await bounded(firstLine(bus.child.stdout), 20_000, 'dbus-daemon');
  await startWindowManager(t, display, home);

  const automationPort = await closedPort();
  const environment = {
    HOME: home,
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_RUNTIME_DIR: path.join(home, 'run'),
    TMPDIR: path.join(home, 'tmp'),
    PATH: '/usr/bin:/bin',
    NO_AT_BRIDGE: '1',
    GTK_A11Y: 'none',
    DISPLAY: display,
    DBUS_SESSION_BUS_ADDRESS: busAddress,
    TESSAL_TEST_AUTOMATION: '1',
    // The web engine's automation endpoint, where the driver attaches.
    WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${automationPort}`,
  };
  if (process.env.ASAN_OPTIONS !== undefined) environment.ASAN_OPTIONS = process.env.ASAN_OPTIONS;
  environment.UBSAN_OPTIONS = [process.env.UBSAN_OPTIONS, `suppressions=${UBSAN_SUPPRESSIONS}`].filter(Boolean).join(':');
  // In a sanitizer build, what GTK and WebKitGTK keep until exit is not ours.
  environment.LSAN_OPTIONS = `suppressions=${LSAN_SUPPRESSIONS}:print_suppressions=0`;
  const log = fs.openSync(path.join(home, 'program.log'), 'w');
  const program = startChild(t, PROGRAM, [], { cwd: home, env: environment, stdio: ['ignore', log, log] });
  let running = true;
  program.ended.then(() => {
    running = false;
  });
  const programLog = () => fs.readFileSync(path.join(home, 'program.log'), 'utf8');

  const driverPort = await closedPort();
  const driverLog = fs.openSync(path.join(home, 'driver.log'), 'w');
  startChild(t, 'WebKitWebDriver', [`--port=${driverPort}`, `--target=127.0.0.1:${automationPort}`], {
    env: { PATH: '/usr/bin:/bin', HOME: home },
    stdio: ['ignore', driverLog, driverLog],
  });
  const page = await openSession(`http://127.0.0.1:${driverPort}`, () => running, 60_000).catch((failure) => {
    throw new Error(`no WebDriver session: ${failure.message}\n${programLog()}`);
  });
  t.after(() => page.close());

  assert.equal(await page.command('GET', '/title'), 'Tessal Wallet');
  assert.equal(await page.command('GET', '/url'), 'tessal://localhost/index.html');

  // Start-up in an empty HOME ends on the set-up card.
  await page.until(`const card = document.getElementById('setup-card');
    return !document.getElementById('setup-overlay').hidden && !card.hidden;`, 'the set-up card');
  assert.equal(await page.run(shown('setup-create')), 'Создать кошелёк');

  // Create a wallet as a person would: clicks and typed keys.
  await page.click('#setup-create');
  await page.type('#create-password', PASSWORD);
  await page.type('#create-confirm', PASSWORD);
  await page.click('#create-submit');
  await page.until(`return document.getElementById('created-recovery-dialog').open;`, "the new wallet's phrase");
  const words = await page.run(`return document.getElementById('created-recovery-words').value.trim().split(/\\s+/);`);
  assert.equal(words.length, 24);
  assert.equal(await page.run(`return document.getElementById('finish-create').disabled;`), true);
  await page.click('#recovery-saved');
  await page.click('#finish-create');
  assert.equal(await page.run(`return document.getElementById('created-recovery-words').value;`), '');

  // The dashboard of the open wallet.
  await page.until(`return document.getElementById('setup-overlay').hidden;`, 'the dashboard');
  assert.equal(await page.run(shown('wallet-state')), 'кошелёк открыт');
  assert.match(await page.run(shown('dash-address')), /^tsl2:[A-Za-z0-9_-]{75}$/);
  assert.equal(await page.run(shown('wallet-note-count')), '0');
  assert.equal(await page.run(shown('wallet-total')), '0 TSL');

  // The copy button shows its mark (two overlapping squares) from the page's
  // own files, not a missing-glyph box.
  const windowPicture = await page.screenshot();
  fs.writeFileSync(path.join(ARTIFACTS, 'whole-program-dashboard.png'), windowPicture);
  const region = await page.run(`const box = document.getElementById('copy-dash-address').getBoundingClientRect();
    return [box.left, box.top, box.width, box.height].map((value) => Math.round(value * window.devicePixelRatio)).concat(window.devicePixelRatio);`);
  const mark = copyMarkMatch(cropImage(decodePng(windowPicture), ...region.slice(0, 4)), region[4]);
  assert.ok(showsCopyMark(mark), `the copy button does not show its mark: ${JSON.stringify(mark)}`);

  // The receive record, saved through the native save dialog, which the
  // test answers at its keyboard entry.
  await page.click('#sidebar .nav-item[data-view="receive"]');
  await page.click('#export-receive-record');
  assert.equal(await answerSaveDialog(display, recordPath, () => running), true, `the save dialog never appeared\n${programLog()}`);
  const toasts = await page.until(`const toasts = Array.from(document.querySelectorAll('#toasts .toast'), (toast) => toast.textContent);
    return toasts.length > 0 && toasts;`, 'the outcome of saving the record');
  assert.deepEqual(toasts, ['Подписанная запись адреса сохранена.']);
  const saved = fs.readdirSync(home, { recursive: true }).filter((name) => name.endsWith('.tslr'));
  assert.deepEqual(saved, [path.join('records', 'typed-record.tslr')]);
  assert.equal(fs.statSync(recordPath).size, RECORD_BYTES);

  // A command that fails natively: the recovery phrase behind a wrong password.
  await page.click('#sidebar .nav-item[data-view="settings"]');
  await page.click('#recovery-open');
  await page.type('#recovery-password', 'не тот пароль');
  await page.click('#recovery-submit');
  await page.until(`return !document.getElementById('recovery-error').hidden;`, 'the refusal of the wrong password');
  assert.equal(await page.run(shown('recovery-error')), 'неверный пароль или повреждённый файл кошелька');
  assert.equal(await page.run(`return document.getElementById('recovery-password').value;`), '');

  // A command outside the window's permissions is refused before native code.
  const refusal = await page.runAsync(`const done = arguments[arguments.length - 1];
    window.tessalShell.invoke('plugin:fs|read_text_file', { path: '/etc/hostname' }).then(
      () => done(null),
      (failure) => done(typeof failure === 'string' ? failure : String(failure && failure.message)));`);
  assert.equal(refusal, 'Command plugin:fs|read_text_file not allowed by ACL');

  fs.writeFileSync(screenshot, await page.screenshot());
  assert.ok(fs.statSync(screenshot).size > 0);

  // The phrase behind the right password, then the window minimised from
  // outside (as the window manager's button does): the engine reports the
  // page hidden, the dialog closes and its words leave the page.
  await page.type('#recovery-password', PASSWORD);
  await page.click('#recovery-submit');
  await page.until(`return document.getElementById('recovery-words').value !== '';`, 'the phrase behind the password');
  assert.equal(await page.run(`return document.getElementById('recovery-words').value;`), words.join(' '));
  const mainWindow = windowTitled(display, 'Tessal Wallet');
  assert.ok(mainWindow, 'the program window is on the screen');
  xdotool(display, ['windowminimize', '--sync', mainWindow]);
  await page.until(`return document.visibilityState === 'hidden' && !document.getElementById('recovery-dialog').open;`, 'the phrase dialog closed on minimising', 20_000);
  const phraseLeft = await page.run(`const phrase = arguments[0];
    const fields = Array.from(document.querySelectorAll('input, textarea'), (field) => field.value);
    return fields.some((value) => value.includes(phrase)) || document.documentElement.outerHTML.includes(phrase);`, words.join(' '));
  assert.equal(phraseLeft, false);
  assert.equal(await page.run(`return document.getElementById('created-recovery-dialog').open;`), false);

  // Closing the window ends the program, cleanly (a sanitizer report would
  // make its exit code fail).
  await page.closeWindow();
  const exit = await bounded(program.ended, 60_000, 'the program');
  fs.closeSync(log);
  assert.deepEqual(exit, { code: 0, signal: null }, programLog());
  // The new wallet lies at the default place.
  assert.ok(fs.statSync(path.join(home, 'data', 'org.tessal.wallet', 'wallets', 'Tessal Wallet.tslw')).isFile());
});
