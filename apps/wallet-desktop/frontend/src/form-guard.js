// No form of the page ever navigates: every submission is the script's to
// handle (the security policy refuses form targets anyway).
export function installFormSubmitGuard() {
  document.addEventListener('submit', (event) => event.preventDefault());
}
