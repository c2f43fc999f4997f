// The test stand-in for the shell's command bridge. Installed before any page
// script runs, it defines window.tessalShell exactly as the program does and
// forwards each call to the test, which records it and answers from a table:
//   table[command] = value               resolves with the value
//   table[command] = (args, call) => …   resolves with its (awaited) result,
//                                        rejects with whatever it throws
// A command missing from the table is refused as the shell refuses unknown names,
// unless a `forward` function is given: it then gets (command, args) and its
// result or what it throws answers the call (the native runner of
// native-runner.js, for instance).

import { WaitableLog } from './waitable-log.js';

const BINDING = 'tessalBenchBridgeCall';

// Runs inside the page; keeps to plain script (no closures over test code).
// Like the shell, it also reports the page's window label (unless null).
function installShell([binding, windowLabel]) {
  const call = window[binding];
  const shell = {
    invoke(command, args) {
      return call(command, args === undefined ? null : args).then((outcome) =>
        outcome.ok ? outcome.value : Promise.reject(outcome.error),
      );
    },
  };
  if (windowLabel !== null) shell.windowLabel = windowLabel;
  window.tessalShell = Object.freeze(shell);
}

export async function installFakeBridge(page, table, forward = null, windowLabel = 'main') {
  const calls = new WaitableLog();
  await page.exposeFunction(BINDING, async (command, args) => {
    const call = { command, args };
    calls.push(call);
    const entry = Object.hasOwn(table, command) ? table[command] : undefined;
    try {
      let value;
      if (entry !== undefined) value = typeof entry === 'function' ? await entry(args, call) : entry;
      else if (forward) value = await forward(command, args, call);
      else throw `Command ${command} not found`;
      return { ok: true, value: value === undefined ? null : value };
    } catch (error) {
      return { ok: false, error: error instanceof Error ? error.message : error };
    }
  });
  await page.addInitScript(installShell, [BINDING, windowLabel]);
  return calls;
}
