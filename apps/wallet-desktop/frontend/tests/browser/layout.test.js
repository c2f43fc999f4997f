// Layout and style: the grid, what scrolls, the narrow-window rules, hidden
// boxes, motion, and the start page's cards, toasts and dialogs on top (with
// screenshots kept as test artefacts).
import assert from 'node:assert/strict';
import test from 'node:test';
import { BROWSER_TEST, DESKTOP_VIEWPORT, MINIMUM_VIEWPORT, openPage } from './harness.js';

function boxes(session, selectors) {
  return session.page.evaluate((list) => {
    const result = {};
    for (const selector of list) {
      const element = document.querySelector(selector);
      const box = element.getBoundingClientRect();
      result[selector] = {
        x: Math.round(box.x),
        y: Math.round(box.y),
        width: Math.round(box.width),
        height: Math.round(box.height),
        visible: element.checkVisibility(),
      };
    }
    return result;
  }, selectors);
}

function documentScrolls(session) {
  return session.page.evaluate(() => {
    const root = document.scrollingElement;
    return root.scrollHeight > root.clientHeight || root.scrollWidth > root.clientWidth;
  });
}

for (const viewport of [DESKTOP_VIEWPORT, MINIMUM_VIEWPORT]) {
  test(`at ${viewport.width}x${viewport.height} the shell fills the window and only the content scrolls`, BROWSER_TEST, async (t) => {
    const session = await openPage(t, { viewport });
    await session.revealViews();
    const layout = await boxes(session, ['#titlebar', '#sidebar', '#content', '#statusbar']);
    const sidebarWidth = viewport.width > 920 ? 236 : 64;
    assert.deepEqual(layout['#titlebar'], { x: 0, y: 0, width: viewport.width, height: 48, visible: true });
    assert.deepEqual(layout['#statusbar'], { x: 0, y: viewport.height - 34, width: viewport.width, height: 34, visible: true });
    assert.deepEqual(layout['#sidebar'], { x: 0, y: 48, width: sidebarWidth, height: viewport.height - 82, visible: true });
    assert.deepEqual(layout['#content'], {
      x: sidebarWidth,
      y: 48,
      width: viewport.width - sidebarWidth,
      height: viewport.height - 82,
      visible: true,
    });
    for (const view of ['dash', 'receive', 'send', 'history', 'mining', 'settings']) {
      await session.page.locator(`#sidebar .nav-item[data-view="${view}"]`).click();
      assert.equal(await documentScrolls(session), false, view);
    }
    const overflow = await session.page.evaluate(() => getComputedStyle(document.getElementById('content')).overflowY);
    assert.equal(overflow, 'auto');
  });
}

test('the content area has its padding and the views are at most 1020 px wide, centred', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { viewport: { width: 1600, height: 900 } });
  const layout = await session.page.evaluate(() => {
    const content = getComputedStyle(document.getElementById('content'));
    const view = document.getElementById('dash').getBoundingClientRect();
    const area = document.getElementById('content').getBoundingClientRect();
    return {
      padding: [content.paddingTop, content.paddingRight, content.paddingBottom, content.paddingLeft],
      width: Math.round(view.width),
      centred: Math.abs(view.x + view.width / 2 - (area.x + area.width / 2)) <= 5,
    };
  });
  assert.deepEqual(layout, { padding: ['30px', '34px', '44px', '34px'], width: 1020, centred: true });
});

test('at most 1060 px wide the dashboard and receive grids become one column', BROWSER_TEST, async (t) => {
  const wide = await openPage(t, { viewport: { width: 1180, height: 820 } });
  const side = await boxes(wide, ['.balance-card', '.node-card']);
  assert.equal(side['.balance-card'].y, side['.node-card'].y, 'side by side when wide');
  const narrow = await openPage(t, { viewport: { width: 1000, height: 820 } });
  await narrow.revealViews();
  const stacked = await boxes(narrow, ['.balance-card', '.node-card']);
  assert.ok(stacked['.node-card'].y >= stacked['.balance-card'].y + stacked['.balance-card'].height, 'stacked');
  await narrow.page.locator('#sidebar .nav-item[data-view="receive"]').click();
  const receive = await boxes(narrow, ['.receive-card', '.qr-card']);
  assert.ok(receive['.qr-card'].y >= receive['.receive-card'].y + receive['.receive-card'].height);
});

