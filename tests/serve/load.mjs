// Load test of lumifa-serve: what a browser with many contexts does to it (many keep-alive
// connections, requests cancelled mid-body, pipelined requests, sockets left open and idle,
// requests that never finish), while and after which a fresh request must be answered within
// a second; and more idle or stalled connections than the server holds, past which a fresh
// request must still be answered before any of them would have timed out. Exits non-zero with
// the reason when it is not.
//
// Usage: node tests/serve/load.mjs   (uses the build's lumifa-serve, see tests/support/serve.mjs)
import { connect } from 'node:net';
import { startServer } from '../support/serve.mjs';

const FRESH_LIMIT_MS = 1000;
const IDLE_MS = 10_000; // the server's idle limit
const BIG = '/animations/xj-enterprise-map/index.html';
const SMALL = ['/index.html', '/lumifa.svg', '/animations/_theme/lf-theme.js', '/no/such/file'];

const server = await startServer();
const { hostname, port } = new URL(server.url);
const sockets = new Set();

function open() {
  return new Promise((ok, fail) => {
    const socket = connect({ host: hostname, port: Number(port) }, () => ok(socket));
    socket.once('error', fail);
    sockets.add(socket);
    socket.once('close', () => sockets.delete(socket));
  });
}

const request = (path, close = false) => `GET ${path} HTTP/1.1\r\nHost: ${hostname}:${port}\r\n${close ? 'Connection: close\r\n' : ''}\r\n`;

/** Reads `count` whole responses from a socket; resolves with their status codes. */
function readResponses(socket, count, timeout = 30_000) {
  return new Promise((ok, fail) => {
    let buffer = Buffer.alloc(0);
    const statuses = [];
    const timer = setTimeout(() => fail(new Error(`only ${statuses.length} of ${count} responses in ${timeout} ms`)), timeout);
    const take = () => {
      for (;;) {
        const end = buffer.indexOf('\r\n\r\n');
        if (end < 0) return;
        const head = buffer.subarray(0, end).toString('latin1');
        const length = Number(/content-length: *(\d+)/i.exec(head)?.[1] ?? 0);
        if (buffer.length < end + 4 + length) return;
        statuses.push(Number(head.split(' ')[1]));
        buffer = buffer.subarray(end + 4 + length);
        if (statuses.length === count) {
          clearTimeout(timer);
          socket.off('data', onData);
          return ok(statuses);
        }
      }
    };
    const onData = (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      take();
    };
    socket.on('data', onData);
    socket.once('close', () => statuses.length < count && fail(new Error(`closed after ${statuses.length} of ${count} responses`)));
  });
}

/** A fresh connection's request: fails when the answer takes longer than `limit` ms. */
async function fresh(what, limit = FRESH_LIMIT_MS) {
  const started = performance.now();
  const socket = await open();
  socket.write(request('/index.html', true));
  await readResponses(socket, 1, Math.max(limit, 10_000)).catch((error) => {
    throw new Error(`a fresh request ${what}: ${error.message}`);
  });
  socket.destroy();
  const ms = performance.now() - started;
  if (ms > limit) throw new Error(`a fresh request took ${ms.toFixed(0)} ms ${what}`);
  return ms;
}

const keepAliveClient = async (rounds) => {
  const socket = await open();
  for (let i = 0; i < rounds; i++) {
    socket.write(request(i % 3 === 0 ? BIG : SMALL[i % SMALL.length]));
    await readResponses(socket, 1);
  }
  return socket; // left open: an idle keep-alive connection, as a browser keeps it
};

const cancelMidBody = async () => {
  const socket = await open();
  socket.write(request(BIG));
  await new Promise((ok) => socket.once('data', ok));
  socket.destroy();
};

const neverReads = async () => {
  const socket = await open();
  socket.pause(); // the body fills the socket buffers and stays there
  for (let i = 0; i < 8; i++) socket.write(request(BIG));
};

