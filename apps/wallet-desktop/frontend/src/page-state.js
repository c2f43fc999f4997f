// The page's one state record. Nothing here is persisted; only the remembered
// wallet path lives in local storage (see remembered-path.js). Passwords and
// phrases never enter it.

export const PageState = {
  path: null,
  wallet: null,
  subaddress: null,
  pendingOpenPath: null,
  activePath: null,
  defaultWalletPath: null,
  defaultWalletExists: false,
  lastActivity: Date.now(),
  recoveryTimer: null,
  recoveryRequest: 0,
  nodeStatusLoading: false,
};