test('at 900 px the navigation shows icons only and the content spacing narrows', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { viewport: { width: 900, height: 700 } });
  const state = await session.page.evaluate(() => ({
    labels: Array.from(document.querySelectorAll('.nav-label')).map((label) => label.checkVisibility()),
    icons: Array.from(document.querySelectorAll('.nav-item svg')).map((icon) => icon.checkVisibility()),
    foot: document.querySelector('.sidebar-foot').checkVisibility(),
    sidebar: Math.round(document.getElementById('sidebar').getBoundingClientRect().width),
    padding: (({ paddingTop, paddingRight, paddingBottom, paddingLeft }) => [paddingTop, paddingRight, paddingBottom, paddingLeft])(
      getComputedStyle(document.getElementById('content')),
    ),
  }));
  assert.deepEqual(state, {
    labels: Array(6).fill(false),
    icons: Array(6).fill(true),
    foot: false,
    sidebar: 64,
    padding: ['24px', '20px', '40px', '20px'],
  });
});

test('at 600 px the navigation is a bar between content and status bar, buttons in a row', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { bridge: null, viewport: { width: 600, height: 700 } });
  const layout = await boxes(session, ['#content', '#sidebar', '#statusbar', '.statusbar-chip', '.network-chip']);
  assert.equal(layout['#sidebar'].height, 58);
  assert.equal(layout['#sidebar'].width, 600);
  assert.equal(layout['#sidebar'].y, layout['#content'].y + layout['#content'].height);
  assert.equal(layout['#statusbar'].y, layout['#sidebar'].y + 58);
  assert.equal(layout['.statusbar-chip'].visible, false);
  assert.ok(layout['.network-chip'].width <= 190);
  const rows = await session.page.evaluate(() =>
    new Set(Array.from(document.querySelectorAll('#sidebar .nav-item')).map((button) => Math.round(button.getBoundingClientRect().y))).size,
  );
  assert.equal(rows, 1);
  const chipText = await session.page.evaluate(() => {
    const status = getComputedStyle(document.getElementById('network-status'));
    return { overflow: status.overflow, ellipsis: status.textOverflow };
  });
  assert.deepEqual(chipText, { overflow: 'hidden', ellipsis: 'ellipsis' });
  assert.equal(await documentScrolls(session), false);
});

test('at 600 px dialogs take the width less 24 px and stack their actions; toasts span the width', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { build: 'bench', viewport: { width: 600, height: 700 } });
  await session.page.evaluate(() => {
    window.tessalBench.showToast('Адрес скопирован.');
    window.tessalBench.openDialog(document.getElementById('forget-dialog'));
  });
  const layout = await boxes(session, ['#forget-dialog', '#forget-cancel', '#forget-confirm', '#toasts']);
  assert.equal(layout['#forget-dialog'].width, 576);
  assert.equal(layout['#forget-cancel'].x, layout['#forget-confirm'].x, 'actions stacked');
  assert.notEqual(layout['#forget-cancel'].y, layout['#forget-confirm'].y);
  assert.deepEqual(
    { x: layout['#toasts'].x, width: layout['#toasts'].width, bottom: 700 - (layout['#toasts'].y + layout['#toasts'].height) },
    { x: 14, width: 572, bottom: 34 + 70 },
  );
});

test('an element marked hidden is never displayed, also where its style makes it a flex box', BROWSER_TEST, async (t) => {
  const session = await openPage(t);
  const ids = ['setup-overlay', 'unlock-card', 'chain-tip-line', 'setup-existing', 'create-target-note', 'recovery-result'];
  const displays = await session.page.evaluate((list) => {
    const read = () => list.map((id) => getComputedStyle(document.getElementById(id)).display);
    const hidden = list.map((id) => {
      document.getElementById(id).hidden = true;
      return id;
    }) && read();
    for (const id of list) document.getElementById(id).hidden = false;
    const shown = read();
    return { hidden, shown };
  }, ids);
  assert.deepEqual(displays.hidden, Array(ids.length).fill('none'));
  assert.deepEqual(displays.shown, ['flex', 'block', 'flex', 'flex', 'block', 'block']);
});

