'use strict';
// --tls-cert and --tls-key: HTTPS and WSS only, with the certificates the game's tests use.
const { test, before } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const https = require('node:https');
const net = require('node:net');
const path = require('node:path');
const { io: connect } = require('socket.io-client');
const { startServer, runToExit, tempDir } = require('./helpers');

const MAKE_CERTS = path.join(__dirname, '..', '..', '..', 'tests', 'support', 'make_test_certs.sh');
let certs;
let ca;

before(() => {
  certs = tempDir('gameserver-certs-');
  execFileSync('bash', [MAKE_CERTS, certs], { stdio: 'pipe' });
  ca = fs.readFileSync(path.join(certs, 'ca.pem'));
});

const tlsArgs = (name = 'good') => ['--tls-cert', path.join(certs, `${name}.pem`), '--tls-key', path.join(certs, `${name}.key`)];

function httpsGet(port, target) {
  return new Promise((resolve, reject) => {
    https.get({ host: '127.0.0.1', port, path: target, ca, servername: 'localhost' }, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, body }));
    }).on('error', reject);
  });
}

test('with a certificate the server answers HTTPS and WSS', async () => {
  const server = await startServer({ extraArgs: tlsArgs() });
  try {
    const r = await httpsGet(server.port, '/remote-config');
    assert.equal(r.status, 200);
    assert.deepEqual(JSON.parse(r.body), { adsMultiplier: 2.4, crushBranchMultiplier: 1.3 });

    const socket = connect(`https://127.0.0.1:${server.port}`, { transports: ['websocket'], ca, reconnection: false });
    try {
      await new Promise((resolve, reject) => {
        socket.once('connect', resolve);
        socket.once('connect_error', reject);
      });
      socket.emit('hello');
      let stats;
      for (let i = 0; i < 100; i++) {
        stats = JSON.parse((await httpsGet(server.port, '/__test/stats')).body);
        if (stats.hello === 1) break;
        await new Promise((r) => setTimeout(r, 20));
      }
      assert.equal(stats.hello, 1);
      assert.equal(stats.tlsFailures, 0);
    } finally {
      socket.close();
    }
  } finally {
    await server.stop();
  }
});

test('plain text on the TLS port is served nothing and counted', async () => {
  const server = await startServer({ extraArgs: tlsArgs() });
  try {
    const reply = await new Promise((resolve) => {
      const s = net.connect(server.port, '127.0.0.1', () => s.write(`GET /remote-config HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\n\r\n`));
      let got = '';
      s.on('data', (d) => { got += d; });
      s.on('close', () => resolve(got));
      s.on('error', () => resolve(got));
    });
    assert.doesNotMatch(reply, /adsMultiplier/);
    const stats = JSON.parse((await httpsGet(server.port, '/__test/stats')).body);
    assert.equal(stats.tlsFailures, 1);
    assert.deepEqual(stats.requests, {});
  } finally {
    await server.stop();
  }
});

test('bad TLS flags and files are refused with a message', async () => {
  const dir = tempDir();
  const cases = [
    [['--tls-cert', path.join(certs, 'good.pem')], 2, /go together/],
    [['--tls-key', path.join(certs, 'good.key')], 2, /go together/],
    [['--tls-cert', path.join(dir, 'missing.pem'), '--tls-key', path.join(certs, 'good.key')], 1, /cannot read TLS certificate/],
    [['--tls-cert', path.join(certs, 'good.pem'), '--tls-key', path.join(certs, 'expired.key')], 1, /cannot use TLS certificate .*key values mismatch/],
  ];
  for (const [args, code, message] of cases) {
    const r = await runToExit(['--data', dir, '--port', '0', ...args]);
    assert.equal(r.code, code, args.join(' '));
    assert.match(r.stderr, message, args.join(' '));
  }
});
