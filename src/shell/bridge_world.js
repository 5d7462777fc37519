// The bridge's other half, in a script world of its own that page scripts cannot enter: only
// here is the host's message handler defined, so no frame and no page script can post to it
// (the engine would copy whatever they post, however large, before the host could refuse it).
// The page's bridge hands each call over as JSON text in a DOM event, with the base64 text of its
// bytes arguments beside it when it has any; the answer comes back as JSON text. The host adds
// the token, known to this world only.
((token) => {
  'use strict';

  const channel = window.webkit.messageHandlers.lumifa;

  document.addEventListener('lumifa-bridge:call', async (event) => {
    const detail = event.detail;
    const text = typeof detail === 'string' ? detail : detail !== null && typeof detail === 'object' ? detail.text : undefined;
    if (typeof text !== 'string') return;
    let id = null;
    let reply;
    try {
      const call = JSON.parse(text);
      id = call.id;
      const message = { token, cmd: call.cmd, args: call.args };
      // The host checks that these are base64 texts by name.
      if (typeof detail === 'object') message.bytes = detail.bytes;
      reply = await channel.postMessage(message);
    } catch (error) {
      reply = { ok: false, error: String(error) };
    }
    document.dispatchEvent(new CustomEvent('lumifa-bridge:reply', { detail: JSON.stringify({ id, reply }) }));
  });
})
