#!/usr/bin/env node
// Counts the copies of a typed password and of the first four recovery words
// that the program's processes still hold after a wallet was created (the
// phrase shown), the phrase shown again from the settings, and the wallet
// locked. A measurement, not a test: it prints the counts and exits 0.
//
//   node bench/secret-scan.mjs [path/to/tessal-wallet-test]
//
// Measure a build without the sanitizer (cmake --preset debug, target
// tessal-wallet-test) to tell the program's buffers from the web engine's: in
// the sanitizer build the web engine's allocator hands every allocation to the
// sanitizer's malloc, whose quarantine also keeps freed blocks longer, so
// there every copy counts as malloc's.
//
// With SECRET_SCAN_CONTEXT=1 each copy in the UI process is also printed with
// its address, its region and the bytes around it, to tell whose buffer it is.
//
// The program (default: the asan build's test variant) runs under an Xvfb
// display and a D-Bus session of its own, with an empty HOME, and is driven
// through WebKitWebDriver as the whole-program test drives it. The secrets
// never pass through the driver: the password is typed with xdotool at the
// window's keyboard, and the words leave the page only encoded (reversed, in
// base64), so every copy found is one the program made. Memory is read from
// /proc/<pid>/mem over the readable regions of /proc/<pid>/maps (the sanitizer
// shadow left out); the UI process is the program itself, the web engine's
// helpers are its child processes. Each count is split by the kind of memory
// the copy lies in: malloc's heap (where the program's own buffers are),
// stacks, and other memory (chiefly the web engine's own allocator, whose
// strings the program cannot reach). Needs root or ptrace rights over the
// child. The counts vary from run to run with the web engine's garbage
// collection: compare several runs.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { WebDriverSession } from '../apps/wallet-desktop/frontend/tests/program/webdriver.js';

const ROOT = fileURLToPath(new URL('..', import.meta.url));
const PROGRAM = path.resolve(process.argv[2] || path.join(ROOT, 'build/asan/apps/wallet-desktop/shell/tessal-wallet-test'));
const LSAN_SUPPRESSIONS = path.join(ROOT, 'apps/wallet-desktop/shell/tests/lsan-gtk.supp');
// Plain ASCII, so that xdotool needs no remapped keys; long enough to be unique.
const PASSWORD = 'scan-Q7v2-kite-harbor-81';

const children = [];
process.on('exit', () => {
  for (const child of children.reverse()) {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
  }
});

function pause(milliseconds) {
  return new Promise((resolve) => setTimeout(resolve, milliseconds));
}

function start(command, args, options) {
  const child = spawn(command, args, options);
  children.push(child);
  return child;
}

function firstLine(stream) {
  return new Promise((resolve, reject) => {
    let text = '';
    stream.on('data', (chunk) => {
      text += chunk.toString();
      const end = text.indexOf('\n');
      if (end >= 0) resolve(text.slice(0, end).trim());
    });
    stream.once('end', () => reject(new Error('the stream ended without a line')));
  });
}

async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

function xTool(display, tool, args) {
  return execFileSync(tool, args, { env: { PATH: '/usr/bin:/bin', DISPLAY: display, LANG: 'C.UTF-8' }, encoding: 'utf8' }).trim();
}

function windowTitled(display, title) {
  const line = xTool(display, 'xwininfo', ['-root', '-children'])
    .split('\n')
    .find((entry) => entry.includes(`"${title}":`));
  return line ? String(Number.parseInt(line.trim().split(' ')[0], 16)) : null;
}

// Types `text` at the keyboard into the focused field of the main window.
async function typeAtKeyboard(display, page, selector, text) {
  await page.click(selector);
  const window = windowTitled(display, 'Tessal Wallet');
  if (!window) throw new Error('the main window is not on the display');
  xTool(display, 'xdotool', ['windowfocus', '--sync', window]);
  await pause(200);
  xTool(display, 'xdotool', ['type', '--delay', '15', text]);
  // The keys arrive through the display and the web engine a little later.
  await page.until(`return document.querySelector(${JSON.stringify(selector)}).value.length === ${text.length};`,
    `all ${text.length} typed characters in ${selector}`, 20_000);
}

async function openSession(base, limit) {
  const end = Date.now() + limit;
  for (;;) {
    try {
      return await WebDriverSession.open(base);
    } catch (failure) {
      if (Date.now() > end) throw failure;
    }
    await pause(250);
  }
}

