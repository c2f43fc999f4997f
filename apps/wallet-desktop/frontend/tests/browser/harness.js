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
// Every browser test gets this bound; none of them should come near it.
export const BROWSER_TEST = Object.freeze({ timeout: 60_000 });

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
 * options.viewport, options.storage (entries to seed), options.blockStorage,
 * options.clipboard (grant clipboard access), options.expectPageErrors
 */
export async function openPage(t, options = {}) {
  const {
    build = 'page',
    bridge = {},
    viewport = DESKTOP_VIEWPORT,
    storage = null,
    blockStorage: storageBlocked = false,
    clipboard = false,
    expectPageErrors = false,
  } = options;
  const [browser, server] = await Promise.all([launchBrowser(), serverFor(build)]);
  const context = await browser.newContext({
    viewport,
    locale: 'ru-RU',
    timezoneId: 'Europe/Moscow',
    reducedMotion: 'reduce',
    serviceWorkers: 'block',
  });
  context.setDefaultTimeout(10_000);
  if (clipboard) await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.origin });
  const problems = [];
  const page = await context.newPage();
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  await page.exposeFunction('tessalBenchReport', (text) => problems.push(`policy: ${text}`));
  await page.addInitScript(reportPolicyViolations);
  if (storageBlocked) await page.addInitScript(blockStorage);
  if (storage) await page.addInitScript(seedStorage, storage);
  const calls = bridge === null ? [] : await installFakeBridge(page, bridge);
  await page.clock.install({ time: FIXED_TIME });

  const session = new PageSession(page, calls, problems);
  t.after(async () => {
    await context.close();
    if (!expectPageErrors) assert.deepEqual(problems, [], 'the page reported errors or policy violations');
  });

  const response = await page.goto(`${server.origin}/index.html`, { waitUntil: 'load' });
  assert.equal(response.status(), 200);
  return session;
}

export class PageSession {
  constructor(page, calls, problems) {
    this.page = page;
    this.calls = calls;
    this.problems = problems;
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

  async screenshot(name) {
    fs.mkdirSync(ARTIFACT_FOLDER, { recursive: true });
    const file = path.join(ARTIFACT_FOLDER, `${name}.png`);
    await this.page.screenshot({ path: file });
    return file;
  }
}
