// A submit button shows its busy text and is disabled while its request
// runs. A request takes the button with `takeBusy` and gives it back with
// `release`; only the request that took it last can give it back, so one
// that ends late (after its dialog was closed, reset and used again) leaves
// the newer request's busy button alone. `resetBusy` puts a button back to
// idle at once and ends every earlier request's hold on it.
const holders = new WeakMap();

export function setBusy(button, busy, idleText, busyText) {
  button.disabled = busy;
  button.textContent = busy ? busyText : idleText;
}

export function takeBusy(button, idleText, busyText) {
  const hold = {
    holds: () => holders.get(button) === hold,
    // Back to idle when this request still holds the button; true then.
    release() {
      if (!hold.holds()) return false;
      holders.delete(button);
      setBusy(button, false, idleText, busyText);
      return true;
    },
  };
  holders.set(button, hold);
  setBusy(button, true, idleText, busyText);
  return hold;
}

export function resetBusy(button, idleText, busyText) {
  holders.delete(button);
  setBusy(button, false, idleText, busyText);
}
