// The send view's one working tool: a check, on this device only, that a
// recipient's signed address record (a ".tslr" file) belongs to the short
// address typed. Sending itself is not connected. The chosen file and the
// typed address outlive locking and unlocking.
import { invoke } from './bridge.js';
import { takeBusy } from './busy-button.js';
import { elementById } from './elements.js';
import { errorText } from './error-text.js';
import { ADDRESS_RECORD_FILTER } from './page-constants.js';

const VERIFY_IDLE = 'Проверить запись';
const VERIFY_BUSY = 'Проверяем подпись…';
const VERIFY_FALLBACK = 'Подписанная запись не прошла проверку.';

let chosenRecordPath = null;
// Counts the choices made: a check's result applies only while the file it
// checked is still the one chosen last.
let choices = 0;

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
  const status = elementById('recipient-record-status');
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
    status.textContent = errorText(failure, 'Не удалось выбрать адресную запись.');
    return;
  }
  if (typeof answer !== 'string' || answer === '') return;
  chosenRecordPath = answer;
  choices += 1;
  elementById('recipient-record-name').textContent = recordNameOf(answer);
  status.textContent = 'Файл выбран. Нажмите «Проверить запись».';
}

async function verifyRecipientRecord() {
  const field = elementById('recipient-address');
  const status = elementById('recipient-record-status');
  const button = elementById('verify-recipient-record');
  const address = field.value.trim();
  const recordPath = chosenRecordPath;
  if (recordPath === null) {
    status.textContent = 'Сначала выберите файл .tslr.';
    return;
  }
  if (address === '') {
    status.textContent = 'Введите короткий адрес получателя.';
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
    // Another file chosen meanwhile: this result is not about it.
    if (choice === choices) status.textContent = text;
  } finally {
    busy.release();
  }
}

export function installSendView() {
  elementById('choose-recipient-record').addEventListener('click', chooseRecipientRecord);
  elementById('verify-recipient-record').addEventListener('click', verifyRecipientRecord);
}
