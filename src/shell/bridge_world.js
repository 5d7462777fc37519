// The bridge's other half, in a script world of its own that page scripts cannot enter: only
// here is the host's message handler defined, so no frame and no page script can post to it
// (the engine would copy whatever they post, however large, before the host could refuse it).
// The page's bridge hands each call over as JSON text in a DOM event, with the base64 text of its
// bytes arguments beside it when it has any; the answer comes back the same way, under the call's
// id. The host adds the token, known to this world only, and the channel's depth bound.
((token, maxDepth) => {
  'use strict';

  const channel = window.webkit.messageHandlers.lumifa;

  // The page's bridge writes the id first ({"id":1,…}), so a call whose text cannot be read
  // (not JSON, or nested past what the engine parses) can still be answered under its id.
  const LEADING_ID = /^\{"id":(-?\d+|"(?:[^"\\]|\\.)*")[,}]/;
  const idOf = (call, text) => {
    if (call !== null && typeof call === 'object' && 'id' in call) return call.id;
    const leading = LEADING_ID.exec(text);
    return leading ? JSON.parse(leading[1]) : undefined;
  };

  // Whether a value nests deeper than the channel takes (the engine would not deliver it at all).
  // Iterative, so no nesting can exhaust the stack.
  const tooDeep = (value) => {
    const work = [[value, 1]];
    while (work.length) {
      const [v, depth] = work.pop();
      if (v === null || typeof v !== 'object') continue;
      if (depth >= maxDepth) return true;
      for (const key of Object.keys(v)) work.push([v[key], depth + 1]);
    }
    return false;
  };

  const answer = (id, reply) =>
    document.dispatchEvent(new CustomEvent('lumifa-bridge:reply', { detail: JSON.stringify({ id, reply }) }));

  document.addEventListener('lumifa-bridge:call', async (event) => {
    const detail = event.detail;
    const withBytes = detail !== null && typeof detail === 'object';
    const text = typeof detail === 'string' ? detail : withBytes && typeof detail.text === 'string' ? detail.text : '';
    let call;
    let unreadable = null;
    try {
      call = JSON.parse(text);
    } catch (error) {
      unreadable = `invalid request: ${String(error)}`;
    }
    const id = idOf(call, text);
    // Without an id no answer can reach the caller: the host is told, for its log, and nothing runs.
    if (id === undefined) {
      channel.postMessage({ token }).catch(() => {});
      return;
    }
    if (unreadable === null && tooDeep(call.args)) unreadable = `invalid request: nested deeper than ${maxDepth} levels`;
    if (unreadable !== null) return answer(id, { ok: false, error: unreadable });
    let reply;
    try {
      const message = { token, cmd: call.cmd, args: call.args };
      // The host checks that these are base64 texts by name.
      if (withBytes) message.bytes = detail.bytes;
      reply = await channel.postMessage(message);
    } catch (error) {
      reply = { ok: false, error: String(error) };
    }
    answer(id, reply);
  });
})
