// The command bridge as the page sees it. The shell injects this script at
// document start into the main frame of its own pages only. Every call is one
// script message {command, args}; the shell answers each exactly once with
// the text {"ok": true|false, "value": <the command's JSON>}.
(() => {
  "use strict";
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.tessal;
  if (!channel || window.top !== window || window.tessalShell !== undefined) return;

  const post = channel.postMessage.bind(channel);
  const parse = JSON.parse;
  const toBigInt = BigInt;
  const isArray = Array.isArray;
  const hasOwn = Object.hasOwn;
  const windowLabel = "__TESSAL_WINDOW_LABEL__";

  // A whole number beyond 2^53 - 1 (a 64-bit sequence, say) would lose digits
  // as a number: it is handed over as a BigInt with the digits of the answer
  // text, where the engine gives the reviver the number's source text.
  const INTEGER_TEXT = /^-?[0-9]+$/;
  function exactIntegers(key, value, context) {
    if (typeof value !== "number" || Number.isSafeInteger(value)) return value;
    const source = context && context.source;
    return typeof source === "string" && INTEGER_TEXT.test(source) ? toBigInt(source) : value;
  }

  // The shell's answer: {"ok": true|false, "value": …}. Anything else settles
  // the call as a failure too, so that no caller waits for ever.
  function isEnvelope(envelope) {
    return (
      envelope !== null &&
      typeof envelope === "object" &&
      !isArray(envelope) &&
      typeof envelope.ok === "boolean" &&
      hasOwn(envelope, "value")
    );
  }

  function invoke(command, args) {
    return new Promise((resolve, reject) => {
      let name;
      let sent;
      try {
        name = String(command);
        sent = post({ command: name, args: args === undefined ? {} : args });
      } catch (error) {
        reject(String(error && error.message ? error.message : error));
        return;
      }
      sent.then(
        (answer) => {
          let envelope;
          try {
            envelope = parse(answer, exactIntegers);
          } catch (error) {
            reject(String(error && error.message ? error.message : error));
            return;
          }
          if (!isEnvelope(envelope)) {
            reject(`invalid bridge answer to ${name}`);
          } else if (envelope.ok) {
            resolve(envelope.value);
          } else {
            reject(envelope.value);
          }
        },
        (error) => reject(String(error && error.message ? error.message : error)),
      );
    });
  }

  Object.defineProperty(window, "tessalShell", {
    value: Object.freeze({ invoke, windowLabel }),
    writable: false,
    configurable: false,
    enumerable: false,
  });

  // The page draws its own title bar: a left press on an element marked
  // data-window-drag-region moves the window, a double press maximises or
  // restores it. Controls inside the region keep their own clicks.
  function inDragRegion(target) {
    if (!(target instanceof Element)) return false;
    if (target.closest("button, input, textarea, select, a, [role=button]")) return false;
    return target.closest("[data-window-drag-region]") !== null;
  }
  const ignore = () => {};
  document.addEventListener("mousedown", (event) => {
    if (event.button !== 0 || !inDragRegion(event.target)) return;
    if (event.detail === 2) {
      invoke("plugin:window|internal_toggle_maximize", {}).catch(ignore);
    } else {
      invoke("plugin:window|start_dragging", {}).catch(ignore);
    }
  });
})();
