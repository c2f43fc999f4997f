// Sidebar view switching.
import assert from 'node:assert/strict';
import test from 'node:test';
import { BROWSER_TEST, openPage } from './harness.js';

const VIEWS = [
  ['dash', 'Обзор', 'Обзор', 'Ключи и зашифрованные записи хранятся на этом устройстве.'],
  ['receive', 'Получить', 'Получить TSL', 'Публичный адрес вычисляется локально из ключа кошелька.'],
  ['send', 'Отправить', 'Отправить TSL', 'Проверка транзакций ещё не готова для сети.'],
  ['history', 'История', 'История', 'Только подтверждённые данные должны отображаться как история кошелька.'],
  ['mining', 'Майнинг', 'Майнинг', 'Tessal использует Proof of Work.'],
  ['settings', 'Настройки', 'Настройки', 'Управление локальным файлом кошелька и его резервными копиями.'],
];

function navigationState(session) {
  return session.page.evaluate(() => ({
    active: Array.from(document.querySelectorAll('#sidebar .nav-item.active')).map((button) => button.dataset.view),
    current: Array.from(document.querySelectorAll('#sidebar [aria-current]')).map(
      (button) => `${button.dataset.view}=${button.getAttribute('aria-current')}`,
    ),
    shown: Array.from(document.querySelectorAll('#content > section')).filter((section) => !section.hidden && section.checkVisibility()).map((section) => section.id),
  }));
}

// Whether a press on the settings button would reach it.
function reachableNavigation(session) {
  return session.page.evaluate(() => {
    const button = document.querySelector('#sidebar .nav-item[data-view="settings"]');
    const box = button.getBoundingClientRect();
    return document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2)?.closest('.nav-item') === button;
  });
}

function navigationButton(session, view) {
  return session.page.locator(`#sidebar .nav-item[data-view="${view}"]`);
}

test('six navigation buttons in order, each with an icon and a label', BROWSER_TEST, async (t) => {
  const session = await openPage(t);
  const buttons = await session.page.evaluate(() =>
    Array.from(document.querySelectorAll('#sidebar .nav-item')).map((button) => ({
      view: button.dataset.view,
      label: button.textContent.trim(),
      icons: button.querySelectorAll('svg').length,
    })),
  );
  assert.deepEqual(
    buttons,
    VIEWS.map(([view, label]) => ({ view, label, icons: 1 })),
  );
  const sections = await session.page.evaluate(() =>
    Array.from(document.querySelectorAll('#content > section')).map((section) => [
      section.id,
      section.dataset.view,
      section.querySelector('.view-head h1').textContent,
      section.querySelector('.view-head p').textContent,
    ]),
  );
  assert.deepEqual(
    sections,
    VIEWS.map(([view, , heading, lead]) => [view, view, heading, lead]),
  );
});

test('at load the overview is active and the only view shown', BROWSER_TEST, async (t) => {
  const session = await openPage(t);
  await session.revealViews();
  assert.deepEqual(await navigationState(session), { active: ['dash'], current: ['dash=page'], shown: ['dash'] });
});

for (const [view, label, heading] of VIEWS) {
  test(`"${label}" shows exactly the ${view} view and marks exactly its button`, BROWSER_TEST, async (t) => {
    const session = await openPage(t);
    await session.revealViews();
    const start = view === 'dash' ? 'settings' : 'dash';
    await navigationButton(session, start).click();
    await navigationButton(session, view).click();
    assert.deepEqual(await navigationState(session), { active: [view], current: [`${view}=page`], shown: [view] });
    assert.equal(await session.page.locator(`#${view} h1`).textContent(), heading);
    assert.ok(await session.page.locator(`#${view} h1`).isVisible());
    assert.deepEqual(session.callsBeyondStartup(), [], 'switching views sends no command');
    assert.equal(new URL(session.page.url()).pathname + new URL(session.page.url()).hash, '/index.html');
  });
}

test('clicking the active button changes nothing at all', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { bridge: null });
  await session.revealViews();
  await navigationButton(session, 'receive').click();
  await session.page.evaluate(() => {
    window.navigationMutations = 0;
    new MutationObserver((records) => {
      window.navigationMutations += records.length;
    }).observe(document.getElementById('app-shell'), { attributes: true, childList: true, subtree: true });
  });
  await navigationButton(session, 'receive').click();
  await navigationButton(session, 'receive').click();
  assert.equal(await session.page.evaluate(() => window.navigationMutations), 0);
  assert.deepEqual(await navigationState(session), { active: ['receive'], current: ['receive=page'], shown: ['receive'] });
});

test('switching views leaves an open wallet state, the address bar and other content alone', BROWSER_TEST, async (t) => {
  // Browser mode: no start-up answers arrive to change the record meanwhile.
  const session = await openPage(t, { build: 'bench', bridge: null });
  await session.revealViews();
  await session.page.evaluate(() => {
    const { PageState } = window.tessalBench;
    PageState.path = '/w/a.tslw';
    PageState.pendingOpenPath = '/w/b.tslw';
    document.getElementById('recipient-address').value = 'tsl2:abc';
  });
  const before = await session.pageState();
  const historyLength = await session.page.evaluate(() => history.length);
  for (const [view] of VIEWS) await navigationButton(session, view).click();
  await navigationButton(session, 'send').click();
  assert.deepEqual(await session.pageState(), before);
  assert.equal(await session.page.inputValue('#recipient-address'), 'tsl2:abc');
  assert.equal(await session.page.evaluate(() => history.length), historyLength);
  assert.equal(new URL(session.page.url()).pathname + new URL(session.page.url()).hash, '/index.html');
});

test('while a modal dialog or the start-up overlay is shown the navigation cannot be reached', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench', bridge: null });
  await session.element('setup-overlay').waitFor({ state: 'visible' });
  assert.equal(await reachableNavigation(session), false, 'behind the start-up card');
  await session.revealViews();
  const reachable = () => reachableNavigation(session);
  assert.equal(await reachable(), true);

  await session.page.evaluate(() => window.tessalBench.openDialog(document.getElementById('open-dialog')));
  assert.equal(await reachable(), false);
  await session.page.keyboard.press('Escape');
  assert.equal(await session.page.evaluate(() => document.getElementById('open-dialog').open), false);
  assert.equal(await reachable(), true);

  await session.page.evaluate(() => {
    document.getElementById('setup-overlay').hidden = false;
  });
  assert.equal(await reachable(), false);
  // The title bar stays usable above the overlay.
  const titleBarReachable = await session.page.evaluate(() => {
    const button = document.getElementById('btnLock');
    const box = button.getBoundingClientRect();
    return document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2)?.closest('button') === button;
  });
  assert.equal(titleBarReachable, true);
});
