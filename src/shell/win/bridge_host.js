// The bridge's host half on WebView2: carries the page half's calls (DOM events with JSON text)
// to the host through the view's message channel, with the token, and hands each answer back.
// A message is "<number> <request JSON>"; the host answers {id: <number>, reply: <envelope>}.
// The script is put into every document, frames included: only the application's top document
// may talk to the host, so anywhere else it does nothing.
((token) => {
  'use strict';
  if (window !== window.top || window.location.origin !== 'lumifa://localhost') return;
  const webview = window.chrome && window.chrome.webview;
  if (!webview) return;
  const post = webview.postMessage.bind(webview);

  const answer = (id, reply) =>
    document.dispatchEvent(new CustomEvent('lumifa-bridge:reply', { detail: JSON.stringify({ id, reply }) }));

  const waiting = new Map();  // message number → the page half's call id
  let nextMessage = 1;
  webview.addEventListener('message', (event) => {
    const data = event.data;
    if (!data || typeof data.id !== 'number' || !waiting.has(data.id)) return;
    const id = waiting.get(data.id);
    waiting.delete(data.id);
    answer(id, data.reply);
  });

  // The page's bridge writes the id first ({"id":1,…}), so a call whose text cannot be read can
  // still be answered under its id; without one no answer could reach the caller.
  const LEADING_ID = /^\{"id":(-?\d+|"(?:[^"\\]|\\.)*")[,}]/;
  const idOf = (call, text) => {
    if (call !== null && typeof call === 'object' && 'id' in call) return call.id;
    const leading = LEADING_ID.exec(text);
    return leading ? JSON.parse(leading[1]) : undefined;
  };

  document.addEventListener('lumifa-bridge:call', (event) => {
    // The page half hands a call over as JSON text, or as {text, bytes} when it has bytes
    // arguments (their base64 texts by name), which the host decodes.
    const detail = event.detail;
    const withBytes = detail !== null && typeof detail === 'object';
    const text = typeof detail === 'string' ? detail : withBytes && typeof detail.text === 'string' ? detail.text : '';
    let call;
    try {
      call = JSON.parse(text);
    } catch (error) {
      const id = idOf(undefined, text);
      if (id !== undefined) answer(id, { ok: false, error: `invalid request: ${String(error)}` });
      return;
    }
    const id = idOf(call, text);
    if (id === undefined) return;
    const number = nextMessage++;
    waiting.set(number, id);
    try {
      const message = { token, cmd: call.cmd, args: call.args };
      if (withBytes) message.bytes = detail.bytes;
      post(number + ' ' + JSON.stringify(message));
    } catch (error) {
      waiting.delete(number);
      answer(id, { ok: false, error: String(error) });
    }
  });
})
