// The Windows bridge's host half (src/shell/win/bridge_host.js) in a stand-in of the page: what
// it posts to the host, how answers find their calls, and where it stays silent.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const source = readFileSync(new URL('../../src/shell/win/bridge_host.js', import.meta.url), 'utf8');

// A document with the host half installed as WebView2 would: `posted` collects the messages to
// the host, `replies` what the page's bridge receives, `answer` plays the host.
function page({ origin = 'lumifa://localhost', top = true } = {}) {
  const posted = [];
  const replies = [];
  const hostListeners = [];
  const document = new EventTarget();
  const window = {
    location: { origin },
    chrome: {
      webview: {
        postMessage: (message) => posted.push(message),
        addEventListener: (type, listener) => type === 'message' && hostListeners.push(listener),
      },
    },
  };
  window.top = top ? window : {};
  document.addEventListener('lumifa-bridge:reply', (event) => replies.push(JSON.parse(event.detail)));
  vm.runInNewContext(source, { window, document, CustomEvent, JSON, Map, String })('T0K3N');
  return {
    posted,
    replies,
    call: (detail) => document.dispatchEvent(new CustomEvent('lumifa-bridge:call', { detail })),
    answer: (data) => hostListeners.forEach((listener) => listener({ data })),
  };
}

test('a call goes to the host with the token and its answer comes back under the call id', () => {
  const p = page();
  p.call(JSON.stringify({ id: 41, cmd: 'prefs_get', args: { 名: [1, 2] } }));
  p.call(JSON.stringify({ id: 42, cmd: 'fav_toggle', args: { id: 'clock' } }));
  assert.deepEqual(p.posted, [
    '1 {"token":"T0K3N","cmd":"prefs_get","args":{"名":[1,2]}}',
    '2 {"token":"T0K3N","cmd":"fav_toggle","args":{"id":"clock"}}',
  ]);
  // Answers may come in any order; one for no waiting call is ignored, a second one for the same too.
  p.answer({ id: 2, reply: { ok: true, value: true } });
  p.answer({ id: 9, reply: { ok: true, value: 'stray' } });
  p.answer({ id: 1, reply: { ok: false, error: 'request refused' } });
  p.answer({ id: 1, reply: { ok: true, value: 'again' } });
  assert.deepEqual(p.replies, [
    { id: 42, reply: { ok: true, value: true } },
    { id: 41, reply: { ok: false, error: 'request refused' } },
  ]);
});

test('a call with bytes carries their base64 texts beside its arguments', () => {
  const p = page();
  p.call({ text: JSON.stringify({ id: 7, cmd: 'export_png', args: { name: '相图' } }), bytes: { data: 'iVBORw0KGgo=' } });
  assert.deepEqual(p.posted, ['1 {"token":"T0K3N","cmd":"export_png","args":{"name":"相图"},"bytes":{"data":"iVBORw0KGgo="}}']);
});

test('only the application top document gets the host half', () => {
  for (const where of [{ top: false }, { origin: 'lumifa://localhostevil' }, { origin: 'null' }, { origin: 'https://example.com' }]) {
    const p = page(where);
    p.call(JSON.stringify({ id: 1, cmd: 'prefs_get', args: {} }));
    assert.deepEqual(p.posted, [], JSON.stringify(where));
  }
});

test('a call it cannot read is answered under its id, and without an id nothing is sent', () => {
  const p = page();
  p.call('{"id":7,"cmd":"prefs_get","args":{');
  p.call('{"cmd":"prefs_get"}');
  p.call('not json');
  assert.deepEqual(p.posted, []);
  assert.equal(p.replies.length, 1);
  assert.equal(p.replies[0].id, 7);
  assert.equal(p.replies[0].reply.ok, false);
  assert.match(p.replies[0].reply.error, /^invalid request: /);
});