test('the start-up overlay covers everything below the title bar', BROWSER_TEST, async (t) => {
  const session = await openPage(t);
  await session.page.evaluate(() => {
    document.getElementById('setup-overlay').hidden = false;
  });
  const layout = await boxes(session, ['#setup-overlay', '#setup-card']);
  assert.deepEqual(layout['#setup-overlay'], { x: 0, y: 48, width: 1180, height: 772, visible: true });
  assert.ok(layout['#setup-card'].width <= 660);
  // Toasts lie above the overlay, the title bar is not under it.
  const layers = await session.page.evaluate(() =>
    ['setup-overlay', 'toasts'].map((id) => Number(getComputedStyle(document.getElementById(id)).zIndex)),
  );
  assert.ok(layers[1] > layers[0], `toasts ${layers[1]} over overlay ${layers[0]}`);
});

test('design tokens: colours, fonts and sizes', BROWSER_TEST, async (t) => {
  const session = await openPage(t);
  const style = await session.page.evaluate(() => {
    const body = getComputedStyle(document.body);
    const heading = getComputedStyle(document.querySelector('#dash h1'));
    const chip = getComputedStyle(document.getElementById('wallet-state'));
    const lock = getComputedStyle(document.getElementById('btnLock'));
    const windowButton = document.getElementById('win-min').getBoundingClientRect();
    return {
      background: body.backgroundColor,
      color: body.color,
      fontSize: body.fontSize,
      fontWeight: body.fontWeight,
      lineHeight: body.lineHeight,
      fontFamily: body.fontFamily.split(',')[0],
      headingSize: heading.fontSize,
      headingWeight: heading.fontWeight,
      chipSize: chip.fontSize,
      chipCase: chip.textTransform,
      chipColour: chip.color,
      lockSize: [lock.width, lock.height, lock.borderRadius],
      lockOpacity: lock.opacity,
      windowButton: [Math.round(windowButton.width), Math.round(windowButton.height)],
      selection: [body.userSelect, getComputedStyle(document.getElementById('recipient-address')).userSelect],
    };
  });
  assert.deepEqual(style, {
    background: 'rgb(5, 6, 11)',
    color: 'rgb(233, 236, 245)',
    fontSize: '14.5px',
    fontWeight: '400',
    lineHeight: '23.2px',
    fontFamily: '"Segoe UI"',
    headingSize: '22px',
    headingWeight: '700',
    chipSize: '9.5px',
    chipCase: 'uppercase',
    chipColour: 'rgb(255, 143, 107)',
    lockSize: ['32px', '32px', '10px'],
    lockOpacity: '0.4',
    windowButton: [36, 32],
    selection: ['none', 'text'],
  });
});

test('the backdrop drifts, and with reduced motion nothing moves', BROWSER_TEST, async (t) => {
  const moving = await openPage(t, { reducedMotion: 'no-preference' });
  const read = (session) =>
    session.page.evaluate(() => ({
      blobs: Array.from(document.querySelectorAll('.blob')).map((blob) => [getComputedStyle(blob).animationName, getComputedStyle(blob).animationDuration]),
      view: getComputedStyle(document.getElementById('dash')).animationName,
    }));
  assert.deepEqual(await read(moving), {
    blobs: [
      ['drift-one', '26s'],
      ['drift-two', '32s'],
      ['drift-three', '38s'],
    ],
    view: 'view-enter',
  });
  const still = await openPage(t, { reducedMotion: 'reduce' });
  const stillState = await read(still);
  assert.deepEqual(stillState.blobs.map(([name]) => name), ['none', 'none', 'none']);
  assert.equal(stillState.view, 'none');
});

