#!/usr/bin/env node
// Counts the copies of a typed password and of the first four recovery words
// that the program's processes still hold after a wallet was created (the
// phrase shown), the phrase shown again from the settings, and the wallet
// locked. A measurement, not a test: it prints the counts, with each scanned
// process's resident memory before and after its scan, and exits 0. A scan
// that could not be taken whole (a process ended during it, no web process,
// a page that would not read) prints no counts: it says why and exits 1.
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
// shadow left out), only the pages /proc/<pid>/pagemap shows in memory or in
// swap; the UI process is the program itself, the web engine's helpers are
// its child processes. Each count is split by the kind of memory the copy
// lies in: malloc's heap (where the program's own buffers are), stacks, and
// other memory (chiefly the web engine's own allocator, whose strings the
// program cannot reach). Needs root or ptrace rights over the child. The
// counts vary from run to run with the web engine's garbage collection:
// compare several runs.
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

const PAGE = BigInt(execFileSync('getconf', ['PAGESIZE'], { encoding: 'utf8' }).trim());

// A scan that could not be taken whole: the script says why and exits 1
// without counts.
class ScanFailure extends Error {}

// State, parent and start time (clock ticks after boot) of a process; null
// when there is no such process.
function processStat(pid) {
  let stat;
  try {
    stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  } catch {
    return null;
  }
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return { state: fields[0], parent: Number(fields[1]), started: fields[19] };
}

// Why the process is not the running one the scan began with, or null.
function goneReason(target) {
  const now = processStat(target.pid);
  if (!now || now.started !== target.started) return 'it is gone';
  if (now.state === 'Z' || now.state === 'X') return 'it has ended';
  return null;
}

// Resident memory of a process now and at its highest, in KiB.
function residentMemory(pid) {
  const memory = { now: null, highest: null };
  try {
    for (const line of fs.readFileSync(`/proc/${pid}/status`, 'utf8').split('\n')) {
      if (line.startsWith('VmRSS:')) memory.now = Number.parseInt(line.slice(6), 10);
      if (line.startsWith('VmHWM:')) memory.highest = Number.parseInt(line.slice(6), 10);
    }
  } catch {
    // gone; reported by the check after the scan
  }
  return memory;
}

// Readable regions of a process, without the sanitizer's shadow memory and
// without regions that hold no page in memory or in swap.
function readableRegions(pid) {
  const regions = [];
  const lines = fs.readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n');
  let current = null;
  for (const line of lines) {
    const header = /^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (header) {
      current = { start: BigInt(`0x${header[1]}`), end: BigInt(`0x${header[2]}`), perms: header[3], name: header[4], pages: 0 };
      regions.push(current);
    } else if (current && (line.startsWith('Rss:') || line.startsWith('Swap:'))) {
      current.pages += Number.parseInt(line.slice(line.indexOf(':') + 1), 10);
    }
  }
  const shadowStart = 0x7fff8000n;
  const shadowEnd = 0x10007fff8000n;
  return regions.filter(
    (region) =>
      region.perms[0] === 'r' &&
      region.pages > 0 &&
      !region.name.startsWith('[vvar') &&
      region.name !== '[vsyscall]' &&
      !(region.start >= shadowStart && region.end <= shadowEnd),
  );
}

