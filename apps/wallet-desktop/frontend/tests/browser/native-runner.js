// The real command set for the browser tests: the headless runner
// (wallet-commands-bench, built from apps/wallet-desktop/tools) started with a
// temporary HOME and XDG_DATA_HOME of its own, spoken to in its JSON-lines
// protocol, and a stub chain node on 127.0.0.1 whose answer a test sets.
// The runner is found through TESSAL_BENCH_RUNNER; without it the tests that
// need it are skipped with NATIVE_RUNNER_MISSING.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { deferred } from './wallet-fixtures.js';

export const NATIVE_RUNNER = process.env.TESSAL_BENCH_RUNNER || '';
export const NATIVE_RUNNER_MISSING = NATIVE_RUNNER
  ? fs.existsSync(NATIVE_RUNNER)
    ? false
    : `TESSAL_BENCH_RUNNER names no file: ${NATIVE_RUNNER}`
  : 'TESSAL_BENCH_RUNNER is not set: build the wallet-commands-bench target and point it there (scripts/test does)';

// The wallet network id: the profile name and one zero byte, in hexadecimal.
export const NETWORK_ID_HEX = Buffer.from('Tessal-TSL-Mainnet-Consensus-v3\0', 'ascii').toString('hex');

// One runner process. `call` resolves with {ok: true, value} or {ok: false, error}.
export class NativeRunner {
  #child;
  #pending = new Map();
  #nextId = 1;
  #exited;
  #closed = false;

  constructor(child) {
    this.#child = child;
    this.#exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
    readline.createInterface({ input: child.stdout }).on('line', (line) => {
      const reply = JSON.parse(line);
      const waiter = this.#pending.get(reply.id);
      if (!waiter) throw new Error(`reply for no call: ${line.slice(0, 200)}`);
      this.#pending.delete(reply.id);
      waiter(reply.ok ? { ok: true, value: reply.value } : { ok: false, error: reply.error });
    });
    child.stderr.on('data', (chunk) => process.stderr.write(chunk));
  }

  call(command, args) {
    if (this.#closed) return Promise.resolve({ ok: false, error: 'the test runner has been closed' });
    const id = this.#nextId++;
    const request = { id, command };
    if (args !== null && args !== undefined) request.args = args;
    return new Promise((resolve) => {
      this.#pending.set(id, resolve);
      this.#child.stdin.write(`${JSON.stringify(request)}\n`);
    });
  }

  // The answer, or the failure thrown as it came (for the fake bridge).
  async invoke(command, args) {
    const reply = await this.call(command, args);
    if (!reply.ok) throw reply.error;
    return reply.value;
  }

  // Ends the input and waits until every call has replied and the runner exited.
  async close() {
    if (this.#closed) return;
    this.#closed = true;
    this.#child.stdin.end();
    const outcome = await this.#exited;
    if (outcome.code !== 0) throw new Error(`the runner ended with ${outcome.code ?? outcome.signal}`);
  }
}

// The page's bridge answered by `runner`, every reply kept in `replies` in
// order. `hold(command)` makes the next call of that command wait until the
// test resolves the returned gate.
export function forwardToRunner(runner) {
  const held = new Map();
  const replies = [];
  const forward = async (command, args) => {
    const gate = held.get(command);
    if (gate) {
      held.delete(command);
      await gate.promise;
    }
    const reply = await runner.call(command, args);
    replies.push({ command, args, reply });
    if (!reply.ok) throw reply.error;
    return reply.value;
  };
  const hold = (command) => {
    const gate = deferred();
    held.set(command, gate);
    return gate;
  };
  return { forward, hold, replies };
}

// A fresh temporary folder for one test, removed when the test ends.
export function scratchFolder(t) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'tessal-page-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  return root;
}

/**
 * Starts a runner for one test; it is closed when the test ends.
 * options.home: the HOME folder (a fresh one under `root` by default)
 * options.dataHome: XDG_DATA_HOME (home/.local/share by default)
 * options.explorerPort: where the status check goes (a closed port by default)
 */
export async function startNativeRunner(t, root, options = {}) {
  const home = options.home ?? path.join(root, 'home');
  const dataHome = options.dataHome ?? path.join(home, '.local', 'share');
  fs.mkdirSync(home, { recursive: true });
  const explorerPort = options.explorerPort ?? (await closedPort());
  // Only these variables reach the runner, and the sanitizer settings of a
  // sanitizer build.
  const env = { PATH: process.env.PATH ?? '/usr/bin:/bin', HOME: home, XDG_DATA_HOME: dataHome, LANG: 'C.UTF-8' };
  for (const name of ['ASAN_OPTIONS', 'UBSAN_OPTIONS', 'LSAN_OPTIONS']) {
    if (process.env[name] !== undefined) env[name] = process.env[name];
  }
  const child = spawn(NATIVE_RUNNER, [`--explorer-port=${explorerPort}`], {
    env,
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  await new Promise((resolve, reject) => {
    child.once('spawn', resolve);
    child.once('error', reject);
  });
  const runner = new NativeRunner(child);
  t.after(() => runner.close());
  return runner;
}

// A port on 127.0.0.1 that nothing listens on (taken and released).
export async function closedPort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

// An HTTP/1.1 response with the given status, body and Content-Length.
export function httpResponse(status, body, reason = 'OK') {
  const bytes = Buffer.from(body, 'utf8');
  return Buffer.concat([
    Buffer.from(`HTTP/1.1 ${status} ${reason}\r\nContent-Type: application/json\r\nContent-Length: ${bytes.length}\r\nConnection: close\r\n\r\n`),
    bytes,
  ]);
}

// A stub chain node: answers every connection with the bytes of `respond`
// (a Buffer, set by the test between requests) and closes.
export async function startStubNode(t) {
  const stub = { response: httpResponse(503, '{"error":"chain_not_initialized"}', 'Service Unavailable'), requests: 0 };
  const sockets = new Set();
  const server = net.createServer((socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
    socket.on('error', () => {});
    let received = '';
    socket.on('data', (chunk) => {
      received += chunk.toString('latin1');
      if (!received.includes('\r\n\r\n')) return;
      stub.requests += 1;
      socket.end(stub.response);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  stub.port = server.address().port;
  t.after(
    () =>
      new Promise((resolve) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => resolve());
      }),
  );
  return stub;
}
