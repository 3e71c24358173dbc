'use strict';
// HTTP routes, the Socket.IO live feed and, in test mode, the control endpoints under /__test/.

const http = require('node:http');
const https = require('node:https');
const { Server } = require('socket.io');
const { Game } = require('./game');
const { Faults } = require('./faults');

const HOST = '127.0.0.1';
const MAX_QUERY = 4096;
const MAX_EMIT_ARGS = 64 * 1024;

const ROUTES = {
  '/users/register': (game, q) => game.register(q),
  '/users/startGame': (game, q) => game.startGame(q),
  '/users/endGame': (game, q) => game.endGame(q),
  '/users/getRankedList': (game, q) => game.rankedList(q),
  '/users/getLatestGames': (game, q) => game.latestGames(q),
  '/users/getGameRankUsers': (game, q) => game.gameRankUsers(q),
  '/users/getGlobalLastThreeGames': (game) => game.globalLastThreeGames(),
};
const REMOTE_CONFIG_PATH = '/remote-config';
const SERVED_PATHS = [...Object.keys(ROUTES), REMOTE_CONFIG_PATH];

// A string body goes out as it stands, anything else as JSON.
function send(res, status, body, type = 'application/json') {
  if (res.destroyed || res.headersSent) return;
  const text = typeof body === 'string' ? body : JSON.stringify(body);
  res.writeHead(status, {
    'Content-Type': `${type}; charset=utf-8`,
    'Content-Length': Buffer.byteLength(text),
    'Cache-Control': 'no-store',
  });
  res.end(text);
}

// Only the game and tools on this machine talk to the server: a Host other than the loopback
// address (DNS rebinding) or a request sent by a web page of another site is refused.
function fromLocalClient(headers, port, scheme) {
  const host = /^(127\.0\.0\.1|localhost)(:[0-9]{1,5})?$/.exec(headers.host || '');
  if (!host || (host[2] !== undefined && host[2] !== `:${port}`)) return false;
  const site = headers['sec-fetch-site'];
  if (site !== undefined && site !== 'none' && site !== 'same-origin') return false;
  const origin = headers.origin;
  return origin === undefined || origin === `${scheme}://${HOST}:${port}` || origin === `${scheme}://localhost:${port}`;
}

function printable(text) {
  return text.slice(0, 100).replace(/[^\x20-\x7e]/g, '?');
}

