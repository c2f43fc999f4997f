// The browser test bench: serves a built page from 127.0.0.1, drives Debian's
// chromium through playwright-core, installs the fake command bridge (or none,
// for browser mode), fakes the clock, and fails a test on any page error or
// security-policy violation it did not expect.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { installFakeBridge } from './fake-bridge.js';
import { startStaticServer } from './static-server.js';
import { WaitableLog } from './waitable-log.js';

const FRONTEND_ROOT = fileURLToPath(new URL('../..', import.meta.url));
const BUILD_FOLDERS = { page: 'dist', bench: 'bench-dist' };
const ARTIFACT_FOLDER = path.join(FRONTEND_ROOT, 'test-results');
const CHROMIUM = process.env.TESSAL_CHROMIUM || '/usr/bin/chromium';
const CHROMIUM_ARGUMENTS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];
// Saturday 1 March 2025, 12:00 in Moscow.
export const FIXED_TIME = Date.parse('2025-03-01T09:00:00Z');
export const DESKTOP_VIEWPORT = Object.freeze({ width: 1180, height: 820 });
export const MINIMUM_VIEWPORT = Object.freeze({ width: 780, height: 620 });
// Every browser test gets this bound; none of them should come near it, but a
// machine busy with other builds may be slow.
export const BROWSER_TEST = Object.freeze({ timeout: 120_000 });
// What the page asks on its own when it starts in desktop mode.
export const STARTUP_COMMANDS = Object.freeze(['wallet_default_path', 'wallet_file_status', 'local_node_status']);

let browserLaunch = null;
const servers = new Map();

function launchBrowser() {
  browserLaunch ??= chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: CHROMIUM_ARGUMENTS,
    timeout: 30_000,
  });
  return browserLaunch;
}

function serverFor(build) {
  if (!servers.has(build)) {
    const root = path.join(FRONTEND_ROOT, BUILD_FOLDERS[build]);
    if (!fs.existsSync(path.join(root, 'index.html'))) {
      throw new Error(`${root} is not built: run "npm test" (or vite build --mode ${build === 'bench' ? 'bench' : 'production'})`);
    }
    servers.set(build, startStaticServer(root));
  }
  return servers.get(build);
}

// The built page's markup as shipped, before any script has touched it.
export function builtMarkup(build = 'page') {
  return fs.readFileSync(path.join(FRONTEND_ROOT, BUILD_FOLDERS[build], 'index.html'), 'utf8');
}

export function builtFiles(build = 'page') {
  const root = path.join(FRONTEND_ROOT, BUILD_FOLDERS[build]);
  return fs.readdirSync(root, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => path.relative(root, path.join(entry.parentPath ?? entry.path, entry.name)).split(path.sep).join('/'))
    .sort();
}

after(async () => {
  if (browserLaunch) await (await browserLaunch).close();
  for (const server of servers.values()) await (await server).close();
});

// Makes local storage throw, as a locked-down web view may.
function blockStorage() {
  Object.defineProperty(window, 'localStorage', {
    configurable: true,
    get() {
      throw new DOMException('The storage is not available.', 'SecurityError');
    },
  });
}

function seedStorage(entries) {
  if (sessionStorage.getItem('tessal-bench-seeded')) return;
  sessionStorage.setItem('tessal-bench-seeded', '1');
  for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
}

function reportPolicyViolations() {
  window.addEventListener(
    'securitypolicyviolation',
    (event) => window.tessalBenchReport(`${event.violatedDirective} refused ${event.blockedURI || 'inline content'}`),
    true,
  );
}

/**
 * Opens the page in a fresh browser context.
 * options.build: 'page' (the shipped dist/) or 'bench' (same page, common functions exposed)
 * options.bridge: a command table (desktop mode) or null (browser mode)
 * options.forward: (command, args) => answer, for the commands the table lacks
 * options.windowLabel: the window label the fake shell reports ('main'; null for none)
 * options.viewport, options.storage (entries to seed), options.blockStorage,
 * options.clipboard (grant clipboard access), options.expectPageErrors,
 * options.initScripts: functions run in the page before its own script,
 * options.reducedMotion: 'reduce' (the default, for steady pictures) or 'no-preference'
 */
