'use strict';
const { test, beforeEach, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const { startServer, register, startGame, advance } = require('./helpers');

let server;
beforeEach(async () => { server = await startServer(); });
afterEach(async () => { await server.stop(); });

// Plays one solved game of `level` lasting about `ms` on the server clock; answers the end reply.
async function play(player, level, ms) {
  const id = await startGame(server, player.id, level);
  await advance(server, ms);
  const end = await server.get('/users/endGame', { gameID: id, status: '1' });
  return { id, ...end.json };
}

test('players of a level are ranked by time, each by their best game', async () => {
  const [a, b, c] = [await register(server, 'Alpha'), await register(server, 'Bravo'), await register(server, 'Charlie')];

  const a1 = await play(a, 3, 30000);
  assert.deepEqual([a1.rank, a1.totalPlayers], [1, 1]);
  const b1 = await play(b, 3, 20000);
  assert.deepEqual([b1.rank, b1.totalPlayers], [1, 2]);
  const c1 = await play(c, 3, 40000);
  assert.deepEqual([c1.rank, c1.totalPlayers], [3, 3]);
  // A slower second game of Bravo ranks against the others' best, and Bravo still counts once.
  const b2 = await play(b, 3, 35000);
  assert.deepEqual([b2.rank, b2.totalPlayers], [2, 3]);
  // Another level is a ranking of its own.
  const c2 = await play(c, 4, 50000);
  assert.deepEqual([c2.rank, c2.totalPlayers], [1, 1]);

  const ranking = await server.get('/users/getGameRankUsers', { gameID: c1.id });
  assert.deepEqual(ranking.json.map((e) => [e.userID.username, e.rank, e.totalPlayers]),
    [['Bravo', 1, 3], ['Alpha', 2, 3], ['Charlie', 3, 3]]);
  assert.ok(ranking.json[0].totalTime < ranking.json[1].totalTime);
  assert.ok(ranking.json[1].totalTime < ranking.json[2].totalTime);
  assert.equal(ranking.json[0].userID.deviceID, undefined);

  // The ranking of Bravo's slower game shows that game, not Bravo's best.
  const slower = await server.get('/users/getGameRankUsers', { gameID: b2.id });
  const own = slower.json.find((e) => e.userID.username === 'Bravo');
  assert.equal(own.totalTime, b2.totalTime);
  assert.equal(own.rank, 2);
});

test('ranked score follows the best ranks, and the leaderboard orders by it', async () => {
  const [a, b] = [await register(server, 'Scorer1'), await register(server, 'Scorer2')];
  await play(a, 3, 10000);
  await play(b, 3, 20000);
  await play(b, 5, 20000);

  const board = await server.get('/users/getRankedList', { userID: a.id });
  const scores = Object.fromEntries(board.json.users.map((u) => [u.username, u.rankedScore]));
  // Level 3: first of two takes 300, second 150; level 5 alone: 500.
  assert.deepEqual(scores, { Scorer2: '650', Scorer1: '300' });
  assert.deepEqual(board.json.users.map((u) => u.username), ['Scorer2', 'Scorer1']);
  assert.equal(board.json.userRank, 2);
  assert.equal(board.json.userData.rankedScore, '300');

  // Replaying a level with a worse time gives nothing more.
  await play(a, 3, 90000);
  const again = await server.get('/users/getRankedList', { userID: a.id });
  assert.equal(again.json.userData.rankedScore, '300');
});

test('a ranked score with a fraction is sent as decimal text', async () => {
  const players = [];
  for (const n of ['Frac1', 'Frac2', 'Frac3']) players.push(await register(server, n));
  for (const [i, p] of players.entries()) await play(p, 1, 1000 * (i + 1));
  const board = await server.get('/users/getRankedList', { userID: players[0].id });
  // 100 points shared by rank: 3/3, 2/3 and 1/3 of them.
  assert.deepEqual(board.json.users.map((u) => u.rankedScore), ['100', '66.67', '33.33']);
});

test('the feed holds the last three solved games, newest first', async () => {
  assert.equal((await server.get('/users/getGlobalLastThreeGames')).text, '[]');
  const p = await register(server, 'Feeder');
  const played = [];
  for (const level of [3, 4, 5, 6]) played.push(await play(p, level, 1000));
  const lost = await startGame(server, p.id, 9);
  await server.get('/users/endGame', { gameID: lost, status: '0' });

  const r = await server.get('/users/getGlobalLastThreeGames');
  assert.equal(r.status, 200);
  assert.deepEqual(r.json.map((e) => e.level), [6, 5, 4]);
  const e = r.json[0];
  assert.deepEqual(Object.keys(e).sort(), ['end_date', 'level', 'rank', 'totalPlayers', 'userID']);
  assert.equal(e.userID.username, 'Feeder');
  assert.equal(typeof e.userID._id, 'string');
  assert.match(e.end_date, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  assert.deepEqual([e.rank, e.totalPlayers], [1, 1]);
});

test('a long per-game ranking is cut to a window that holds the player', async () => {
  const players = [];
  for (let i = 0; i < 60; i++) players.push(await register(server, `Many${i}`));
  let last;
  for (const [i, p] of players.entries()) last = await play(p, 8, 1000 + i * 1000);
  // The last player is the slowest: rank 60 of 60.
  assert.deepEqual([last.rank, last.totalPlayers], [60, 60]);
  const r = await server.get('/users/getGameRankUsers', { gameID: last.id });
  assert.equal(r.json.length, 50);
  assert.deepEqual([r.json[0].rank, r.json.at(-1).rank], [11, 60]);
  assert.equal(r.json.at(-1).userID.username, 'Many59');
  assert.ok(r.json.every((e) => e.totalPlayers === 60));
});
