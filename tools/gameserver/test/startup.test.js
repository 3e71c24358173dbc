'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startServer, runToExit, tempDir } = require('./helpers');

test('remote settings come from the committed file by default', async () => {
  const server = await startServer();
  try {
    const r = await server.get('/remote-config');
    assert.equal(r.status, 200);
    assert.deepEqual(r.json, { adsMultiplier: 2.4, crushBranchMultiplier: 1.3 });
  } finally {
    await server.stop();
  }
});

test('remote settings come from the file given at start', async () => {
  const file = path.join(tempDir(), 'remote.json');
  fs.writeFileSync(file, JSON.stringify({ adsMultiplier: 10, crushBranchMultiplier: 0.5 }));
  const server = await startServer({ remoteConfig: file });
  try {
    assert.deepEqual((await server.get('/remote-config')).json, { adsMultiplier: 10, crushBranchMultiplier: 0.5 });
  } finally {
    await server.stop();
  }
});

test('bad flags and bad settings files are refused with a message', async () => {
  const dir = tempDir();
  const write = (name, text) => {
    const f = path.join(dir, name);
    fs.writeFileSync(f, text);
    return f;
  };
  const cases = [
    [['--port', 'abc'], 2, /--port/],
    [['--port', '70000'], 2, /--port/],
    [['--port'], 2, /needs a value/],
    [['--bogus'], 2, /unknown argument/],
    [['--ping-interval', '5'], 2, /--ping-interval/],
    [['--ping-timeout', 'soon'], 2, /--ping-timeout/],
    [['--remote-config', path.join(dir, 'missing.json')], 1, /cannot read remote settings/],
    [['--remote-config', write('bad.json', '{nope')], 1, /not valid JSON/],
    [['--remote-config', write('array.json', '[1]')], 1, /JSON object/],
    [['--remote-config', write('text.json', '{"adsMultiplier": "2.4"}')], 1, /adsMultiplier/],
  ];
  for (const [args, code, message] of cases) {
    const r = await runToExit(['--data', dir, '--port', '0', ...args]);
    assert.equal(r.code, code, args.join(' '));
    assert.match(r.stderr, message, args.join(' '));
  }
});

test('a port that is taken is refused with a message', async () => {
  const server = await startServer();
  try {
    const r = await runToExit(['--data', tempDir(), '--port', String(server.port)]);
    assert.equal(r.code, 1);
    assert.match(r.stderr, /cannot listen on 127\.0\.0\.1/);
  } finally {
    await server.stop();
  }
});

test('the port may come from the environment, and the flag wins over it', async () => {
  const fromEnv = await startServer({ port: null, env: { GAMESERVER_PORT: '0' } });
  try {
    assert.notEqual(fromEnv.port, 3000);
    assert.equal((await fromEnv.get('/remote-config')).status, 200);
  } finally {
    await fromEnv.stop();
  }
  const flagWins = await startServer({ port: 0, env: { GAMESERVER_PORT: 'eighty' } });
  await flagWins.stop();
  const badEnv = await runToExit(['--data', tempDir()], { env: { GAMESERVER_PORT: 'eighty' } });
  assert.equal(badEnv.code, 2);
  assert.match(badEnv.stderr, /GAMESERVER_PORT/);
});
