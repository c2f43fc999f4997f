// A submit button shows its busy text and is disabled while its request runs.
export function setBusy(button, busy, idleText, busyText) {
  button.disabled = busy;
  button.textContent = busy ? busyText : idleText;
}
