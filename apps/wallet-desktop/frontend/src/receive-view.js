// The receive view: the primary short address with its QR code and signed
// record, and one additional receive address (sub-address) issued behind the
// wallet password. The page only shows the addresses and records the program
// made and hands them back unchanged for saving.
import { invoke } from './bridge.js';
import { takeBusy } from './busy-button.js';
import { copyToClipboard } from './clipboard.js';
import { closeDialog, openDialog } from './dialogs.js';
import { elementById } from './elements.js';
import { errorText } from './error-text.js';
import { showMessage } from './messages.js';
import { NO_OPEN_WALLET } from './open-wallet-forms.js';
import { ADDRESS_RECORD_FILTER, ADDRESS_RECORD_LENGTH } from './page-constants.js';
import { PageState } from './page-state.js';
import { passwordProblem } from './password-rules.js';
import { showToast } from './toasts.js';

const SUBADDRESS_ACCEPTED = (index) =>
  `Индекс ${index}. Подписанная запись .tslr хранится отдельно. Сканирование сети ещё не подключено; средства пока не принимаются.`;
const SUBADDRESS_NONE =
  'Дополнительный адрес ещё не создан. Диапазон хранится в зашифрованном состоянии кошелька; сканирование сети пока не подключено.';
const SUBADDRESS_LOCKED = 'Откройте кошелёк, чтобы создать дополнительный адрес.';
const OPEN_WALLET_FIRST = 'Сначала откройте кошелёк.';
const SAVE_FAILED = 'Не удалось сохранить адресную запись.';
const SUBMIT_IDLE = 'Создать адрес';
const SUBMIT_BUSY = 'Проверяем кошелёк…';

let subaddressInFlight = false;

function isRecord(record) {
  return Array.isArray(record) && record.length === ADDRESS_RECORD_LENGTH;
}

function setSubaddressButtons(enabled) {
  elementById('copy-subaddress').disabled = !enabled;
  elementById('export-subaddress-record').disabled = !enabled;
}

function isSubaddress(candidate) {
  return (
    candidate !== null &&
    typeof candidate === 'object' &&
    typeof candidate.address === 'string' &&
    isRecord(candidate.record)
  );
}

// Shows the candidate when it has a text address and a whole record, else none.
export function applySubaddress(candidate) {
  const accepted = isSubaddress(candidate)
    ? { address: candidate.address, record: candidate.record, addressIndex: candidate.addressIndex }
    : null;
  PageState.subaddress = accepted;
  elementById('subaddress-value').value = accepted ? accepted.address : '';
  setSubaddressButtons(accepted !== null);
  elementById('subaddress-status').textContent = accepted ? SUBADDRESS_ACCEPTED(accepted.addressIndex) : SUBADDRESS_NONE;
  return accepted !== null;
}

// What a lock leaves of the view: empty fields and the locked hint.
export function clearReceiveView() {
  elementById('receive-address').value = '';
  elementById('subaddress-value').value = '';
  setSubaddressButtons(false);
  elementById('subaddress-status').textContent = SUBADDRESS_LOCKED;
}

function openReceiveAddress() {
  const address = PageState.wallet?.receiveAddress;
  return typeof address === 'string' && address !== '' ? address : null;
}

// The record file's native save dialog; null when cancelled.
async function pickRecordFile(title, defaultPath) {
  const chosen = await invoke('plugin:dialog|save', {
    options: { title, filters: [ADDRESS_RECORD_FILTER], defaultPath },
  });
  return typeof chosen === 'string' && chosen !== '' ? chosen : null;
}

async function saveRecord({ title, defaultPath, address, record, doneText }) {
  try {
    const path = await pickRecordFile(title, defaultPath);
    if (path === null) return;
    await invoke('save_receive_address_record', { path, address, record });
    showToast(doneText);
  } catch (failure) {
    showToast(errorText(failure, SAVE_FAILED), 'error');
  }
}

async function exportReceiveRecord() {
  const wallet = PageState.wallet;
  const address = openReceiveAddress();
  if (address === null || !Array.isArray(wallet?.receiveRecord)) {
    showToast(OPEN_WALLET_FIRST, 'error');
    return;
  }
  await saveRecord({
    title: 'Сохранить подписанную запись адреса',
    defaultPath: 'tessal-receive-record.tslr',
    address,
    record: wallet.receiveRecord,
    doneText: 'Подписанная запись адреса сохранена.',
  });
}

async function exportSubaddressRecord() {
  const subaddress = PageState.subaddress;
  if (!subaddress) {
    showToast('Сначала создайте дополнительный адрес.', 'error');
    return;
  }
  await saveRecord({
    title: 'Сохранить запись дополнительного адреса',
    defaultPath: `tessal-subaddress-${subaddress.addressIndex}.tslr`,
    address: subaddress.address,
    record: subaddress.record,
    doneText: 'Запись дополнительного адреса сохранена.',
  });
}

async function submitSubaddress() {
  const errorLine = elementById('subaddress-error');
  const field = elementById('subaddress-password');
  const button = elementById('subaddress-submit');
  if (subaddressInFlight) return;
  showMessage(errorLine, '');
  const path = PageState.path;
  if (!PageState.wallet || typeof path !== 'string') {
    showMessage(errorLine, NO_OPEN_WALLET);
    return;
  }
  const problem = passwordProblem(field.value, false);
  if (problem) {
    showMessage(errorLine, problem);
    return;
  }
  subaddressInFlight = true;
  const busy = takeBusy(button, SUBMIT_IDLE, SUBMIT_BUSY);
  let password = field.value;
  try {
    const created = await invoke('create_subaddress', { path, password });
    password = '';
    // A wallet locked or switched meanwhile does not take another wallet's
    // address; the issued index is in that wallet's note store all the same.
    if (PageState.path !== path) return;
    // An incomplete answer leaves the shown sub-address as it was.
    if (!isSubaddress(created)) throw new Error();
    applySubaddress(created);
    closeDialog(elementById('subaddress-dialog'));
    showToast(`Создан дополнительный адрес · индекс ${created.addressIndex}.`);
  } catch (failure) {
    showMessage(errorLine, errorText(failure, 'Не удалось создать дополнительный адрес.'));
  } finally {
    password = '';
    field.value = '';
    busy.release();
    subaddressInFlight = false;
  }
}

export function installReceiveView() {
  elementById('copy-receive-address').addEventListener('click', () => {
    copyToClipboard(openReceiveAddress());
  });
  elementById('show-receive-qr').addEventListener('click', () => {
    if (openReceiveAddress() === null) showToast(OPEN_WALLET_FIRST, 'error');
    else openDialog(elementById('qr-dialog'));
  });
  elementById('export-receive-record').addEventListener('click', () => {
    exportReceiveRecord();
  });
  elementById('create-subaddress').addEventListener('click', () => {
    if (!PageState.wallet) {
      showToast(OPEN_WALLET_FIRST, 'error');
      return;
    }
    showMessage(elementById('subaddress-error'), '');
    openDialog(elementById('subaddress-dialog'));
    elementById('subaddress-password').focus();
  });
  elementById('copy-subaddress').addEventListener('click', () => {
    copyToClipboard(PageState.subaddress?.address);
  });
  elementById('export-subaddress-record').addEventListener('click', () => {
    exportSubaddressRecord();
  });
  elementById('subaddress-form').addEventListener('submit', (event) => {
    event.preventDefault();
    submitSubaddress();
  });
}
