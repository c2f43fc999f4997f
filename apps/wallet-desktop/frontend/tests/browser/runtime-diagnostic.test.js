// The banner for the first uncaught error or unhandled rejection, in the page.
import assert from 'node:assert/strict';
import test from 'node:test';
import { REJECTION_CASES, UNCAUGHT_ERROR_CASES } from '../cases/diagnostic-cases.js';
import { BROWSER_TEST, openPage } from './harness.js';

function banner(session) {
  return session.page.evaluate(() => {
    const all = document.querySelectorAll('#runtime-diagnostic');
    const element = all[0];
    if (!element) return null;
    return {
      count: all.length,
      className: element.className,
      role: element.getAttribute('role'),
      lastInBody: document.body.lastElementChild === element,
      children: Array.from(element.children).map((child) => [child.tagName.toLowerCase(), child.textContent]),
      visible: element.checkVisibility(),
    };
  });
}

// Throws from an event listener: a genuine uncaught error of page code.
function throwUncaught(session, message) {
  return session.page.evaluate((text) => {
    const probe = document.createElement('button');
    probe.addEventListener('click', () => {
      throw new Error(text);
    });
    probe.click();
  }, message);
}

function rejectUnhandled(session, reasonSource) {
  return session.page.evaluate(`Promise.reject(${reasonSource}); undefined`);
}

async function waitForBanner(session) {
  await session.page.locator('#runtime-diagnostic').waitFor();
  return banner(session);
}

test('an uncaught error shows the banner with file, line and column; a second one changes nothing', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { expectPageErrors: true });
  assert.equal(await banner(session), null);
  await throwUncaught(session, 'first failure');
  const first = await waitForBanner(session);
  assert.equal(first.count, 1);
  assert.equal(first.className, 'runtime-diagnostic');
  assert.equal(first.role, 'alert');
  assert.equal(first.lastInBody, true);
  assert.equal(first.visible, true);
  assert.equal(first.children.length, 2);
  assert.deepEqual(first.children[0], ['strong', 'Ошибка загрузки интерфейса']);
  assert.equal(first.children[1][0], 'code');
  assert.match(first.children[1][1], /^.+:[1-9]\d*:[1-9]\d*$/);

  await throwUncaught(session, 'second failure');
  await session.problems.waitFor((problem) => problem.includes('second failure'));
  await rejectUnhandled(session, "new TypeError('third')");
  await session.problems.waitFor((problem) => problem.includes('third'));
  assert.deepEqual(await banner(session), first);
});

for (const [description, source, detail] of UNCAUGHT_ERROR_CASES) {
  test(`error event, ${description}: ${detail}`, BROWSER_TEST, async (t) => {
    const session = await openPage(t, { expectPageErrors: true });
    await session.page.evaluate(`window.dispatchEvent(new ErrorEvent('error', ${source})); undefined`);
    const shown = await waitForBanner(session);
    assert.deepEqual(shown.children, [
      ['strong', 'Ошибка загрузки интерфейса'],
      ['code', detail],
    ]);
  });
}

for (const [description, source, title, detail] of REJECTION_CASES) {
  test(`unhandled rejection, ${description}`, BROWSER_TEST, async (t) => {
    const session = await openPage(t, { expectPageErrors: true });
    await rejectUnhandled(session, source);
    const shown = await waitForBanner(session);
    assert.deepEqual(shown.children, [
      ['strong', title],
      ['code', detail],
    ]);
  });
}

test('a real rejected error shows its stack lines joined by " | "', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { expectPageErrors: true });
  await session.page.evaluate(() => {
    function innerStep() {
      return Promise.reject(new RangeError('out of range'));
    }
    innerStep();
  });
  const shown = await waitForBanner(session);
  assert.deepEqual(shown.children[0], ['strong', 'Ошибка фоновой операции (RangeError)']);
  assert.match(shown.children[1][1], /^at innerStep /);
  assert.ok(shown.children[1][1].split(' | ').length <= 4);
});

test('a rejection first, then an error: only the rejection is shown', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { expectPageErrors: true });
  await rejectUnhandled(session, "'сбой'");
  const first = await waitForBanner(session);
  await throwUncaught(session, 'later failure');
  await session.problems.waitFor((problem) => problem.includes('later failure'));
  await session.settle();
  assert.deepEqual(await banner(session), first);
  assert.deepEqual(first.children, [
    ['strong', 'Ошибка фоновой операции (string)'],
    ['code', 'WebView2 не передал место ошибки.'],
  ]);
});

test('handled failures never reach the banner', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { bridge: { 'plugin:window|minimize': () => { throw 'нет окна'; } } });
  await session.click('win-min');
  await session.page.locator('#toasts > .toast').waitFor();
  await session.page.evaluate(() => Promise.reject(new Error('caught')).catch(() => {}));
  await session.settle();
  assert.equal(await banner(session), null);
});

test('text in the banner is text: markup in a failure is not interpreted', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { expectPageErrors: true });
  await rejectUnhandled(session, "({ name: '<img src=x>', stack: 'x\\n<b>bold</b>' })");
  const shown = await waitForBanner(session);
  assert.deepEqual(shown.children, [
    ['strong', 'Ошибка фоновой операции (<img src=x>)'],
    ['code', '<b>bold</b>'],
  ]);
  assert.equal(await session.page.locator('#runtime-diagnostic img, #runtime-diagnostic b').count(), 0);
});

test('the banner lies above the overlay and the toasts', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench', expectPageErrors: true });
  await session.page.evaluate(() => {
    document.getElementById('setup-overlay').hidden = false;
    window.tessalBench.showToast('Адрес скопирован.');
  });
  await rejectUnhandled(session, "'сбой'");
  await waitForBanner(session);
  const onTop = await session.page.evaluate(() => {
    const element = document.getElementById('runtime-diagnostic');
    const box = element.getBoundingClientRect();
    const style = getComputedStyle(element);
    return {
      hit: element.contains(document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2)),
      position: style.position,
      top: style.top,
      left: style.left,
      right: style.right,
    };
  });
  assert.deepEqual(onTop, { hit: true, position: 'fixed', top: '12px', left: '12px', right: '12px' });
});

test('the listeners are in place before any other page code runs', BROWSER_TEST, async (t) => {
  // The page reads the bridge right after installing the listeners; make that
  // read fail, so the page's own start fails with an uncaught error.
  const session = await openPage(t, {
    bridge: null,
    expectPageErrors: true,
    initScripts: [
      () => {
        Object.defineProperty(window, 'tessalShell', {
          get() {
            throw new Error('bridge unavailable');
          },
        });
      },
    ],
  });
  const shown = await waitForBanner(session);
  assert.equal(shown.children[0][1], 'Ошибка загрузки интерфейса');
  // The throw happens inside the test's getter, which has no file of its own.
  assert.match(shown.children[1][1], /^.+:\d+:\d+$/);
  assert.ok(session.problems.some((problem) => problem.includes('bridge unavailable')));
});