const pipelined = async () => {
  const socket = await open();
  const paths = Array.from({ length: 12 }, (_, i) => (i % 4 === 0 ? BIG : SMALL[i % SMALL.length]));
  socket.write(paths.map((p) => request(p)).join(''));
  const statuses = await readResponses(socket, paths.length);
  if (statuses.some((s) => s !== 200)) throw new Error(`pipelined answers ${statuses}`);
  socket.destroy();
};

const idle = async () => open();
const halfRequest = async () => (await open()).write(`GET /index.html HTTP/1.1\r\nHost: ${hostname}\r\nX-Slow: `);

try {
  const timings = {};
  timings.idleServer = await fresh('on an idle server');

  // The traffic stays open while fresh requests come in.
  await Promise.all([
    ...Array.from({ length: 64 }, () => keepAliveClient(4)),
    ...Array.from({ length: 24 }, cancelMidBody),
    ...Array.from({ length: 16 }, neverReads),
    ...Array.from({ length: 16 }, pipelined),
    ...Array.from({ length: 64 }, idle),
    ...Array.from({ length: 16 }, halfRequest),
  ]);
  timings.underLoad = await fresh(`with ${sockets.size} connections open, idle or stalled`);

  // Requests this server does not take get an error answer and the connection ends.
  const refused = [
    ['a request line of 64 KB', `GET /${'x'.repeat(64 * 1024)} HTTP/1.1\r\nHost: x\r\n\r\n`, 414],
    ['20 KB of headers', `GET / HTTP/1.1\r\nHost: x\r\nX-Big: ${'y'.repeat(20 * 1024)}\r\n\r\n`, 431],
    ['a body', 'POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc', 413],
    ['another method', 'DELETE / HTTP/1.1\r\nHost: x\r\n\r\n', 405],
    ['no request at all', 'hello there\r\n\r\n', 400],
    ['another protocol', 'GET / HTTP/2.0\r\n\r\n', 400],
  ];
  for (const [what, text, status] of refused) {
    const socket = await open();
    const closed = new Promise((ok) => socket.once('close', ok));
    socket.write(text);
    const [answer] = await readResponses(socket, 1, 5000).catch(() => [0]);
    if (answer !== status) throw new Error(`${what}: answered ${answer}, not ${status}`);
    await closed;
  }
  // HEAD answers the headers of GET and no body; the connection stays usable.
  const headSocket = await open();
  headSocket.write(`HEAD /index.html HTTP/1.1\r\nHost: x\r\n\r\n`);
  const headAnswer = await new Promise((ok) => headSocket.once('data', (chunk) => ok(chunk.toString('latin1'))));
  if (!/^HTTP\/1\.1 200 OK\r\n/.test(headAnswer) || !headAnswer.endsWith('\r\n\r\n') || !/content-security-policy/i.test(headAnswer))
    throw new Error(`HEAD answered ${JSON.stringify(headAnswer.slice(0, 200))}`);
  headSocket.write(request('/lumifa.svg'));
  await readResponses(headSocket, 1, 5000);

  for (const socket of sockets) socket.destroy();
  timings.afterLoad = await fresh('after the clients went away');

  // More idle and stalled connections than the server holds (512). A server that only waits
  // for a slot answers once the first of them has been idle for 10 s; one that closes the
  // connection that has gone longest without progress answers at once.
  const heldSince = performance.now();
  await Promise.all([
    ...Array.from({ length: 400 }, idle),
    ...Array.from({ length: 100 }, halfRequest),
    ...Array.from({ length: 40 }, neverReads),
  ]);
  const slotFreedAt = heldSince + IDLE_MS;
  timings.pastTheLimit = await fresh(`with ${sockets.size} connections held`, slotFreedAt - performance.now());
  console.log(`fresh requests (ms): ${JSON.stringify(Object.fromEntries(Object.entries(timings).map(([k, v]) => [k, Math.round(v)])))}`);
} catch (error) {
  console.error(`lumifa-serve under load: ${error.message}`);
  process.exitCode = 1;
} finally {
  for (const socket of sockets) socket.destroy();
  await server.stop();
}
