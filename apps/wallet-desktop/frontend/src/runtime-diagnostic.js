// Banner for the first uncaught error or unhandled promise rejection of the
// page's life. Whatever a flow handles itself never reaches it.

const BANNER_ID = 'runtime-diagnostic';
const UNKNOWN_FILE = 'неизвестный файл';
const LOAD_FAILURE_TITLE = 'Ошибка загрузки интерфейса';
const MISSING_LOCATION = 'WebView2 не передал место ошибки.';
const REJECTION_NAME_LIMIT = 64;
const REJECTION_STACK_LINES = 4;

let diagnosticShown = false;

// Reads a property without letting a hostile getter or an empty value throw.
function readProperty(value, key) {
  if (value === null || value === undefined) return undefined;
  try {
    return value[key];
  } catch {
    return undefined;
  }
}

function numberOrZero(value) {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

export function describeUncaughtError(event) {
  const fileName = readProperty(event, 'filename');
  const file = typeof fileName === 'string' && fileName !== '' ? fileName : UNKNOWN_FILE;
  const line = numberOrZero(readProperty(event, 'lineno'));
  const column = numberOrZero(readProperty(event, 'colno'));
  return { title: LOAD_FAILURE_TITLE, detail: `${file}:${line}:${column}` };
}

export function describeRejection(reason) {
  const name = readProperty(reason, 'name');
  const shownName =
    typeof name === 'string' ? Array.from(name).slice(0, REJECTION_NAME_LIMIT).join('') : typeof reason;
  const stack = readProperty(reason, 'stack');
  const detail =
    typeof stack === 'string'
      ? stack
          .split(/\r\n|\r|\n/)
          .slice(1, 1 + REJECTION_STACK_LINES)
          .map((line) => line.trim())
          .join(' | ')
      : '';
  return {
    title: `Ошибка фоновой операции (${shownName})`,
    detail: detail === '' ? MISSING_LOCATION : detail,
  };
}

export function showRuntimeDiagnostic(title, detail) {
  let banner = document.getElementById(BANNER_ID);
  if (!banner) {
    banner = document.createElement('div');
    banner.id = BANNER_ID;
    banner.className = BANNER_ID;
    banner.setAttribute('role', 'alert');
    (document.body ?? document.documentElement).append(banner);
  }
  const titleLine = document.createElement('strong');
  titleLine.textContent = title;
  const detailLine = document.createElement('code');
  detailLine.textContent = detail;
  banner.replaceChildren(titleLine, detailLine);
}

export function installRuntimeDiagnostics(target) {
  target.addEventListener('error', (event) => {
    if (diagnosticShown) return;
    diagnosticShown = true;
    const { title, detail } = describeUncaughtError(event);
    showRuntimeDiagnostic(title, detail);
  });
  target.addEventListener('unhandledrejection', (event) => {
    if (diagnosticShown) return;
    diagnosticShown = true;
    const { title, detail } = describeRejection(readProperty(event, 'reason'));
    showRuntimeDiagnostic(title, detail);
  });
}
