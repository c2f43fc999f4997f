// The page's alert and confirm boxes, routed to the shell's message dialog.
// Whether the page may open that dialog is for the window's permissions to say.
(() => {
  "use strict";
  const shell = window.tessalShell;
  if (!shell) return;
  const invoke = shell.invoke;
  window.alert = (message) => {
    // Returns at once; a refused or failed dialog shows nothing.
    invoke("plugin:dialog|message", { message: String(message) }).catch(() => {});
  };
  window.confirm = (message) =>
    invoke("plugin:dialog|message", { message: String(message), buttons: "OkCancel" }).then(
      (answer) => answer === "Ok",
    );
})();
