// [path, expected file name]
export const FILE_NAME_CASES = [
  ['C:\\Users\\Anna\\AppData\\Roaming\\org.tessal.wallet\\wallets\\Tessal Wallet.tslw', 'Tessal Wallet.tslw'],
  ['/home/anna/wallets/savings.tslw', 'savings.tslw'],
  ['D:/mixed\\separators/копия.tslw', 'копия.tslw'],
  ['\\\\server\\share\\wallet.tslw', 'wallet.tslw'],
  ['plain.tslw', 'plain.tslw'],
  ['C:\\wallets\\', 'Tessal Wallet.tslw'],
  ['/home/anna/', 'Tessal Wallet.tslw'],
  ['', 'Tessal Wallet.tslw'],
  [null, 'Tessal Wallet.tslw'],
  [undefined, 'Tessal Wallet.tslw'],
  [42, 'Tessal Wallet.tslw'],
];
