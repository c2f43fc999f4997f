// The default wallet location and whether a wallet lies there. Asked at
// start-up, after every accepted wallet and after forgetting the remembered
// path; it never fails: any failure leaves the page without a default wallet.
import { desktopMode, invoke } from './bridge.js';
import { showDefaultTargetNotes } from './default-target-notes.js';
import { PageState } from './page-state.js';

// A wallet counts as present only when the entry exists and is a regular file.
export function walletFilePresent(status) {
  return status !== null && typeof status === 'object' && status.exists === true && status.isFile === true;
}

async function askDefaultWallet() {
  const answer = await invoke('wallet_default_path', {});
  const path = answer !== null && typeof answer === 'object' ? answer.path : undefined;
  if (typeof path !== 'string' || path === '') throw new Error('wallet_default_path gave no path');
  const status = await invoke('wallet_file_status', { path });
  return { path, exists: walletFilePresent(status) };
}

export async function loadDefaultWallet() {
  if (!desktopMode) return;
  let found;
  try {
    found = await askDefaultWallet();
  } catch {
    found = { path: null, exists: false };
  }
  // Both fields change together, after both answers, so that overlapping
  // runs never leave a path of one with the flag of another.
  PageState.defaultWalletPath = found.path;
  PageState.defaultWalletExists = found.exists;
  showDefaultTargetNotes();
}

// The default path when a wallet lies there, else null.
export function existingDefaultPath() {
  return PageState.defaultWalletExists && typeof PageState.defaultWalletPath === 'string'
    ? PageState.defaultWalletPath
    : null;
}
