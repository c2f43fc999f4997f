// Sidebar view switching: exactly one button is active and exactly one view
// is shown. Nothing else changes: no command, no state, no address bar.

function navigationButtons() {
  return Array.from(document.querySelectorAll('#sidebar .nav-item[data-view]'));
}

function viewSections() {
  return Array.from(document.querySelectorAll('#content > .view[data-view]'));
}

export function showView(viewKey) {
  const sections = viewSections();
  if (!sections.some((section) => section.dataset.view === viewKey)) return;
  for (const button of navigationButtons()) {
    const active = button.dataset.view === viewKey;
    button.classList.toggle('active', active);
    if (!active) button.removeAttribute('aria-current');
    else if (button.getAttribute('aria-current') !== 'page') button.setAttribute('aria-current', 'page');
  }
  for (const section of sections) {
    const hidden = section.dataset.view !== viewKey;
    // Only a change of visibility restarts the view's entry animation.
    if (section.hidden !== hidden) section.hidden = hidden;
  }
}

export function installNavigation() {
  for (const button of navigationButtons()) {
    button.addEventListener('click', () => showView(button.dataset.view));
  }
}