// With `tls` ({ cert, key }) the server speaks HTTPS and WSS only; a client that does not complete the
// handshake (plain text, or a certificate it refused) is logged and served nothing.
function createApp({ store, remoteConfig, tls = null, testFaults = false, log = () => {}, pingInterval = 25000, pingTimeout = 20000 }) {
  let clockOffsetMs = 0;
  const stats = { hello: 0, requests: {}, tlsFailures: 0 };
  const faults = new Faults(SERVED_PATHS);
  let io = null;

  const game = new Game(store, {
    now: () => Date.now() + clockOffsetMs,
    onGameEnd: (entry) => {
      io.emit('gameEnd', entry);
    },
  });

  function serve(path, query, res) {
    if (path === REMOTE_CONFIG_PATH) return send(res, 200, remoteConfig);
    let reply;
    try {
      reply = ROUTES[path](game, query);
    } catch (err) {
      log(`error in ${path}: ${err.stack || err}`);
      return send(res, 500, { message: 'server error' });
    }
    send(res, reply.status, reply.body);
  }

  function handleFaulted(path, query, req, res) {
    const fault = testFaults ? faults.take(path) : null;
    if (!fault) return serve(path, query, res);
    log(`fault ${fault.kind} on ${path}`);
    switch (fault.kind) {
      case 'status':
        return send(res, fault.code, { message: `injected status ${fault.code}` });
      case 'notjson':
        return send(res, 200, '<html><body>502 Bad Gateway</body></html>', 'text/html');
      case 'body':
        return send(res, fault.code, fault.body);
      case 'drop':
        return req.socket.destroy();
      case 'slow': {
        const timer = setTimeout(() => serve(path, query, res), fault.delayMs);
        res.on('close', () => clearTimeout(timer));
        return undefined;
      }
      default:
        return send(res, 500, { message: 'unknown fault' });
    }
  }

  function testControl(path, q, res) {
    switch (path) {
      case '/__test/fault': {
        const armed = faults.arm(q);
        return armed.error ? send(res, 400, { message: armed.error }) : send(res, 200, { armed: armed.fault });
      }
      case '/__test/reset':
        faults.clear();
        return send(res, 200, { faults: 0 });
      case '/__test/sockets': {
        const mode = q.get('mode') ?? 'transport';
        if (mode !== 'transport' && mode !== 'server') return send(res, 400, { message: 'mode must be transport or server' });
        const sockets = [...io.of('/').sockets.values()];
        for (const s of sockets) {
          // "transport" looks like a lost connection, after which clients reconnect by themselves;
          // "server" is a deliberate disconnect, after which they do not.
          if (mode === 'transport') s.conn.close();
          else s.disconnect(true);
        }
        return send(res, 200, { disconnected: sockets.length });
      }
      case '/__test/emit': {
        const event = q.get('event');
        const argsText = q.get('args') ?? '[]';
        if (!event || event.length > 64) return send(res, 400, { message: 'event must be given' });
        if (argsText.length > MAX_EMIT_ARGS) return send(res, 400, { message: 'args too long' });
        let args;
        try {
          args = JSON.parse(argsText);
        } catch {
          return send(res, 400, { message: 'args must be a JSON array' });
        }
        if (!Array.isArray(args)) return send(res, 400, { message: 'args must be a JSON array' });
        io.emit(event, ...args);
        return send(res, 200, { sockets: io.of('/').sockets.size });
      }
      case '/__test/stats':
        return send(res, 200, { sockets: io.of('/').sockets.size, hello: stats.hello, requests: stats.requests, tlsFailures: stats.tlsFailures });
      case '/__test/clock': {
        const advance = q.get('advanceMs');
        if (advance !== null) {
          if (!/^[0-9]{1,10}$/.test(advance)) return send(res, 400, { message: 'advanceMs must be a whole number' });
          clockOffsetMs += Number(advance);
        }
        return send(res, 200, { offsetMs: clockOffsetMs });
      }
      default:
        return send(res, 404, { message: 'notFound' });
    }
  }

  const scheme = tls ? 'https' : 'http';
  const handler = (req, res) => {
    const started = Date.now();
    res.on('finish', () => log(`${printable(req.method)} ${printable(req.url.split('?')[0])} ${res.statusCode} ${Date.now() - started}ms`));
    if (!fromLocalClient(req.headers, httpServer.address().port, scheme)) return send(res, 403, { message: 'forbidden' });

    // The path is compared as it stands, never resolved against a host or the file system.
    const url = req.url || '/';
    const mark = url.indexOf('?');
    const path = mark < 0 ? url : url.slice(0, mark);
    const queryText = mark < 0 ? '' : url.slice(mark + 1);

    if (req.method !== 'GET') return send(res, 405, { message: 'methodNotAllowed' });
    if (queryText.length > MAX_QUERY && !path.startsWith('/__test/')) return send(res, 414, { message: 'queryTooLong' });
    const query = new URLSearchParams(queryText);

    if (testFaults && path.startsWith('/__test/')) return testControl(path, query, res);
    if (!SERVED_PATHS.includes(path)) return send(res, 404, { message: 'notFound' });
    stats.requests[path] = (stats.requests[path] || 0) + 1;
    return handleFaulted(path, query, req, res);
  };
  const httpServer = tls ? https.createServer({ cert: tls.cert, key: tls.key }, handler) : http.createServer(handler);
  if (tls) {
    httpServer.on('tlsClientError', (err) => {
      stats.tlsFailures += 1;
      log(`TLS handshake failed: ${err.code || err.message}`);
    });
  }
  httpServer.maxHeadersCount = 50;
  httpServer.requestTimeout = 30000;

  io = new Server(httpServer, {
    serveClient: false,
    maxHttpBufferSize: 16 * 1024,
    pingInterval,
    pingTimeout,
    allowRequest: (req, callback) => callback(null, fromLocalClient(req.headers, httpServer.address().port, scheme)),
  });
  io.on('connection', (socket) => {
    log(`socket connected ${socket.id}`);
    socket.on('hello', () => {
      stats.hello += 1;
      log(`hello from ${socket.id}`);
    });
    socket.on('disconnect', (reason) => log(`socket disconnected ${socket.id}: ${reason}`));
  });

  function listen(port) {
    return new Promise((resolve, reject) => {
      httpServer.once('error', reject);
      httpServer.listen(port, HOST, () => {
        httpServer.off('error', reject);
        resolve(httpServer.address().port);
      });
    });
  }

  return { listen, httpServer, io };
}

module.exports = { createApp, HOST };
