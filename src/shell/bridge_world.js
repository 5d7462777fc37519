// The bridge's other half, in a script world of its own that page scripts cannot enter: only
// here is the host's message handler defined, so no frame and no page script can post to it
// (the engine would copy whatever they post, however large, before the host could refuse it).
// The page's bridge hands each call over as JSON text in a DOM event; the answer comes back the
// same way. The host adds the token, known to this world only.
((token) => {
  'use strict';

  const channel = window.webkit.messageHandlers.lumifa;

  document.addEventListener('lumifa-bridge:call', async (event) => {
    if (typeof event.detail !== 'string') return;
    let id = null;
    let reply;
    try {
      const call = JSON.parse(event.detail);
      id = call.id;
      reply = await channel.postMessage({ token, cmd: call.cmd, args: call.args });
    } catch (error) {
      reply = { ok: false, error: String(error) };
    }
    document.dispatchEvent(new CustomEvent('lumifa-bridge:reply', { detail: JSON.stringify({ id, reply }) }));
  });
})