// What the window redraws while it is idle: nothing filters the drifting
// blobs or the layers above them; what the start-up overlay or a modal dialog
// covers is blurred as an element of its own, and the drift rests meanwhile.
test('the backdrop needs no filter per frame: blurs lie on still content only, and the drift rests under a card or dialog', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { reducedMotion: 'no-preference' });
  await session.element('setup-card').waitFor({ state: 'visible' });
  const read = () =>
    session.page.evaluate(() => {
      const style = (selector, pseudo) => getComputedStyle(document.querySelector(selector), pseudo);
      const blobs = Array.from(document.querySelectorAll('.blob'), (blob) => getComputedStyle(blob));
      return {
        blobFilters: blobs.map((blob) => blob.filter),
        blobDrift: blobs.map((blob) => blob.animationPlayState),
        blobImages: blobs.map((blob) => blob.backgroundImage.startsWith('radial-gradient(')),
        backdropBlurs: [
          style('#titlebar').backdropFilter,
          style('.card-plain').backdropFilter,
          style('#setup-overlay').backdropFilter,
          style('#create-dialog', '::backdrop').backdropFilter,
        ],
        filters: Object.fromEntries(['#app-shell', '#titlebar', '#sidebar', '#content', '#statusbar', '#setup-overlay', '#toasts']
          .map((selector) => [selector, style(selector).filter])),
      };
    });
  const noBackdropBlur = ['none', 'none', 'none', 'none'];
  const covered = await read();
  assert.deepEqual(covered.blobFilters, ['none', 'none', 'none']);
  assert.deepEqual(covered.blobImages, [true, true, true]);
  assert.deepEqual(covered.backdropBlurs, noBackdropBlur);
  assert.deepEqual(covered.blobDrift, ['paused', 'paused', 'paused']);
  assert.deepEqual(covered.filters, {
    '#app-shell': 'none', '#titlebar': 'none', '#sidebar': 'blur(10px)', '#content': 'blur(10px)',
    '#statusbar': 'blur(10px)', '#setup-overlay': 'none', '#toasts': 'none',
  });

  await session.page.evaluate(() => document.getElementById('create-dialog').showModal());
  const withDialog = await read();
  assert.deepEqual(withDialog.blobDrift, ['paused', 'paused', 'paused']);
  assert.deepEqual(withDialog.filters, {
    '#app-shell': 'blur(9px)', '#titlebar': 'none', '#sidebar': 'blur(10px)', '#content': 'blur(10px)',
    '#statusbar': 'blur(10px)', '#setup-overlay': 'blur(9px)', '#toasts': 'blur(9px)',
  });

  await session.page.evaluate(() => {
    document.getElementById('create-dialog').close();
    document.getElementById('setup-overlay').hidden = true;
  });
  const open = await read();
  assert.deepEqual(open.backdropBlurs, noBackdropBlur);
  assert.deepEqual(open.blobDrift, ['running', 'running', 'running']);
  assert.deepEqual(Object.values(open.filters), Array(7).fill('none'));
});

// Every step of the drift redraws what lies over the blobs: the masked grid
// ends where its fade along the ellipse around the top middle (radii 80 % of
// the width, 70 % of the height, clear from three quarters on) is complete,
// at 52.5 % of the window's height, instead of covering the whole window.
for (const viewport of [DESKTOP_VIEWPORT, MINIMUM_VIEWPORT]) {
  test(`at ${viewport.width}x${viewport.height} the grid's box ends where its fade leaves nothing to draw`, BROWSER_TEST, async (t) => {
    const session = await openPage(t, { viewport });
    const grid = (await boxes(session, ['#gridbg']))['#gridbg'];
    assert.deepEqual({ x: grid.x, y: grid.y, width: grid.width }, { x: 0, y: 0, width: viewport.width });
    assert.ok(grid.height >= Math.ceil(viewport.height * 0.525), `the grid is cut at ${grid.height} px`);
    assert.ok(grid.height <= Math.ceil(viewport.height * 0.55), `the grid reaches down to ${grid.height} px`);
  });
}

// A desktop whose default wallet exists, and a node that does not answer.
const LOCKED_DESKTOP = {
  wallet_default_path: { directory: 'C:\\Users\\Anna\\AppData\\Roaming\\org.tessal.wallet\\wallets', path: 'C:\\Users\\Anna\\AppData\\Roaming\\org.tessal.wallet\\wallets\\Tessal Wallet.tslw' },
  wallet_file_status: { exists: true, isFile: true },
  local_node_status: {
    apiReachable: false,
    chainInitialized: false,
    networkMatches: null,
    height: null,
    tipHash: null,
    message: 'Локальный узел Tessal не отвечает.',
  },
};

// What lies on top at the middle of each element, and whether the element
// lies wholly inside the window: the pictures below are of what the user
// can actually reach.
function onTop(session, ids) {
  return session.page.evaluate((list) => {
    const result = {};
    for (const id of list) {
      const element = document.getElementById(id);
      const box = element.getBoundingClientRect();
      const top = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
      result[id] = {
        onTop: element === top || element.contains(top),
        inside: box.width > 0 && box.x >= 0 && box.y >= 0 && box.right <= innerWidth && box.bottom <= innerHeight,
      };
    }
    return result;
  }, ids);
}

const REACHABLE = Object.freeze({ onTop: true, inside: true });

