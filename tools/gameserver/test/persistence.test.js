'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startServer, runToExit, tempDir, register, startGame, advance } = require('./helpers');

test('players and games survive a restart', async () => {
  const dataDir = tempDir();
  let server = await startServer({ dataDir });
  const p = await register(server, 'Keeper');
  const solved = await startGame(server, p.id, 3);
  await advance(server, 5000);
  const end = (await server.get('/users/endGame', { gameID: solved, status: '1' })).json;
  const open = await startGame(server, p.id, 4);
  await server.stop();

  assert.deepEqual(fs.readdirSync(dataDir), ['db.json']);
  server = await startServer({ dataDir, port: server.port });
  try {
    assert.deepEqual((await server.get('/users/register', { username: 'keeper' })).json, { message: 'usernameExists' });
    const latest = (await server.get('/users/getLatestGames', { userID: p.id })).json;
    assert.deepEqual(latest.map((g) => [g._id, g.totalTime, g.rank]), [[solved, end.totalTime, end.rank]]);
    assert.deepEqual((await server.get('/users/endGame', { gameID: solved, status: '1' })).json, { error: 4 });
    // A game opened before the restart can still be closed after it.
    assert.equal((await server.get('/users/endGame', { gameID: open, status: '1' })).json.level, 4);
    const board = (await server.get('/users/getRankedList', { userID: p.id })).json;
    assert.equal(board.userData.rankedScore, '700');
  } finally {
    await server.stop();
  }
});

test('a damaged data file stops the server and stays as it was', async () => {
  const cases = [
    ['not json', '{"version": 1, "users": ['],
    ['wrong shape', '{"version": 1, "users": {}, "games": []}'],
    ['wrong version', '{"version": 7, "users": [], "games": []}'],
    ['bad record', '{"version": 1, "users": [{"username": "x"}], "games": []}'],
  ];
  for (const [what, text] of cases) {
    const dataDir = tempDir();
    const file = path.join(dataDir, 'db.json');
    fs.writeFileSync(file, text);
    const r = await runToExit(['--port', '0', '--data', dataDir]);
    assert.equal(r.code, 1, what);
    assert.match(r.stderr, /db\.json/, what);
    assert.equal(r.stdout, '', what);
    assert.equal(fs.readFileSync(file, 'utf8'), text, what);
  }
});

test('a missing data directory is created', async () => {
  const dataDir = path.join(tempDir(), 'nested', 'data');
  const server = await startServer({ dataDir });
  try {
    await register(server, 'Fresh1');
    assert.ok(fs.existsSync(path.join(dataDir, 'db.json')));
  } finally {
    await server.stop();
  }
});

test('temporary files that killed servers left are removed at start, others stay', async () => {
  const dataDir = tempDir();
  // Process ids far above any pid_max are of no running process.
  const stale = ['db.json.99999991.tmp', 'db.json.99999992.tmp', 'db.json.99999993.tmp'];
  const others = ['db.json.tmp', 'db.json.12x.tmp', 'notes.99999994.tmp', 'db.json.99999995.tmp.keep'];
  for (const name of [...stale, ...others]) fs.writeFileSync(path.join(dataDir, name), '{');
  const server = await startServer({ dataDir });
  try {
    await register(server, 'Tidy1');
  } finally {
    await server.stop();
  }
  assert.deepEqual(fs.readdirSync(dataDir).sort(), ['db.json', ...others].sort());
});
