// Copying an address to the system clipboard, with the toast that says how it went.
import { showToast } from './toasts.js';

export async function copyToClipboard(text) {
  if (typeof text !== 'string' || text === '') {
    showToast('Сначала откройте кошелёк.', 'error');
    return false;
  }
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    showToast('Не удалось обратиться к буферу обмена.', 'error');
    return false;
  }
  showToast('Адрес скопирован.');
  return true;
}