// The runs of a region's pages that are in memory or in swap, as [start, end)
// addresses. Only these are read: reading a page the process never touched
// would make the kernel back it, and the web engine reserves large regions it
// leaves mostly untouched (reading them whole has grown the UI process to the
// machine's whole memory, and ended web processes).
const PAGEMAP_BATCH = 65536n;
const PAGE_HELD = 0xc0;  // the top byte of an entry: bit 63 present, bit 62 swapped
function heldRuns(pagemap, region, buffer) {
  const runs = [];
  const first = region.start / PAGE;
  const last = region.end / PAGE;
  let open = null;
  for (let page = first; page < last; page += PAGEMAP_BATCH) {
    const count = Number(last - page < PAGEMAP_BATCH ? last - page : PAGEMAP_BATCH);
    const read = fs.readSync(pagemap, buffer, 0, count * 8, page * 8n);
    if (read !== count * 8) throw new Error(`the page map gave ${read} of ${count * 8} bytes at page 0x${page.toString(16)}`);
    for (let index = 0; index < count; index += 1) {
      const held = (buffer[index * 8 + 7] & PAGE_HELD) !== 0;
      if (held && open === null) open = page + BigInt(index);
      else if (!held && open !== null) {
        runs.push([open * PAGE, (page + BigInt(index)) * PAGE]);
        open = null;
      }
    }
  }
  if (open !== null) runs.push([open * PAGE, last * PAGE]);
  return runs;
}

