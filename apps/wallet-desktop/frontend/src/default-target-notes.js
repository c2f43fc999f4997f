// The create and restore dialogs name the default wallet file they write.
import { elementById } from './elements.js';
import { PageState } from './page-state.js';

const NOTE_IDS = ['create-target-note', 'restore-target-note'];

export function showDefaultTargetNotes() {
  const path = PageState.defaultWalletPath;
  const known = typeof path === 'string' && path !== '';
  for (const id of NOTE_IDS) {
    const note = elementById(id);
    note.textContent = known ? `Файл по умолчанию: ${path}` : '';
    note.hidden = !known;
  }
}