// Readable regions of a process, without the sanitizer's shadow memory and
// without regions that hold no resident page.
function readableRegions(pid) {
  const regions = [];
  const lines = fs.readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n');
  let current = null;
  for (const line of lines) {
    const header = /^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (header) {
      current = { start: BigInt(`0x${header[1]}`), end: BigInt(`0x${header[2]}`), perms: header[3], name: header[4], rss: 0 };
      regions.push(current);
    } else if (current && line.startsWith('Rss:')) {
      current.rss = Number.parseInt(line.slice(4), 10);
    }
  }
  const shadowStart = 0x7fff8000n;
  const shadowEnd = 0x10007fff8000n;
  return regions.filter(
    (region) =>
      region.perms[0] === 'r' &&
      region.rss > 0 &&
      region.name !== '[vvar]' &&
      !(region.start >= shadowStart && region.end <= shadowEnd),
  );
}

// Which allocator's memory a region is: malloc's (glibc's main heap and the
// 64 MiB-aligned heaps of its thread arenas, which begin with a pointer to
// their arena just behind that header; in a sanitizer build, the sanitizer's
// allocator space), a stack, or anything else (the web engine's own
// allocator, libraries' data). The program's own buffers are malloc's.
const ARENA_HEAP = 64n * 1024n * 1024n;
const SANITIZER_HEAP = [0x600000000000n, 0x640000000000n];
function classify(memory, regions) {
  const arenaHeaps = new Set();
  const word = Buffer.alloc(8);
  for (const region of regions) {
    if (region.start % ARENA_HEAP !== 0n) continue;
    try {
      fs.readSync(memory, word, 0, 8, region.start);
    } catch {
      continue;
    }
    const arena = word.readBigUInt64LE(0);
    const heap = arena - (arena % ARENA_HEAP);
    if (arena > heap && arena - heap < 4096n && regions.some((other) => other.start === heap)) arenaHeaps.add(region.start);
  }
  for (const region of regions) {
    const heap = region.start - (region.start % ARENA_HEAP);
    const sanitizer = region.start >= SANITIZER_HEAP[0] && region.end <= SANITIZER_HEAP[1];
    if (region.name === '[heap]' || arenaHeaps.has(heap) || sanitizer) region.kind = 'malloc';
    else if (region.name.startsWith('[stack')) region.kind = 'stack';
    else region.kind = 'other';
  }
}

// Occurrences of each needle in the process's memory.
// Per needle: the count in all, and by kind of memory.
function scan(pid, needles, showContext = false) {
  const counts = Object.fromEntries(Object.keys(needles).map((name) => [name, { all: 0, malloc: 0, stack: 0, other: 0 }]));
  const longest = Math.max(...Object.values(needles).map((needle) => needle.length));
  const chunk = 16 * 1024 * 1024;
  const buffer = Buffer.alloc(chunk + longest);
  const memory = fs.openSync(`/proc/${pid}/mem`, 'r');
  try {
    const regions = readableRegions(pid);
    classify(memory, regions);
    for (const region of regions) {
      // Chunks overlap by the longest needle, counted only where they start.
      for (let at = region.start; at < region.end; at += BigInt(chunk)) {
        const want = Number(region.end - at < BigInt(chunk + longest) ? region.end - at : BigInt(chunk + longest));
        let read = 0;
        try {
          read = fs.readSync(memory, buffer, 0, want, at);
        } catch {
          break;  // a guard page or a region gone meanwhile
        }
        const view = buffer.subarray(0, read);
        const limit = Math.min(read, chunk);
        for (const [name, needle] of Object.entries(needles)) {
          for (let hit = view.indexOf(needle); hit >= 0 && hit < limit; hit = view.indexOf(needle, hit + 1)) {
            counts[name].all += 1;
            counts[name][region.kind] += 1;
            if (showContext) {
              const around = view.subarray(Math.max(0, hit - 96), Math.min(read, hit + needle.length + 96));
              const shown = around.toString('latin1').replace(/[^\x20-\x7e]/g, '.');
              console.log(`${name} at 0x${(at + BigInt(hit)).toString(16)} in ${region.kind} memory, ${region.name || '[anonymous]'} ${region.perms} ${region.start.toString(16)}-${region.end.toString(16)}\n  ${shown}`);
            }
          }
        }
      }
    }
  } finally {
    fs.closeSync(memory);
  }
  return counts;
}

function processName(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '?';
  }
}

function childProcesses(pid) {
  return fs
    .readdirSync('/proc')
    .filter((entry) => /^\d+$/.test(entry))
    .filter((entry) => {
      try {
        const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
        return stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1] === String(pid);
      } catch {
        return false;
      }
    })
    .map(Number);
}

