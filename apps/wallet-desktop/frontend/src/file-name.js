import { DEFAULT_WALLET_FILE_NAME } from './page-constants.js';

// The last path component, split at both kinds of separator.
export function fileNameOf(path) {
  const last = typeof path === 'string' ? path.split(/[\\/]/).pop() : '';
  return last === '' ? DEFAULT_WALLET_FILE_NAME : last;
}
