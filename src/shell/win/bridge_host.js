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

  const waiting = new Map();  // message number → the page half's call id
  let nextMessage = 1;
  webview.addEventListener('message', (event) => {
    const data = event.data;
    if (!data || typeof data.id !== 'number' || !waiting.has(data.id)) return;
    const id = waiting.get(data.id);
    waiting.delete(data.id);
    document.dispatchEvent(new CustomEvent('lumifa-bridge:reply', { detail: JSON.stringify({ id, reply: data.reply }) }));
  });

  document.addEventListener('lumifa-bridge:call', (event) => {
    if (typeof event.detail !== 'string') return;
    let call;
    try {
      call = JSON.parse(event.detail);
    } catch (error) {
      return;
    }
    const number = nextMessage++;
    waiting.set(number, call.id);
    try {
      post(number + ' ' + JSON.stringify({ token, cmd: call.cmd, args: call.args }));
    } catch (error) {
      waiting.delete(number);
      const reply = { ok: false, error: String(error) };
      document.dispatchEvent(new CustomEvent('lumifa-bridge:reply', { detail: JSON.stringify({ id: call.id, reply }) }));
    }
  });
})
