// Fixed figures and names shared by the page's flows.

export const PHRASE_DISPLAY_MILLISECONDS = 90_000;
export const IDLE_LOCK_MILLISECONDS = 600_000;
export const IDLE_CHECK_MILLISECONDS = 15_000;
export const NODE_STATUS_PERIOD_MILLISECONDS = 15_000;
export const ATOMIC_UNITS_PER_COIN = 1_000_000_000_000n;
export const ATOMIC_FRACTION_DIGITS = 12;
export const REMEMBERED_PATH_KEY = 'tessal.lastWalletPath';
export const WALLET_FILE_FILTER = Object.freeze({ name: 'Файл Tessal Wallet', extensions: Object.freeze(['tslw']) });
export const ADDRESS_RECORD_FILTER = Object.freeze({ name: 'Запись адреса Tessal', extensions: Object.freeze(['tslr']) });
export const ADDRESS_RECORD_LENGTH = 8841;
export const PASSWORD_MAXIMUM_BYTES = 1024;
export const NEW_PASSWORD_MINIMUM_BYTES = 12;
export const TOAST_SHOWN_MILLISECONDS = 2600;
export const TOAST_FADE_MILLISECONDS = 350;
export const DEFAULT_WALLET_FILE_NAME = 'Tessal Wallet.tslw';
