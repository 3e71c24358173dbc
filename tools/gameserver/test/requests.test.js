'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startServer, register, startGame, advance } = require('./helpers');

let server;
before(async () => { server = await startServer(); });
after(async () => { await server.stop(); });

test('registration answers the new player and keeps the name exactly as sent', async () => {
  const name = 'Ann & Co = #1 +x';
  const r = await server.get('/users/register', { deviceID: 'abc-123', device_Lang: 'Turkish', userPlatform: 'Linux', username: name });
  assert.equal(r.status, 200);
  assert.match(r.json._id, /^[0-9a-f]{24}$/);
  assert.equal(r.json.username, name);
  assert.equal(r.json.deviceID, 'abc-123');
  assert.equal(r.json.deviceLang, 'Turkish');
  assert.equal(r.json.userPlatform, 'Linux');
  assert.equal(r.json.country, 'TR');
  assert.equal(r.json.rankedScore, '0');
  assert.equal(r.json.__v, 0);
  assert.ok(!Number.isNaN(Date.parse(r.json.created_date)));
});

test('a taken name answers usernameExists, whatever its case', async () => {
  await register(server, 'Taken1');
  for (const username of ['Taken1', 'taken1', 'TAKEN1']) {
    const r = await server.get('/users/register', { deviceID: 'other', username });
    assert.equal(r.status, 200);
    assert.deepEqual(r.json, { message: 'usernameExists' });
  }
});

test('a player of an unknown language gets no country', async () => {
  const r = await server.get('/users/register', { deviceID: 'x', device_Lang: 'Klingon', userPlatform: 'Linux', username: 'NoFlag1' });
  assert.equal(r.json.country, undefined);
});

test('bad or missing input answers its error code', async () => {
  const player = await register(server, 'Errors1');
  const game = await startGame(server, player.id, 3);
  const cases = [
    ['/users/register', {}, 2],
    ['/users/register', { username: '' }, 2],
    ['/users/register', { username: '   ' }, 2],
    ['/users/register', { username: 'x'.repeat(33) }, 2],
    ['/users/register', { username: 'tab\there' }, 2],
    ['/users/register', { username: 'ok name', deviceID: 'd'.repeat(129) }, 2],
    ['/users/startGame', { level: '3' }, 2],
    ['/users/startGame', { userID: '', level: '3' }, 2],
    ['/users/startGame', { userID: player.id }, 2],
    ['/users/startGame', { userID: player.id, level: 'three' }, 2],
    ['/users/startGame', { userID: player.id, level: '-1' }, 2],
    ['/users/startGame', { userID: player.id, level: '1e3' }, 2],
    ['/users/startGame', { userID: player.id, level: '9999999' }, 2],
    ['/users/startGame', { userID: 'ffffffffffffffffffffffff', level: '3' }, 1],
    ['/users/startGame', { userID: 'x'.repeat(200), level: '3' }, 1],
    ['/users/endGame', { status: '1' }, 2],
    ['/users/endGame', { gameID: game }, 2],
    ['/users/endGame', { gameID: game, status: '2' }, 2],
    ['/users/endGame', { gameID: 'ffffffffffffffffffffffff', status: '1' }, 3],
    ['/users/getRankedList', {}, 2],
    ['/users/getRankedList', { userID: 'nobody' }, 1],
  ];
  for (const [path, query, code] of cases) {
    const r = await server.get(path, query);
    assert.equal(r.status, 200, `${path} ${JSON.stringify(query)}`);
    assert.deepEqual(r.json, { error: code }, `${path} ${JSON.stringify(query)}`);
  }
});

test('start and end of a solved game measure the time in milliseconds', async () => {
  const player = await register(server, 'Timer1');
  const start = await server.get('/users/startGame', { userID: player.id, level: '7' });
  assert.equal(start.status, 200);
  assert.match(start.json._id, /^[0-9a-f]{24}$/);
  assert.equal(start.json.level, 7);
  assert.equal(start.json.userID, player.id);

  await advance(server, 45123);
  const end = await server.get('/users/endGame', { gameID: start.json._id, status: '1' });
  assert.equal(end.status, 200);
  assert.deepEqual(Object.keys(end.json).sort(), ['level', 'rank', 'totalPlayers', 'totalTime']);
  assert.ok(Number.isInteger(end.json.totalTime));
  assert.ok(end.json.totalTime >= 45123 && end.json.totalTime < 45123 + 5000, String(end.json.totalTime));
  assert.equal(end.json.level, 7);
});

test('a game ends once; status 0 closes it as failed', async () => {
  const player = await register(server, 'Twice1');
  const solved = await startGame(server, player.id, 3);
  assert.equal((await server.get('/users/endGame', { gameID: solved, status: '1' })).json.rank !== undefined, true);
  assert.deepEqual((await server.get('/users/endGame', { gameID: solved, status: '1' })).json, { error: 4 });
  assert.deepEqual((await server.get('/users/endGame', { gameID: solved, status: '0' })).json, { error: 4 });

  const lost = await startGame(server, player.id, 3);
  assert.deepEqual((await server.get('/users/endGame', { gameID: lost, status: '0' })).json, { error: 5 });
  assert.deepEqual((await server.get('/users/endGame', { gameID: lost, status: '1' })).json, { error: 4 });
});

