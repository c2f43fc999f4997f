// The whole program once, in its real window and web view: the test variant
// under an Xvfb display and a D-Bus session of this test's own, with an empty
// HOME. A probe script drives the page (create a wallet, see the dashboard,
// save the receive record, a wrong password, a refused command); the native
// save dialog is answered through its own keyboard entry with xdotool.
// The program is found through TESSAL_WALLET_TEST_PROGRAM (the
// tessal-wallet-test target); without it the test is skipped.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';

const PROGRAM = process.env.TESSAL_WALLET_TEST_PROGRAM || '';
const PROBE = fileURLToPath(new URL('./whole-program-probe.js', import.meta.url));
const ARTIFACTS = fileURLToPath(new URL('../../test-results/', import.meta.url));
const LSAN_SUPPRESSIONS = fileURLToPath(new URL('../../../shell/tests/lsan-gtk.supp', import.meta.url));
const UBSAN_SUPPRESSIONS = fileURLToPath(new URL('./ubsan-webkit.supp', import.meta.url));
const SAVE_TITLE = 'Сохранить подписанную запись адреса';
const RECORD_BYTES = 8841;

function missingTools() {
  if (!PROGRAM) return 'TESSAL_WALLET_TEST_PROGRAM is not set: build the tessal-wallet-test target and point it there';
  if (!fs.existsSync(PROGRAM)) return `TESSAL_WALLET_TEST_PROGRAM names no file: ${PROGRAM}`;
  for (const tool of ['Xvfb', 'dbus-daemon', 'xdotool']) {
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

// The top-level window titled `title`, by the window tree (which reads the
// UTF-8 title that the window manager hints carry).
function windowTitled(display, title) {
  const line = xTool(display, 'xwininfo', ['-root', '-children'])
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

test('the whole program: create a wallet, the dashboard, a record saved through the save dialog, a wrong password and a refused command', { timeout: 300_000, skip: missingTools() }, async (t) => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'tessal-window-'));
  t.after(() => fs.rmSync(home, { recursive: true, force: true }));
  for (const folder of ['data', 'run', 'tmp', 'records']) fs.mkdirSync(path.join(home, folder), { mode: 0o700 });
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  const report = path.join(home, 'report.json');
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
    TESSAL_TEST_PROBE: PROBE,
    TESSAL_TEST_REPORT: report,
    TESSAL_TEST_SCREENSHOT: screenshot,
    TESSAL_TEST_CLOSE: '1',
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
  const answered = answerSaveDialog(display, recordPath, () => running);
  const exit = await bounded(program.ended, 240_000, 'the program');
  fs.closeSync(log);
  const programLog = fs.readFileSync(path.join(home, 'program.log'), 'utf8');
  assert.equal(await answered, true, `the save dialog never appeared\n${programLog}`);
  assert.deepEqual(exit, { code: 0, signal: null }, programLog);

  const { value, title } = JSON.parse(fs.readFileSync(report, 'utf8'));
  assert.equal(value.failure, undefined, JSON.stringify(value));
  assert.equal(title, 'Tessal Wallet');
  assert.equal(value.createLabel, 'Создать кошелёк');
  assert.equal(value.phraseWords, 24);
  assert.equal(value.finishBeforeTick, true);
  assert.equal(value.phraseCleared, true);
  assert.equal(value.walletState, 'кошелёк открыт');
  assert.match(value.address, /^tsl2:[A-Za-z0-9_-]{75}$/);
  assert.equal(value.noteCount, '0');
  assert.equal(value.total, '0 TSL');
  assert.deepEqual(value.recordToasts, ['Подписанная запись адреса сохранена.']);
  const saved = fs.readdirSync(home, { recursive: true }).filter((name) => name.endsWith('.tslr'));
  assert.deepEqual(saved, [path.join('records', 'typed-record.tslr')]);
  assert.equal(fs.statSync(recordPath).size, RECORD_BYTES);
  assert.equal(value.wrongPassword, 'неверный пароль или повреждённый файл кошелька');
  assert.equal(value.passwordFieldEmptied, true);
  assert.equal(value.refusal, 'Command plugin:fs|read_text_file not allowed by ACL');
  // The new wallet lies at the default place.
  assert.ok(fs.statSync(path.join(home, 'data', 'org.tessal.wallet', 'wallets', 'Tessal Wallet.tslw')).isFile());
  assert.ok(fs.statSync(screenshot).size > 0);
});
