// Runs inside the loaded page of the test variant (an async function body).
const result = {};
const violations = [];
document.addEventListener("securitypolicyviolation", (event) => violations.push(event.violatedDirective));

result.marker = document.getElementById("app-shell") !== null;
result.inner = [window.innerWidth, window.innerHeight];
result.origin = window.location.origin;
result.desktop = typeof window.tessalShell === "object" && Object.isFrozen(window.tessalShell);
result.windowLabel = window.tessalShell.windowLabel;

// A round trip through the router.
try {
  result.defaultPath = await window.tessalShell.invoke("wallet_default_path", {});
} catch (error) {
  result.defaultPathError = error;
}
// A command error comes back as the command's own value.
try {
  await window.tessalShell.invoke("wallet_file_status", {});
  result.argumentError = "resolved";
} catch (error) {
  result.argumentError = error;
}
// Names outside the allow list are refused before any native code runs.
for (const name of ["plugin:window|set_title", "plugin:event|listen"]) {
  try {
    await window.tessalShell.invoke(name, {});
  } catch (error) {
    (result.refused = result.refused || []).push(error);
  }
}
// alert returns at once and shows nothing; confirm fails with the refusal.
result.alert = String(window.alert("hidden"));
try {
  await window.confirm("sure?");
  result.confirm = "resolved";
} catch (error) {
  result.confirm = error;
}

// The policy: no inline script, no connection to the local node.
window.__inlineRan = false;
const inline = document.createElement("script");
inline.textContent = "window.__inlineRan = true;";
document.head.appendChild(inline);
try {
  await fetch("http://127.0.0.1:8787/api/v1/status");
  result.fetch = "fetched";
} catch (error) {
  result.fetch = "failed";
}
await new Promise((resolve) => setTimeout(resolve, 300));
result.inlineRan = window.__inlineRan;
result.violations = violations;
return result;
