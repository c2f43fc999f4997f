// Short notices in the bottom-right column; they leave by themselves and are
// never merged or dismissed by hand.
import { elementById } from './elements.js';
import { TOAST_FADE_MILLISECONDS, TOAST_SHOWN_MILLISECONDS } from './page-constants.js';

export function showToast(text, kind) {
  const toast = document.createElement('div');
  toast.className = kind === 'error' ? 'toast toast-error' : 'toast';
  toast.setAttribute('role', 'status');
  toast.textContent = text;
  elementById('toasts').append(toast);
  setTimeout(() => {
    toast.classList.add('toast-leaving');
    setTimeout(() => toast.remove(), TOAST_FADE_MILLISECONDS);
  }, TOAST_SHOWN_MILLISECONDS);
  return toast;
}