test('latest games: exactly [] when there are none, newest first, solved games only', async () => {
  const player = await register(server, 'Latest1');
  const empty = await server.get('/users/getLatestGames', { userID: player.id });
  assert.equal(empty.status, 200);
  assert.equal(empty.text, '[]');

  const ids = [];
  for (const level of [3, 4, 5]) {
    const id = await startGame(server, player.id, level);
    await advance(server, 1000);
    await server.get('/users/endGame', { gameID: id, status: '1' });
    ids.push(id);
  }
  const lost = await startGame(server, player.id, 6);
  await server.get('/users/endGame', { gameID: lost, status: '0' });
  await startGame(server, player.id, 7); // still open

  const r = await server.get('/users/getLatestGames', { userID: player.id });
  assert.deepEqual(r.json.map((g) => g._id), ids.reverse());
  const g = r.json[0];
  assert.deepEqual(Object.keys(g).sort(), ['__v', '_id', 'end_date', 'level', 'rank', 'start_date', 'totalPlayers', 'totalTime', 'userID']);
  assert.equal(g.userID, player.id);
  assert.equal(g.level, 5);
  assert.ok(Date.parse(g.end_date) >= Date.parse(g.start_date));

  assert.equal((await server.get('/users/getLatestGames', { userID: 'nobody' })).text, '[]');
  const missing = await server.get('/users/getLatestGames');
  assert.equal(missing.status, 400);
});

test('per-game ranking: exactly [] for unknown and unsolved games', async () => {
  const player = await register(server, 'PerGame1');
  const open = await startGame(server, player.id, 3);
  for (const gameID of [open, 'ffffffffffffffffffffffff']) {
    const r = await server.get('/users/getGameRankUsers', { gameID });
    assert.equal(r.status, 200);
    assert.equal(r.text, '[]');
  }
  assert.equal((await server.get('/users/getGameRankUsers')).status, 400);
});

test('the leaderboard holds the player, the own rank and the own record', async () => {
  const player = await register(server, 'Board1');
  const r = await server.get('/users/getRankedList', { userID: player.id });
  assert.equal(r.status, 200);
  assert.ok(Array.isArray(r.json.users));
  assert.ok(Number.isInteger(r.json.userRank) && r.json.userRank >= 1);
  assert.equal(r.json.userData._id, player.id);
  assert.equal(r.json.userData.username, 'Board1');
  assert.equal(r.json.userData.deviceID, 'dev-Board1');
  assert.equal(typeof r.json.userData.rankedScore, 'string');
  // Other players' device ids stay on the server.
  for (const u of r.json.users) {
    if (u._id !== player.id) assert.equal(u.deviceID, undefined);
  }
});

test('unknown paths, other methods and test endpoints without the test flag', async () => {
  assert.equal((await server.get('/users/updateOneSignalToken')).status, 404);
  assert.equal((await server.get('/users/register/../../etc/passwd')).status, 404);
  assert.equal((await server.get('/')).status, 404);
  const post = await fetch(`${server.base}/users/register?username=Poster`, { method: 'POST' });
  assert.equal(post.status, 405);
  const long = await server.get('/users/register', { username: 'LongQuery', deviceID: 'd', junk: 'x'.repeat(5000) });
  assert.equal(long.status, 414);

  const plain = await startServer({ testFaults: false });
  try {
    assert.equal((await plain.get('/__test/fault', { kind: 'status' })).status, 404);
    assert.equal((await plain.get('/__test/stats')).status, 404);
  } finally {
    await plain.stop();
  }
});

test('requests from another host name or from a web page of another site are refused', async () => {
  const http = require('node:http');
  const status = (headers) => new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port: server.port, path: '/users/getGlobalLastThreeGames', headers }, (res) => {
      res.resume();
      resolve(res.statusCode);
    }).on('error', reject);
  });
  const local = `127.0.0.1:${server.port}`;
  const cases = [
    [{}, 200],
    [{ Host: `localhost:${server.port}` }, 200],
    [{ Host: '127.0.0.1' }, 200],
    [{ Host: '127.0.0.1:1' }, 403],
    [{ Host: '127.0.0.1.rebound.example' }, 403],
    [{ Host: 'rebound.example' }, 403],
    [{ Host: `rebound.example:${server.port}` }, 403],
    [{ Host: local, 'Sec-Fetch-Site': 'cross-site' }, 403],
    [{ Host: local, 'Sec-Fetch-Site': 'none' }, 200],
    [{ Host: local, Origin: 'http://evil.example' }, 403],
    [{ Host: local, Origin: `http://${local}` }, 200],
  ];
  for (const [headers, expected] of cases) assert.equal(await status(headers), expected, JSON.stringify(headers));

  await assert.rejects(server.socket({ extraHeaders: { Origin: 'http://evil.example' }, reconnection: false }));
  const fine = await server.socket({ extraHeaders: { Origin: `http://${local}` } });
  fine.close();
});
