// The send view's one working tool: a check, on this device only, that a
// recipient's signed address record (a ".tslr" file) belongs to the short
// address typed. Sending itself is not connected. The chosen file and the
// typed address outlive locking and unlocking. The status line shows a check's
// result only while the view still holds the file and the address checked.
import { invoke } from './bridge.js';
import { takeBusy } from './busy-button.js';
import { elementById } from './elements.js';
import { errorText } from './error-text.js';
import { ADDRESS_RECORD_FILTER } from './page-constants.js';

const VERIFY_IDLE = 'Проверить запись';
const VERIFY_BUSY = 'Проверяем подпись…';
const VERIFY_FALLBACK = 'Подписанная запись не прошла проверку.';

const FILE_CHOSEN = 'Файл выбран. Нажмите «Проверить запись».';

let chosenRecordPath = null;
// Counts the choices made: a check's result applies only while the file it
// checked is still the one chosen last and the field still holds the address
// it checked.
let choices = 0;
// The address whose check result the status line shows, or null while it
// shows none: editing the field to another address takes the result away.
let resultAddress = null;

export function chosenRecipientRecordPath() {
  return chosenRecordPath;
}

export function recordNameOf(path) {
  const last = path.split(/[\\/]/).pop();
  return last === '' ? 'Запись выбрана' : last;
}

const expiryFormat = new Intl.DateTimeFormat('ru-RU', { dateStyle: 'medium', timeStyle: 'short' });

function wholeSeconds(value) {
  return Number.isSafeInteger(value) && value >= 0;
}

// The page's mark for a figure it cannot show.
const UNSHOWN_SEQUENCE = '—';

// The record's sequence as exact decimal digits; the mark when it is a
// 64-bit count that reached the page rounded; null when it is no count. Above
// 2^53 − 1 the bridge hands it over as a BigInt with its exact digits; an
// engine that cannot keep them gives a rounded number, whose digits are not
// shown.
function sequenceText(sequence) {
  if (typeof sequence === 'bigint') return sequence >= 0n ? sequence.toString() : null;
  if (wholeSeconds(sequence)) return String(sequence);
  return Number.isInteger(sequence) && sequence > Number.MAX_SAFE_INTEGER ? UNSHOWN_SEQUENCE : null;
}

// The status text of a verified record, or null for an answer that is not one.
// Native code has verified the record; a sequence too large to show exactly
// does not make it unverified.
export function verifiedRecordText(answer) {
  if (answer === null || typeof answer !== 'object') return null;
  const { sequence, expiresAtUnixSeconds } = answer;
  const digits = sequenceText(sequence);
  if (digits === null || !wholeSeconds(expiresAtUnixSeconds)) return null;
  const expiry = expiryFormat.format(new Date(expiresAtUnixSeconds * 1000));
  return `Подпись и адресная привязка верны · запись ${digits} · действует до ${expiry}. Проверено локально; сетевой поиск и проверка отзыва не выполнялись.`;
}

async function chooseRecipientRecord() {
  let answer;
  try {
    answer = await invoke('plugin:dialog|open', {
      options: {
        title: 'Выбрать подписанную запись получателя',
        filters: [ADDRESS_RECORD_FILTER],
        multiple: false,
        directory: false,
      },
    });
  } catch (failure) {
    showStatus(errorText(failure, 'Не удалось выбрать адресную запись.'));
    return;
  }
  if (typeof answer !== 'string' || answer === '') return;
  chosenRecordPath = answer;
  choices += 1;
  elementById('recipient-record-name').textContent = recordNameOf(answer);
  showStatus(FILE_CHOSEN);
}

// A status line that is no check result.
function showStatus(text) {
  resultAddress = null;
  elementById('recipient-record-status').textContent = text;
}

// The status line describes only the address that was checked: another
// address in the field puts it back to the neutral line.
function addressEdited() {
  if (resultAddress === null) return;
  if (elementById('recipient-address').value.trim() === resultAddress) return;
  showStatus(FILE_CHOSEN);
}

async function verifyRecipientRecord() {
  const field = elementById('recipient-address');
  const button = elementById('verify-recipient-record');
  const address = field.value.trim();
  const recordPath = chosenRecordPath;
  if (recordPath === null) {
    showStatus('Сначала выберите файл .tslr.');
    return;
  }
  if (address === '') {
    showStatus('Введите короткий адрес получателя.');
    field.focus();
    return;
  }
  const busy = takeBusy(button, VERIFY_IDLE, VERIFY_BUSY);
  const choice = choices;
  try {
    let text;
    try {
      text = verifiedRecordText(await invoke('verify_recipient_address_record', { address, recordPath })) ?? VERIFY_FALLBACK;
    } catch (failure) {
      text = errorText(failure, VERIFY_FALLBACK);
    }
    // Another file chosen or another address typed meanwhile: this result
    // is not about what the view now holds.
    if (choice === choices && field.value.trim() === address) {
      elementById('recipient-record-status').textContent = text;
      resultAddress = address;
    }
  } finally {
    busy.release();
  }
}

export function installSendView() {
  elementById('choose-recipient-record').addEventListener('click', chooseRecipientRecord);
  elementById('verify-recipient-record').addEventListener('click', verifyRecipientRecord);
  elementById('recipient-address').addEventListener('input', addressEdited);
}
