// A small W3C WebDriver client over fetch, enough to drive the program's web
// view through WebKitWebDriver: elements by CSS selector, clicks and typed
// keys (real input events, synthesised by the web engine), scripts, a
// screenshot and closing the window.
const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

export class WebDriverError extends Error {
  constructor(command, answer) {
    super(`${command}: ${answer.error || 'failed'}: ${answer.message || ''}`);
  }
}

async function call(base, method, route, body) {
  const response = await fetch(`${base}${route}`, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = (await response.json()).value;
  if (!response.ok) throw new WebDriverError(`${method} ${route}`, answer || {});
  return answer;
}

export class WebDriverSession {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  // Opens a session on a driver that is attached to a running program
  // (WebKitWebDriver --target=...).
  static async open(base) {
    const answer = await call(base, 'POST', '/session', { capabilities: { alwaysMatch: {} } });
    return new WebDriverSession(base, answer.sessionId);
  }

  command(method, route, body) {
    return call(this.base, method, `/session/${this.id}${route}`, body);
  }

  async element(selector) {
    const found = await this.command('POST', '/element', { using: 'css selector', value: selector });
    return found[ELEMENT_KEY];
  }

  async click(selector) {
    await this.command('POST', `/element/${await this.element(selector)}/click`, {});
  }

  async type(selector, text) {
    await this.command('POST', `/element/${await this.element(selector)}/value`, { text });
  }

  // A function body run in the page; `args` are its arguments.
  run(body, ...args) {
    return this.command('POST', '/execute/sync', { script: body, args });
  }

  // A function body run in the page whose last argument is the callback
  // that gives the result.
  runAsync(body, ...args) {
    return this.command('POST', '/execute/async', { script: body, args });
  }

  // Polls `body` in the page until it returns a truthy value, which is returned.
  async until(body, what, limit = 120_000) {
    const end = Date.now() + limit;
    for (;;) {
      const value = await this.run(body);
      if (value) return value;
      if (Date.now() > end) throw new Error(`the page never showed ${what}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  async screenshot() {
    return Buffer.from(await this.command('GET', '/screenshot'), 'base64');
  }

  closeWindow() {
    return this.command('DELETE', '/window');
  }

  async close() {
    try {
      await call(this.base, 'DELETE', `/session/${this.id}`);
    } catch {
      // The program may already be gone with its window.
    }
  }
}
