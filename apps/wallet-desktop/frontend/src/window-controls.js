// The title bar's window buttons. They act on the page's own window through
// the command bridge; outside the desktop program they are hidden. Dragging
// and double-click maximise are the shell's own business.
import { desktopMode, invoke, windowLabel } from './bridge.js';
import { elementById } from './elements.js';
import { errorText } from './error-text.js';
import { showToast } from './toasts.js';

const WINDOW_BUTTONS = Object.freeze([
  { id: 'win-min', command: 'plugin:window|minimize', failureLabel: 'Не удалось свернуть окно' },
  { id: 'win-max', command: 'plugin:window|toggle_maximize', failureLabel: 'Не удалось развернуть окно' },
  { id: 'win-close', command: 'plugin:window|close', failureLabel: 'Не удалось закрыть окно' },
]);

export function runWindowAction(operation, label) {
  return Promise.resolve()
    .then(operation)
    .then(
      () => undefined,
      (failure) => {
        showToast(`${label}: ${errorText(failure, 'недоступно')}`, 'error');
      },
    );
}

export function installWindowControls() {
  const group = elementById('window-controls');
  if (!desktopMode) {
    for (const { id } of WINDOW_BUTTONS) elementById(id).hidden = true;
    group.hidden = true;
    return;
  }
  for (const { id, command, failureLabel } of WINDOW_BUTTONS) {
    elementById(id).addEventListener('click', () =>
      runWindowAction(() => invoke(command, { label: windowLabel }), failureLabel),
    );
  }
}
