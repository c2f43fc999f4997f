// The page's password rule. Lengths count UTF-8 bytes, as the native side does.
import { NEW_PASSWORD_MINIMUM_BYTES, PASSWORD_MAXIMUM_BYTES } from './page-constants.js';

const encoder = new TextEncoder();

// The encoded copy is zeroed before it is dropped.
export function utf8Length(text) {
  const bytes = encoder.encode(text);
  const length = bytes.length;
  bytes.fill(0);
  return length;
}

export function passwordProblem(password, isNew) {
  const length = utf8Length(password);
  if (length > PASSWORD_MAXIMUM_BYTES) return 'Пароль не должен превышать 1024 байта в UTF-8.';
  if (isNew && length < NEW_PASSWORD_MINIMUM_BYTES) return 'Задайте пароль длиной не менее 12 байт в UTF-8.';
  if (!isNew && length === 0) return 'Введите пароль кошелька.';
  return null;
}
