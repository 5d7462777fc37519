// The bridge's other half, in a script world of its own that page scripts cannot enter: only
// here is the host's message handler defined, so no frame and no page script can post to it
// (the engine would copy whatever they post, however large, before the host could refuse it).
// The page's bridge hands each call over as JSON text in a DOM event, with its bytes arguments
// (Uint8Arrays, copied into this world by the engine) beside the text; the answer comes back as
// JSON text. The host adds the token, known to this world only.
((token) => {
  'use strict';

  const channel = window.webkit.messageHandlers.lumifa;

  // The call's arguments with its bytes put in; throws where the bytes are not bytes.
  function withBytes(args, bytes) {
    if (typeof bytes !== 'object' || bytes === null || typeof args !== 'object' || args === null || Array.isArray(args)) {
      throw 'invalid args: bytes go beside an object of arguments';
    }
    const all = { ...args };
    for (const name of Object.keys(bytes)) {
      if (!(bytes[name] instanceof Uint8Array)) throw 'invalid args: only objects, arrays, strings, numbers, booleans and null can be sent';
      all[name] = bytes[name];
    }
    return all;
  }

  document.addEventListener('lumifa-bridge:call', async (event) => {
    const detail = event.detail;
    const text = typeof detail === 'string' ? detail : detail !== null && typeof detail === 'object' ? detail.text : undefined;
    if (typeof text !== 'string') return;
    let id = null;
    let reply;
    try {
      const call = JSON.parse(text);
      id = call.id;
      const args = typeof detail === 'string' ? call.args : withBytes(call.args, detail.bytes);
      reply = await channel.postMessage({ token, cmd: call.cmd, args });
    } catch (error) {
      reply = { ok: false, error: String(error) };
    }
    document.dispatchEvent(new CustomEvent('lumifa-bridge:reply', { detail: JSON.stringify({ id, reply }) }));
  });
})