export async function openPage(t, options = {}) {
  const {
    build = 'page',
    bridge = {},
    forward = null,
    windowLabel = 'main',
    viewport = DESKTOP_VIEWPORT,
    storage = null,
    blockStorage: storageBlocked = false,
    clipboard = false,
    expectPageErrors = false,
    initScripts = [],
    reducedMotion = 'reduce',
  } = options;
  const [browser, server] = await Promise.all([launchBrowser(), serverFor(build)]);
  const context = await browser.newContext({
    viewport,
    locale: 'ru-RU',
    timezoneId: 'Europe/Moscow',
    reducedMotion,
    serviceWorkers: 'block',
  });
  context.setDefaultTimeout(20_000);
  context.setDefaultNavigationTimeout(30_000);
  if (clipboard) await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.origin });
  // Page errors, console errors and policy violations, in the order seen.
  const problems = new WaitableLog();
  const requests = [];
  const page = await context.newPage();
  page.on('request', (request) => requests.push(request.url()));
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  await page.exposeFunction('tessalBenchReport', (text) => problems.push(`policy: ${text}`));
  await page.addInitScript(reportPolicyViolations);
  if (storageBlocked) await page.addInitScript(blockStorage);
  if (storage) await page.addInitScript(seedStorage, storage);
  for (const script of initScripts) await page.addInitScript(script);
  const calls = bridge === null ? new WaitableLog() : await installFakeBridge(page, bridge, forward, windowLabel);
  // Page time stands still at FIXED_TIME; tests move it with page.clock.runFor.
  await page.clock.install({ time: FIXED_TIME - 60_000 });
  await page.clock.pauseAt(FIXED_TIME);

  const session = new PageSession(page, { calls, problems, requests, origin: server.origin });
  t.after(async () => {
    await context.close();
    if (!expectPageErrors) assert.deepEqual(problems.entries, [], 'the page reported errors or policy violations');
  });

  const response = await page.goto(`${server.origin}/index.html`, { waitUntil: 'load' });
  assert.equal(response.status(), 200);
  return session;
}

export class PageSession {
  constructor(page, { calls, problems, requests, origin }) {
    this.page = page;
    this.callLog = calls;
    this.calls = calls.entries;
    this.problems = problems;
    this.requests = requests;
    this.origin = origin;
  }

  element(id) {
    return this.page.locator(`#${id}`);
  }

  text(id) {
    return this.element(id).textContent();
  }

  visible(id) {
    return this.element(id).isVisible();
  }

  click(id) {
    return this.element(id).click();
  }

  // Calls one of the page's common functions (bench build only).
  run(functionName, ...args) {
    return this.page.evaluate(
      ([name, values]) => window.tessalBench[name](...values),
      [functionName, args],
    );
  }

  pageState() {
    return this.page.evaluate(() => ({ ...window.tessalBench.PageState }));
  }

  commandNames() {
    return this.calls.map((call) => call.command);
  }

  // The calls of the given commands only, in order.
  callsTo(...commands) {
    return this.calls.filter((call) => commands.includes(call.command));
  }

  // The calls of anything but the page's own start-up questions.
  callsBeyondStartup() {
    return this.calls.filter((call) => !STARTUP_COMMANDS.includes(call.command));
  }

  // Start-up always ends in the set-up or unlock card over the views. Waits
  // for that, then puts the cards aside (and makes what they covered
  // reachable again) so a test can use the views behind.
  async revealViews() {
    await this.element('setup-overlay').waitFor({ state: 'visible' });
    await this.page.evaluate(() => {
      document.getElementById('setup-overlay').hidden = true;
      for (const element of document.querySelectorAll('[inert]')) element.inert = false;
    });
  }

  // Waits until the page has sent the command (bounded).
  waitForCall(command) {
    return this.callLog.waitFor((call) => call.command === command);
  }

  // Waits, polling, until the page function returns a true value (bounded).
  waitUntil(pageFunction, argument) {
    return this.page.waitForFunction(pageFunction, argument, { polling: 20 });
  }

  // Lets the page finish what it queued: pending answers, promise reactions
  // and tasks (a message round trip; the fake clock does not hold it back).
  settle() {
    return this.page.evaluate(
      () =>
        new Promise((resolve) => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => resolve();
          channel.port2.postMessage(null);
        }),
    );
  }

  async screenshot(name) {
    fs.mkdirSync(ARTIFACT_FOLDER, { recursive: true });
    const file = path.join(ARTIFACT_FOLDER, `${name}.png`);
    await this.page.screenshot({ path: file });
    return file;
  }
}