// Whether [from, to) still lies in one readable mapping of the process.
function stillMapped(pid, from, to) {
  let maps;
  try {
    maps = fs.readFileSync(`/proc/${pid}/maps`, 'utf8');
  } catch {
    return false;
  }
  return maps.split('\n').some((line) => {
    const fields = /^([0-9a-f]+)-([0-9a-f]+) r/.exec(line);
    return fields !== null && BigInt(`0x${fields[1]}`) <= from && to <= BigInt(`0x${fields[2]}`);
  });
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
    // A heap's header is its first page, in memory as long as the heap is.
    if (region.start % ARENA_HEAP !== 0n || region.runs.length === 0 || region.runs[0][0] !== region.start) continue;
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

// Occurrences of each needle in the memory of the process `target`
// ({ pid, name, started }): per needle, the count in all and by kind of
// memory; with `contexts`, each copy's address, region and surroundings are
// added to it. Throws ScanFailure when the scan could not be taken whole.
function scan(target, needles, contexts = null) {
  const { pid } = target;
  const counts = Object.fromEntries(Object.keys(needles).map((name) => [name, { all: 0, malloc: 0, stack: 0, other: 0 }]));
  const scanned = { bytes: 0n, runs: 0, unmapped: 0n };
  const longest = Math.max(...Object.values(needles).map((needle) => needle.length));
  const chunk = 16 * 1024 * 1024;
  const buffer = Buffer.alloc(chunk + longest);
  const failed = (what) => new ScanFailure(`the scan of ${target.name} [${pid}] is incomplete: ${goneReason(target) ?? what}`);
  let memory;
  let pagemap;
  try {
    memory = fs.openSync(`/proc/${pid}/mem`, 'r');
    pagemap = fs.openSync(`/proc/${pid}/pagemap`, 'r');
  } catch (failure) {
    if (memory !== undefined) fs.closeSync(memory);
    throw failed(`cannot open its memory (${failure.code ?? failure.message})`);
  }
  try {
    let regions;
    try {
      regions = readableRegions(pid);
      const entries = Buffer.alloc(Number(PAGEMAP_BATCH) * 8);
      for (const region of regions) region.runs = heldRuns(pagemap, region, entries);
    } catch (failure) {
      throw failed(`cannot read its memory map (${failure.code ?? failure.message})`);
    }
    classify(memory, regions);
    for (const region of regions) {
      for (const [start, end] of region.runs) {
        scanned.runs += 1;
        // Chunks overlap by the longest needle, counted only where they start.
        for (let at = start; at < end; at += BigInt(chunk)) {
          const want = Number(end - at < BigInt(chunk + longest) ? end - at : BigInt(chunk + longest));
          let read = 0;
          let error = null;
          try {
            read = fs.readSync(memory, buffer, 0, want, at);
          } catch (failure) {
            error = failure;
          }
          if (read < want) {
            // A region the process unmapped meanwhile is left; any other
            // short read leaves the scan incomplete.
            if (goneReason(target) === null && !stillMapped(pid, at, end)) {
              scanned.unmapped += end - at;
              break;
            }
            const got = error ? `failed (${error.code ?? error.message})` : `gave ${read} of ${want} bytes`;
            throw failed(`reading 0x${at.toString(16)} in ${region.name || '[anonymous]'} ${region.perms} ${got}`);
          }
          scanned.bytes += BigInt(Math.min(read, chunk, Number(end - at)));
          const view = buffer.subarray(0, read);
          const limit = Math.min(read, chunk);
          for (const [name, needle] of Object.entries(needles)) {
            for (let hit = view.indexOf(needle); hit >= 0 && hit < limit; hit = view.indexOf(needle, hit + 1)) {
              counts[name].all += 1;
              counts[name][region.kind] += 1;
              if (contexts) {
                const around = view.subarray(Math.max(0, hit - 96), Math.min(read, hit + needle.length + 96));
                const shown = around.toString('latin1').replace(/[^\x20-\x7e]/g, '.');
                contexts.push(`${name} at 0x${(at + BigInt(hit)).toString(16)} in ${region.kind} memory, ${region.name || '[anonymous]'} ${region.perms} ${region.start.toString(16)}-${region.end.toString(16)}\n  ${shown}`);
              }
            }
          }
        }
      }
    }
  } finally {
    fs.closeSync(pagemap);
    fs.closeSync(memory);
  }
  return { counts, scanned };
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
    .filter((entry) => /^\d+$/.test(entry) && processStat(entry)?.parent === pid)
    .map(Number);
}

function mebibytes(kibibytes) {
  return kibibytes === null ? '?' : `${Math.round(kibibytes / 1024)} MiB`;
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
  // The processes are listed, and known by their start times, before any is
  // scanned: one that ends meanwhile is not confused with a newcomer.
  const targets = [program.pid, ...childProcesses(program.pid)].map((pid) => ({
    pid,
    name: pid === program.pid ? `${processName(pid)} (UI process)` : processName(pid),
    started: processStat(pid)?.started,
  }));
  for (const target of targets) {
    const reason = goneReason(target);
    if (reason) throw new ScanFailure(`${target.name} [${target.pid}] cannot be scanned: ${reason}`);
  }
  if (!targets.some((target) => target.name.startsWith('WebKitWebProces'))) {
    throw new ScanFailure(`no web process among the children of the UI process [${program.pid}]: ${targets.slice(1).map((target) => target.name).join(', ') || 'none'}`);
  }
  const contexts = process.env.SECRET_SCAN_CONTEXT === '1' ? [] : null;
  const results = [];
  for (const target of targets) {
    const before = residentMemory(target.pid);
    const { counts, scanned } = scan(target, needles, target.pid === program.pid ? contexts : null);
    results.push({ ...target, counts, scanned, before, after: residentMemory(target.pid) });
  }
  // Each process must have lived through all the scans: one that ended (say,
  // killed for want of memory) may have been read only in part.
  for (const target of targets) {
    const reason = goneReason(target);
    if (reason) throw new ScanFailure(`${target.name} [${target.pid}] did not last through the scans (${reason}): its counts may be partial`);
  }
  for (const line of contexts ?? []) console.log(line);
  console.log(`program: ${PROGRAM}`);
  for (const { pid, name, counts, scanned, before, after } of results) {
    console.log(`${name} [${pid}]`);
    console.log(`  resident memory: ${mebibytes(before.now)} before the scan, ${mebibytes(after.now)} after; highest since start: ${mebibytes(before.highest)} before, ${mebibytes(after.highest)} after`);
    console.log(`  read: ${Math.round(Number(scanned.bytes) / 1048576)} MiB, the pages in memory or swap, in ${scanned.runs} runs${scanned.unmapped > 0n ? `; ${Math.round(Number(scanned.unmapped) / 1048576)} MiB unmapped by the process during the scan` : ''}`);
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
    if (failure instanceof ScanFailure) console.error(`no counts: ${failure.message}`);
    else console.error(failure.stack || String(failure));
    process.exit(1);
  },
);
