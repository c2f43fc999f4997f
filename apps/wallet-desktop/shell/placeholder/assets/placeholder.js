// Stands in for the front end until it is built: the window buttons only.
const shell = window.tessalShell;
const buttons = { "win-min": "plugin:window|minimize", "win-max": "plugin:window|toggle_maximize", "win-close": "plugin:window|close" };
for (const [id, command] of Object.entries(buttons)) {
  document.getElementById(id).addEventListener("click", () => shell && shell.invoke(command, {}).catch(() => {}));
}
