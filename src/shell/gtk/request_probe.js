// Runs in the host's own script context on the deserialized message, which holds only data (no
// getters, no proxies). Looks at the token before anything else, then walks the message without
// copying it: every value must be JSON data, within the channel's bounds. Returns "" for a request
// the channel takes, else the text the page gets instead.
(function (message, token, maxChars, maxDepth, maxValues) {
  'use strict';
  const plain = (v) => Array.isArray(v) || Object.getPrototypeOf(v) === Object.prototype;
  if (typeof message !== 'object' || message === null || Array.isArray(message) || !plain(message) ||
      message.token !== token) return 'request refused';
  let chars = 0, values = 0;
  const stack = [message, 0];
  while (stack.length) {
    const depth = stack.pop(), value = stack.pop();
    if (++values > maxValues) return `invalid request: more than ${maxValues} values`;
    if (typeof value === 'string') chars += value.length;
    else if (typeof value === 'object' && value !== null) {
      if (!plain(value)) return 'invalid request: arguments must be JSON data (objects, arrays, strings, numbers, booleans, null)';
      if (depth >= maxDepth) return `invalid request: nested deeper than ${maxDepth} levels`;
      if (Array.isArray(value)) {
        if (value.length > maxValues) return `invalid request: more than ${maxValues} values`;
        for (let i = 0; i < value.length; i++) stack.push(value[i], depth + 1);
      } else {
        for (const key of Object.keys(value)) { chars += key.length; stack.push(value[key], depth + 1); }
      }
    } else if (typeof value !== 'number' && typeof value !== 'boolean' && value !== null && value !== undefined) {
      return 'invalid request: arguments must be JSON data (objects, arrays, strings, numbers, booleans, null)';
    }
    if (chars > maxChars) return `request too large: more than ${maxChars} characters`;
  }
  return '';
})
