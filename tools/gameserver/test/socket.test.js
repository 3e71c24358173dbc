'use strict';
const { test, beforeEach, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const { startServer, register, startGame, advance, once } = require('./helpers');

let server;
beforeEach(async () => { server = await startServer(); });
afterEach(async () => { await server.stop(); });

async function waitFor(check, what, timeoutMs = 5000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    if (await check()) return;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

test('every socket hears "gameEnd" with the feed entry of a solved game', async () => {
  const [s1, s2] = [await server.socket(), await server.socket()];
  const p = await register(server, 'Broadcaster');
  const got1 = once(s1, 'gameEnd');
  const got2 = once(s2, 'gameEnd');
  const id = await startGame(server, p.id, 12);
  await advance(server, 2000);
  const end = await server.get('/users/endGame', { gameID: id, status: '1' });

  for (const args of [await got1, await got2]) {
    assert.equal(args.length, 1);
    const entry = args[0];
    assert.equal(entry.userID.username, 'Broadcaster');
    assert.equal(entry.userID._id, p.id);
    assert.equal(entry.level, 12);
    assert.equal(entry.rank, end.json.rank);
    assert.equal(entry.totalPlayers, end.json.totalPlayers);
    assert.ok(!Number.isNaN(Date.parse(entry.end_date)));
  }
  // The same entry heads the fetched feed.
  const feed = await server.get('/users/getGlobalLastThreeGames');
  assert.deepEqual(feed.json[0], (await got1)[0]);
});

test('lost games and errors are not announced', async () => {
  const s = await server.socket();
  let heard = 0;
  s.on('gameEnd', () => { heard += 1; });
  const p = await register(server, 'Quiet1');
  const lost = await startGame(server, p.id, 3);
  await server.get('/users/endGame', { gameID: lost, status: '0' });
  await server.get('/users/endGame', { gameID: lost, status: '1' });
  // A solved game afterwards is announced; nothing came before it.
  const got = once(s, 'gameEnd');
  const won = await startGame(server, p.id, 4);
  await server.get('/users/endGame', { gameID: won, status: '1' });
  assert.equal((await got)[0].level, 4);
  assert.equal(heard, 1);
});

test('"hello" is accepted and counted', async () => {
  const s = await server.socket();
  s.emit('hello');
  s.emit('hello');
  await waitFor(async () => (await server.get('/__test/stats')).json.hello === 2, 'two hellos');
  assert.equal((await server.get('/__test/stats')).json.sockets, 1);
});

test('a transport drop lets clients reconnect, a server disconnect does not', async () => {
  const s = await server.socket();
  const dropped = once(s, 'disconnect');
  const back = once(s, 'connect');
  assert.deepEqual((await server.get('/__test/sockets', { mode: 'transport' })).json, { disconnected: 1 });
  assert.equal((await dropped)[0], 'transport close');
  await back;

  const kicked = once(s, 'disconnect');
  await server.get('/__test/sockets', { mode: 'server' });
  assert.equal((await kicked)[0], 'io server disconnect');
  assert.equal(s.connected, false);
  assert.equal((await server.get('/__test/sockets', { mode: 'sideways' })).status, 400);
});

test('tests can emit any event with any arguments', async () => {
  const s = await server.socket();
  const got = once(s, 'gameEnd');
  const r = await server.get('/__test/emit', { event: 'gameEnd', args: JSON.stringify([{ rank: 1 }, 'extra']) });
  assert.deepEqual(r.json, { sockets: 1 });
  assert.deepEqual(await got, [{ rank: 1 }, 'extra']);
  const conn = once(s, 'connection');
  await server.get('/__test/emit', { event: 'connection' });
  assert.deepEqual(await conn, []);
  assert.equal((await server.get('/__test/emit', { event: 'gameEnd', args: '{"not":"array"}' })).status, 400);
  assert.equal((await server.get('/__test/emit', { event: 'gameEnd', args: 'nope' })).status, 400);
});

test('the heartbeat can be shortened, and a socket that stops answering is dropped', async () => {
  const quick = await startServer({ extraArgs: ['--ping-interval', '100', '--ping-timeout', '100'] });
  try {
    const s = await quick.socket({ reconnection: false });
    // An answering client stays through several heartbeats.
    await new Promise((r) => setTimeout(r, 400));
    assert.equal(s.connected, true);
    assert.equal((await quick.get('/__test/stats')).json.sockets, 1);
    // Silence the client's pongs: the server drops it within interval + timeout.
    s.io.engine._sendPacket = () => {};
    await waitFor(async () => (await quick.get('/__test/stats')).json.sockets === 0, 'the silent socket to be dropped');
  } finally {
    await quick.stop();
  }
});
