// Runs inside the loaded page of the test variant (an async function body):
// the page's local storage is written (a key of the test's own: the page
// forgets a remembered wallet that does not exist), and the web engine is
// given time to put it on disk.
localStorage.setItem("tessal.probe", "/home/probe/wallets/Tessal Wallet.tslw");
const defaultPath = await window.tessalShell.invoke("wallet_default_path", {});
await new Promise((resolve) => setTimeout(resolve, 1500));
return { stored: localStorage.getItem("tessal.probe"), defaultPath };
