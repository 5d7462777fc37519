// A small W3C WebDriver client over fetch, enough to drive the app through WebKitWebDriver.
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

export class WebDriverError extends Error {}

export class Session {
  /** @param {string} base driver URL, @param {string} id session id */
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  static async create(base, capabilities) {
    const value = await request(base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } });
    return new Session(base, value.sessionId);
  }

  call(method, path, body) {
    return request(this.base, method, `/session/${this.id}${path}`, body);
  }

  /** Runs a function body in the page with `arguments`; returns its JSON result. */
  execute(script, ...args) {
    return this.call('POST', '/execute/sync', { script, args });
  }

  /** Runs a function body that calls `arguments[arguments.length - 1](result)` when done. */
  executeAsync(script, ...args) {
    return this.call('POST', '/execute/async', { script, args });
  }

  async find(css) {
    const value = await this.call('POST', '/element', { using: 'css selector', value: css });
    return value[ELEMENT];
  }

  async findAll(css) {
    const value = await this.call('POST', '/elements', { using: 'css selector', value: css });
    return value.map((e) => e[ELEMENT]);
  }

  click(element) {
    return this.call('POST', `/element/${element}/click`, {});
  }

  text(element) {
    return this.call('GET', `/element/${element}/text`);
  }

  attribute(element, name) {
    return this.call('GET', `/element/${element}/attribute/${name}`);
  }

  sendKeys(element, text) {
    return this.call('POST', `/element/${element}/value`, { text });
  }

  /** Switches into a frame element, or back to the top document with null. */
  switchToFrame(element) {
    return this.call('POST', '/frame', { id: element === null ? null : { [ELEMENT]: element } });
  }

  async screenshot() {
    return Buffer.from(await this.call('GET', '/screenshot'), 'base64');
  }

  delete() {
    return request(this.base, 'DELETE', `/session/${this.id}`);
  }
}

async function request(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await response.json().catch(() => ({}));
  // Errors come with an HTTP error status; a script's own result may well have an "error" member.
  if (!response.ok) {
    throw new WebDriverError(`${method} ${path}: ${json.value?.error ?? response.status} ${json.value?.message ?? ''}`);
  }
  return json.value;
}
