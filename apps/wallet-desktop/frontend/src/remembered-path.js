// The one thing that survives a reload: the last wallet path, in local
// storage. Storage that fails or is missing counts as empty, silently.
import { PageState } from './page-state.js';
import { REMEMBERED_PATH_KEY } from './page-constants.js';

export function readRememberedPath() {
  try {
    const stored = window.localStorage.getItem(REMEMBERED_PATH_KEY);
    return typeof stored === 'string' && stored !== '' ? stored : null;
  } catch {
    return null;
  }
}

export function rememberPath(path) {
  const usable = typeof path === 'string' && path !== '' ? path : null;
  PageState.activePath = usable;
  try {
    if (usable === null) window.localStorage.removeItem(REMEMBERED_PATH_KEY);
    else window.localStorage.setItem(REMEMBERED_PATH_KEY, usable);
  } catch {
    // Storage is unavailable: the path is simply not remembered.
  }
}

export function forgetRememberedPath() {
  PageState.activePath = null;
  try {
    window.localStorage.removeItem(REMEMBERED_PATH_KEY);
  } catch {
    // Nothing stored that could be removed.
  }
}
