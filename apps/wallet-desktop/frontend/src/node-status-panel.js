// Whether the local chain node answers and on which chain: the title bar's
// network chip and the dashboard's status card. A display only; no wallet
// figure depends on it, and it runs whether or not a wallet is open.
import { desktopMode, invoke } from './bridge.js';
import { elementById } from './elements.js';
import { errorText } from './error-text.js';
import { formatSafeInteger } from './amount-format.js';
import { NODE_STATUS_PERIOD_MILLISECONDS } from './page-constants.js';
import { PageState } from './page-state.js';

const INCOMPLETE_STATUS = 'Получен неполный статус локального обозревателя.';
const TIP_HASH = /^[0-9a-fA-F]{64}$/;
const TIP_SHOWN_DIGITS = 12;

// A height arrives as decimal text; shown grouped when it is a safe integer,
// else exactly as sent.
export function formatHeight(height) {
  const text = typeof height === 'string' ? height : String(height ?? '');
  const value = /^\+?[0-9]+$/.test(text) ? Number(text) : Number.NaN;
  return formatSafeInteger(value) ?? text;
}

// The chip text and the card text for one answer, first matching row first.
export function describeNodeStatus(status) {
  const message = typeof status.message === 'string' ? status.message : '';
  if (status.apiReachable === false) {
    return {
      chip: 'локальный узел не подключён',
      detail: `${message} Запустите Tessal Explorer API на этом компьютере, затем повторите проверку.`,
    };
  }
  if (status.networkMatches === false) {
    return { chip: 'обнаружена другая сеть', detail: `${message} Баланс и данные этой сети не используются.` };
  }
  if (status.chainInitialized === false) {
    return {
      chip: 'цепочка не готова',
      detail: `${message} Кошелёк не синхронизирован; получение и отправка TSL недоступны.`,
    };
  }
  const height = formatHeight(status.height);
  return {
    chip: `Tessal · блок ${height}`,
    detail: `Локальный обозреватель Tessal подключён, высота цепочки ${height}. Это только статус заголовков: сканер кошелька и отправка транзакций ещё не подключены.`,
  };
}

// Text is replaced only when it changes: a new text node is laid out and
// drawn again, with everything behind it, and most answers repeat the last.
function showText(element, text) {
  if (element.textContent !== text) element.textContent = text;
}

function showLine(shown) {
  const line = elementById('chain-tip-line');
  if (line.hidden === shown) line.hidden = !shown;
}

function showTipHash(tipHash) {
  if (typeof tipHash !== 'string' || !TIP_HASH.test(tipHash)) return false;
  const code = elementById('chain-tip-hash');
  showText(code, `${tipHash.slice(0, TIP_SHOWN_DIGITS)}…${tipHash.slice(-TIP_SHOWN_DIGITS)}`);
  if (code.title !== tipHash) code.title = tipHash;
  showLine(true);
  return true;
}

function hideTipHash() {
  showLine(false);
  const code = elementById('chain-tip-hash');
  showText(code, '—');
  code.removeAttribute('title');
}

function isStatus(answer) {
  return answer !== null && typeof answer === 'object' && typeof answer.apiReachable === 'boolean';
}

// One request and its display. Requests never overlap: a call while one runs
// returns at once and is not queued.
export async function refreshNodeStatus() {
  if (!desktopMode || PageState.nodeStatusLoading) return;
  PageState.nodeStatusLoading = true;
  const button = elementById('refresh-node-status');
  button.disabled = true;
  const chip = elementById('network-status');
  const detail = elementById('chain-status-detail');
  try {
    const status = await invoke('local_node_status', {});
    if (!isStatus(status)) throw INCOMPLETE_STATUS;
    const shown = describeNodeStatus(status);
    showText(chip, shown.chip);
    showText(detail, shown.detail);
    const chainReady = status.apiReachable && status.networkMatches !== false && status.chainInitialized !== false;
    if (!chainReady || !showTipHash(status.tipHash)) hideTipHash();
  } catch (failure) {
    showText(chip, 'статус узла недоступен');
    showText(detail, `Не удалось проверить локальный узел: ${errorText(failure, 'повторите попытку')}`);
  } finally {
    PageState.nodeStatusLoading = false;
    button.disabled = false;
  }
}

// One request now, then one every 15 seconds for the life of the page.
export function startNodeStatusPolling() {
  if (!desktopMode) return;
  refreshNodeStatus();
  setInterval(refreshNodeStatus, NODE_STATUS_PERIOD_MILLISECONDS);
}

export function installNodeStatusPanel() {
  elementById('refresh-node-status').addEventListener('click', () => {
    refreshNodeStatus();
  });
}
