// The page's one door to the program: the shell's command bridge. The page is
// in desktop mode exactly when the shell has defined it before this script
// starts; opened in an ordinary browser it is absent and no command is sent.

const shell = globalThis.tessalShell;

export const desktopMode = Boolean(shell) && typeof shell.invoke === 'function';

// The label of the page's own window as the shell reports it; "main" when it
// reports none.
export const windowLabel =
  desktopMode && typeof shell.windowLabel === 'string' && shell.windowLabel !== '' ? shell.windowLabel : 'main';

// Resolves with the command's JSON result, rejects with its failure (a
// Russian text for the wallet commands). Commands without arguments get {}.
export function invoke(command, args = {}) {
  if (!desktopMode) {
    return Promise.reject(new Error(`No command bridge outside the desktop program: ${command}`));
  }
  try {
    return Promise.resolve(shell.invoke(command, args));
  } catch (failure) {
    return Promise.reject(failure);
  }
}