// The overlay covers everything below the title bar and nothing above it.
function overlayCover(session) {
  return session.page.evaluate(() => {
    const overlay = document.getElementById('setup-overlay').getBoundingClientRect();
    const under = (id) => {
      const box = document.getElementById(id).getBoundingClientRect();
      const top = document.elementFromPoint(box.x + 10, box.y + 10);
      return document.getElementById('setup-overlay').contains(top);
    };
    return {
      top: Math.round(overlay.top),
      bottom: Math.round(overlay.bottom),
      covers: ['sidebar', 'content', 'statusbar'].map(under),
      titlebarFree: !document.getElementById('setup-overlay').contains(document.elementFromPoint(innerWidth - 20, 24)),
    };
  });
}

test('the start page at 1180x820 and at the 780x620 minimum: cards, toasts and dialogs on top and inside the window (screenshots kept)', BROWSER_TEST, async (t) => {
  for (const viewport of [DESKTOP_VIEWPORT, MINIMUM_VIEWPORT]) {
    const size = `${viewport.width}x${viewport.height}`;
    const locked = await openPage(t, { build: 'bench', viewport, bridge: LOCKED_DESKTOP });
    await locked.element('unlock-card').waitFor({ state: 'visible' });
    await locked.screenshot(`locked-start-page-${size}`);
    assert.deepEqual(await onTop(locked, ['unlock-card', 'unlock-password', 'unlock-submit', 'win-close']), {
      'unlock-card': REACHABLE,
      'unlock-password': REACHABLE,
      'unlock-submit': REACHABLE,
      'win-close': REACHABLE,
    }, size);
    assert.deepEqual(await overlayCover(locked), { top: 48, bottom: viewport.height, covers: [true, true, true], titlebarFree: true }, size);
    await locked.page.evaluate(() => {
      window.tessalBench.showToast('Адрес скопирован.');
      window.tessalBench.showToast('Не удалось свернуть окно: недоступно', 'error');
    });
    await locked.screenshot(`toasts-${size}`);
    // Toasts let the pointer through; for the look at what lies on top they
    // take it for a moment.
    const toasts = await locked.page.evaluate(() => {
      const container = document.getElementById('toasts');
      container.style.pointerEvents = 'auto';
      const seen = Array.from(container.querySelectorAll('.toast'), (toast) => {
        const box = toast.getBoundingClientRect();
        const top = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
        return { text: toast.textContent, onTop: toast.contains(top), inside: box.x >= 0 && box.right <= innerWidth && box.bottom <= innerHeight };
      });
      container.style.pointerEvents = '';
      return seen;
    });
    assert.deepEqual(toasts, [
      { text: 'Адрес скопирован.', onTop: true, inside: true },
      { text: 'Не удалось свернуть окно: недоступно', onTop: true, inside: true },
    ], `toasts lie above the card at ${size}`);

    const fresh = await openPage(t, { build: 'bench', viewport });
    await fresh.element('setup-card').waitFor({ state: 'visible' });
    await fresh.screenshot(`setup-card-${size}`);
    assert.deepEqual(await onTop(fresh, ['setup-card', 'setup-create', 'setup-open', 'setup-restore']), {
      'setup-card': REACHABLE,
      'setup-create': REACHABLE,
      'setup-open': REACHABLE,
      'setup-restore': REACHABLE,
    }, size);
    await fresh.page.evaluate(() => window.tessalBench.openDialog(document.getElementById('create-dialog')));
    await fresh.screenshot(`create-dialog-${size}`);
    assert.deepEqual(await onTop(fresh, ['create-password', 'create-confirm', 'create-submit']), {
      'create-password': REACHABLE,
      'create-confirm': REACHABLE,
      'create-submit': REACHABLE,
    }, size);
    // The modal dialog covers the card.
    assert.equal((await onTop(fresh, ['setup-create']))['setup-create'].onTop, false, size);
    await fresh.page.evaluate(() => document.getElementById('create-dialog').close());
    await fresh.revealViews();
    await fresh.screenshot(`views-behind-the-cards-${size}`);
    assert.deepEqual(await onTop(fresh, ['copy-dash-address', 'refresh-node-status']), {
      'copy-dash-address': REACHABLE,
      'refresh-node-status': REACHABLE,
    }, size);
    assert.equal(await documentScrolls(fresh), false, size);
  }
});