async function main() {
  if (!fs.existsSync(PROGRAM)) throw new Error(`no program at ${PROGRAM}`);
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'tessal-secret-scan-'));
  process.on('exit', () => fs.rmSync(home, { recursive: true, force: true }));
  for (const folder of ['data', 'run', 'tmp']) fs.mkdirSync(path.join(home, folder), { mode: 0o700 });

  const xvfb = start('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x900x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const display = `:${await firstLine(xvfb.stdio[3])}`;
  const bus = start('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
    env: { PATH: '/usr/bin:/bin', DISPLAY: display },
  });
  const busAddress = await firstLine(bus.stdout);

  const automationPort = await freePort();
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
    WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${automationPort}`,
    // A sanitizer build: no leak report at the end, which is not measured here.
    ASAN_OPTIONS: 'detect_leaks=0',
    LSAN_OPTIONS: `suppressions=${LSAN_SUPPRESSIONS}:print_suppressions=0`,
  };
  const log = fs.openSync(path.join(home, 'program.log'), 'w');
  const program = start(PROGRAM, [], { cwd: home, env: environment, stdio: ['ignore', log, log] });

  const driverPort = await freePort();
  start('WebKitWebDriver', [`--port=${driverPort}`, `--target=127.0.0.1:${automationPort}`], {
    env: { PATH: '/usr/bin:/bin', HOME: home },
    stdio: 'ignore',
  });
  const page = await openSession(`http://127.0.0.1:${driverPort}`, 60_000);

  await page.until(`return !document.getElementById('setup-card').hidden;`, 'the set-up card');
  // Create a wallet; the new phrase is shown.
  await page.click('#setup-create');
  await typeAtKeyboard(display, page, '#create-password', PASSWORD);
  await typeAtKeyboard(display, page, '#create-confirm', PASSWORD);
  await page.click('#create-submit');
  await page.until(`return document.getElementById('created-recovery-dialog').open;`, "the new wallet's phrase");
  const encoded = await page.run(`const words = document.getElementById('created-recovery-words').value.trim().split(/\\s+/);
    return btoa(words.slice(0, 4).join(' ').split('').reverse().join(''));`);
  const firstWords = Buffer.from(encoded, 'base64').toString('latin1').split('').reverse().join('');
  await page.click('#recovery-saved');
  await page.click('#finish-create');
  await page.until(`return document.getElementById('setup-overlay').hidden;`, 'the dashboard');

  // The phrase shown again, behind the password.
  await page.click('#sidebar .nav-item[data-view="settings"]');
  await page.click('#recovery-open');
  await typeAtKeyboard(display, page, '#recovery-password', PASSWORD);
  await page.click('#recovery-submit');
  await page.until(`return !document.getElementById('recovery-result').hidden;`, 'the phrase behind the password');
  await page.click('#recovery-hide');
  await page.run(`const dialog = document.getElementById('recovery-dialog');
    if (dialog.open) dialog.querySelector('.dialog-close').click();
    return true;`);

  // Locked.
  await page.click('#btnLock');
  await page.until(`return document.getElementById('btnLock').disabled;`, 'the locked wallet');
  await pause(1000);

  const needles = {
    'password (UTF-8)': Buffer.from(PASSWORD, 'utf8'),
    'password (UTF-16)': Buffer.from(PASSWORD, 'utf16le'),
    'first four words (UTF-8)': Buffer.from(firstWords, 'utf8'),
    'first four words (UTF-16)': Buffer.from(firstWords, 'utf16le'),
  };
  const results = [{ pid: program.pid, name: `${processName(program.pid)} (UI process)`, counts: scan(program.pid, needles, process.env.SECRET_SCAN_CONTEXT === '1') }];
  for (const child of childProcesses(program.pid)) {
    results.push({ pid: child, name: processName(child), counts: scan(child, needles) });
  }
  console.log(`program: ${PROGRAM}`);
  for (const { pid, name, counts } of results) {
    console.log(`${name} [${pid}]`);
    for (const [needle, count] of Object.entries(counts)) {
      console.log(`  ${needle}: ${count.all} (malloc heap ${count.malloc}, stacks ${count.stack}, other ${count.other})`);
    }
  }
  await page.close();
  program.kill('SIGKILL');
  fs.closeSync(log);
}

main().then(
  () => process.exit(0),
  (failure) => {
    console.error(failure.stack || String(failure));
    process.exit(1);
  },
);
