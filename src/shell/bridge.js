// The page's only way to the host, installed before any page script runs, in the application's
// top document only. Calls go as JSON text in a DOM event to the bridge's other half
// (bridge_world.js), which alone can reach the host and knows the token. A call with bytes
// (top-level Uint8Array arguments, such as a picture) sends their base64 text beside that text,
// for the host to decode: the engine's message channel carries no typed arrays. The host passes
// the names of its window operations ("shell:window.minimize", …), from its one table of them,
// and the channel's depth and size bounds.
((windowOperations, maxDepth, maxChars) => {
  'use strict';

  const pending = new Map();
  let nextCall = 1;
  // Taken before any page script runs, which could replace them.
  const { Blob, FileReader } = window;
  document.addEventListener('lumifa-bridge:reply', (event) => {
    if (typeof event.detail !== 'string') return;
    const { id, reply } = JSON.parse(event.detail);
    pending.get(id)?.(reply);
    pending.delete(id);
  });

  function post(call, bytes) {
    return new Promise((resolve) => {
      const id = nextCall++;
      pending.set(id, resolve);
      const text = JSON.stringify({ id, ...call });
      document.dispatchEvent(new CustomEvent('lumifa-bridge:call', { detail: bytes ? Object.freeze({ text, bytes }) : text }));
    });
  }

  // Arguments must be JSON data within the host's bounds, or bytes as a top-level argument;
  // anything else would never reach it (the engine cannot copy functions, symbols or very deep
  // nesting) or would be refused there.
  const NOT_DATA = 'invalid args: only objects, arrays, strings, numbers, booleans and null can be sent';

  // Returns a copy of `args` made of plain data only, reading every property once; throws the
  // reason otherwise. Iterative, so no nesting can exhaust the stack.
  function plainCopy(args) {
    const root = { value: undefined };
    const work = [[root, 'value', args, 0]];
    while (work.length) {
      const [into, key, value, depth] = work.pop();
      const type = typeof value;
      if (value === null || type === 'string' || type === 'boolean' || type === 'undefined') {
        into[key] = value;
      } else if (type === 'number') {
        into[key] = Number.isFinite(value) ? value : null;
      } else if (type === 'object') {
        const isArray = Array.isArray(value);
        // A plain object's prototype is some window's Object.prototype (a module frame has its
        // own) or null; class instances, dates, maps and typed arrays have longer chains.
        const proto = Object.getPrototypeOf(value);
        if (!isArray && proto !== null && Object.getPrototypeOf(proto) !== null) throw NOT_DATA;
        if (depth >= maxDepth) throw `invalid args: nested deeper than ${maxDepth} levels`;
        const copy = isArray ? new Array(value.length) : {};
        into[key] = copy;
        for (const name of Object.keys(value)) {
          const property = Object.getOwnPropertyDescriptor(value, name);
          if (!property || !('value' in property)) throw NOT_DATA;
          work.push([copy, name, property.value, depth + 1]);
        }
      } else {
        throw NOT_DATA;
      }
    }
    return root.value;
  }

  // Splits the bytes (Uint8Array members) off the top level of `args`: the rest keeps every
  // other property as it is (for plainCopy to judge), bytes is null when there are none.
  function takeBytes(args) {
    const isObject = typeof args === 'object' && args !== null && !Array.isArray(args);
    const names = isObject ? Object.keys(args) : [];
    const property = (name) => Object.getOwnPropertyDescriptor(args, name);
    const isBytes = (name) => {
      const p = property(name);
      return p !== undefined && 'value' in p && p.value instanceof Uint8Array;
    };
    if (!names.some(isBytes)) return { rest: args, bytes: null };
    const rest = Object.create(Object.getPrototypeOf(args));
    const bytes = {};
    for (const name of names) {
      if (isBytes(name)) bytes[name] = property(name).value;
      else Object.defineProperty(rest, name, { ...property(name), enumerable: true });
    }
    return { rest, bytes };
  }

  // The base64 text of each of `bytes`, by name (the engine encodes, off the page's script).
  async function encodeBytes(bytes) {
    const encoded = {};
    for (const [name, value] of Object.entries(bytes)) {
      const url = await new Promise((resolve, reject) => {
        const reader = new FileReader();
        reader.onload = () => resolve(reader.result);
        reader.onerror = () => reject('invalid args: bytes that cannot be read');
        reader.readAsDataURL(new Blob([value]));
      });
      encoded[name] = url.slice(url.indexOf(',') + 1);
    }
    return encoded;
  }

  async function invoke(cmd, args = {}) {
    const { rest, bytes } = takeBytes(args);
    const plain = plainCopy(rest);
    // Bytes the host would refuse as too large are refused before their text is made.
    const encodedChars = Object.values(bytes ?? {}).reduce((n, b) => n + Math.ceil(b.length / 3) * 4, 0);
    if (encodedChars > maxChars) throw `request too large: more than ${maxChars} characters`;
    const reply = await post({ cmd, args: plain }, bytes && (await encodeBytes(bytes)));
    if (reply && reply.ok === true) return reply.value;
    throw reply ? reply.error : 'no reply from the host';
  }

  const callbacks = new Map();
  let nextCallbackId = 1;

  function transformCallback(callback, once = false) {
    const id = nextCallbackId++;
    callbacks.set(id, (payload) => {
      if (once) callbacks.delete(id);
      return callback(payload);
    });
    return id;
  }

  // Application events: name → set of callback ids.
  const listeners = new Map();

  function listen(event, handler) {
    const id = transformCallback((e) => handler(e));
    if (!listeners.has(event)) listeners.set(event, new Set());
    listeners.get(event).add(id);
    return Promise.resolve(() => unlisten(event, id));
  }

  function unlisten(event, id) {
    listeners.get(event)?.delete(id);
    callbacks.delete(id);
  }

  function emit(event, payload = null) {
    dispatch(event, payload);
    return Promise.resolve();
  }

  // Called by the host for every application event.
  function dispatch(event, payload) {
    for (const id of [...(listeners.get(event) ?? [])]) {
      try {
        callbacks.get(id)?.({ event, id, payload });
      } catch (error) {
        console.error('[shell] event listener failed:', error);
      }
    }
  }

  // "shell:window.toggle_maximize" becomes currentWindow.toggleMaximize(value?), which sends
  // { value } when given one (setAlwaysOnTop(true)) and no arguments otherwise.
  const operations = {};
  for (const name of windowOperations) {
    const method = name.slice(name.indexOf('.') + 1).replace(/_(.)/g, (_, c) => c.toUpperCase());
    operations[method] = (value) => invoke(name, value === undefined ? {} : { value });
  }
  const currentWindow = Object.freeze({
    label: 'main',
    ...operations,
    onResized: (handler) => listen('shell://resized', (e) => handler(e)),
    onAlwaysOnTopChanged: (handler) => listen('shell://always-on-top-changed', (e) => handler(e)),
  });

  // Drag region: a primary press on an element marked with data-drag-region moves the window,
  // a double press toggles maximize. "true"/"" marks the element itself, "deep" its subtree,
  // "false" never; an interactive element on the way out stops the search.
  const INTERACTIVE_TAGS = new Set(['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY']);
  const INTERACTIVE_ROLES = new Set([
    'button', 'checkbox', 'combobox', 'link', 'listbox', 'menuitem', 'menuitemcheckbox',
    'menuitemradio', 'option', 'radio', 'searchbox', 'slider', 'spinbutton', 'switch', 'tab',
    'textbox', 'treeitem',
  ]);

  function isInteractive(el) {
    if (INTERACTIVE_TAGS.has(el.tagName) || el.isContentEditable) return true;
    const tabindex = el.getAttribute('tabindex');
    if (tabindex !== null && tabindex.trim() !== '-1') return true;
    const role = el.getAttribute('role');
    return role !== null && INTERACTIVE_ROLES.has(role.trim().toLowerCase());
  }

  function startsDrag(target) {
    for (let el = target, pressed = true; el instanceof Element; el = el.parentElement, pressed = false) {
      const mark = el.getAttribute('data-drag-region');
      if (mark !== null) {
        if (mark === 'deep') return true;
        return (mark === '' || mark === 'true') && pressed;
      }
      if (isInteractive(el)) return false;
    }
    return false;
  }

  window.addEventListener(
    'mousedown',
    (e) => {
      if (e.button !== 0 || !startsDrag(e.target)) return;
      e.preventDefault();
      (e.detail === 2 ? currentWindow.toggleMaximize() : currentWindow.startDragging()).catch(() => {});
    },
    true,
  );

  Object.defineProperty(window, '__SHELL_INTERNALS__', {
    value: Object.freeze({
      invoke,
      transformCallback,
      metadata: Object.freeze({ currentWindow: Object.freeze({ label: 'main' }) }),
      window: currentWindow,
      event: Object.freeze({ listen, unlisten, emit }),
      __dispatch: dispatch,
    }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})
