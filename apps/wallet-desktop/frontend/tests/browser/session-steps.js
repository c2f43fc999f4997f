// Page steps shared by the tests of start-up, the cards, the open wallet, the
// receive view and the node status panel.

// Start-up is over once the first status request has been sent: the card is
// shown before it.
export async function startupDone(session) {
  await session.waitForCall('local_node_status');
  await session.settle();
}

// Puts the start-up card aside, for tests of the views behind it.
export function putCardsAside(session) {
  return session.revealViews();
}

// Which card shows, with its texts.
export function cardState(session) {
  return session.page.evaluate(() => {
    const byId = (id) => document.getElementById(id);
    const overlay = !byId('setup-overlay').hidden;
    const card = !overlay ? 'none' : !byId('unlock-card').hidden ? 'unlock' : !byId('setup-card').hidden ? 'setup' : 'none';
    return {
      card,
      unlockName: byId('unlock-wallet-name').textContent,
      unlockPath: byId('unlock-wallet-path').textContent,
      unlockError: byId('unlock-error').hidden ? null : byId('unlock-error').textContent,
      setupError: byId('setup-error').hidden ? null : byId('setup-error').textContent,
      existing: byId('setup-existing').hidden ? null : byId('setup-existing-path').textContent,
      createLabel: byId('setup-create').textContent,
    };
  });
}

export function storedPath(session) {
  return session.page.evaluate(() => localStorage.getItem('tessal.lastWalletPath'));
}

export function focusedId(session) {
  return session.page.evaluate(() => document.activeElement?.id || null);
}

// The node status display: chip, card text, tip line.
export function nodeDisplay(session) {
  return session.page.evaluate(() => {
    const byId = (id) => document.getElementById(id);
    return {
      chip: byId('network-status').textContent,
      detail: byId('chain-status-detail').textContent,
      tip: byId('chain-tip-line').hidden ? null : byId('chain-tip-hash').textContent,
      tipTitle: byId('chain-tip-hash').getAttribute('title'),
    };
  });
}

// Presses "Проверить локальный узел" and waits for its answer to be shown.
export async function refreshNode(session) {
  const before = countCalls(session, 'local_node_status');
  await session.click('refresh-node-status');
  await session.callLog.waitFor(
    () => countCalls(session, 'local_node_status') > before,
  );
  await session.waitUntil(() => !document.getElementById('refresh-node-status').disabled);
}

export function countCalls(session, command) {
  return session.calls.filter((call) => call.command === command).length;
}

// The ru-RU digit grouping of the page's engine for a safe integer.
export function russianNumber(session, value) {
  return session.page.evaluate((number) => new Intl.NumberFormat('ru-RU').format(number), value);
}

export function toastTexts(session) {
  return session.page.evaluate(() =>
    Array.from(document.querySelectorAll('#toasts > .toast')).map((toast) =>
      toast.classList.contains('toast-error') ? `error: ${toast.textContent}` : toast.textContent,
    ),
  );
}
