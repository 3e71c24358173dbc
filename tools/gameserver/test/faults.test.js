'use strict';
const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const http = require('node:http');
const { startServer, register } = require('./helpers');

let server;
before(async () => { server = await startServer(); });
after(async () => { await server.stop(); });
afterEach(async () => { await server.get('/__test/reset'); });

const FEED = '/users/getGlobalLastThreeGames';

function arm(query) {
  return server.get('/__test/fault', query);
}

test('status faults take the next N replies, then the server answers again', async () => {
  assert.equal((await arm({ kind: 'status', count: '2' })).status, 200);
  for (let i = 0; i < 2; i++) {
    const r = await server.get(FEED);
    assert.equal(r.status, 500);
  }
  assert.equal((await server.get(FEED)).status, 200);

  await arm({ kind: 'status', code: '201' });
  assert.equal((await server.get('/remote-config')).status, 201);
  assert.equal((await server.get('/remote-config')).status, 200);
});

test('a fault for one path leaves the others alone', async () => {
  await arm({ kind: 'status', path: '/users/register' });
  assert.equal((await server.get(FEED)).status, 200);
  const r = await server.get('/users/register', { username: 'FaultedName' });
  assert.equal(r.status, 500);
  // The faulted request had no effect: the name is still free.
  await register(server, 'FaultedName');
});

test('a body that is not JSON, and a body of the test\'s choice', async () => {
  await arm({ kind: 'notjson' });
  const r = await server.get(FEED);
  assert.equal(r.status, 200);
  assert.throws(() => JSON.parse(r.text));

  const body = '[{"userID":{"username":"x"},"rank":1,"totalPlayers":2,"level":3,"end_date":"not a date"}]';
  await arm({ kind: 'body', body, code: '200', path: FEED });
  const custom = await server.get(FEED);
  assert.equal(custom.status, 200);
  assert.equal(custom.text, body);
});

test('a slow reply comes after its delay', async () => {
  await arm({ kind: 'slow', delayMs: '400' });
  const t0 = Date.now();
  const r = await server.get(FEED);
  assert.equal(r.status, 200);
  assert.ok(Date.now() - t0 >= 390, `answered after ${Date.now() - t0} ms`);
});

test('a dropped connection gets no reply at all', async () => {
  await arm({ kind: 'drop' });
  const outcome = await new Promise((resolve) => {
    const req = http.get(`${server.base}${FEED}`, (res) => resolve(`status ${res.statusCode}`));
    req.on('error', (err) => resolve(err.code));
  });
  assert.equal(outcome, 'ECONNRESET');
  assert.equal((await server.get(FEED)).status, 200);
});

test('faults queue in order and reset clears them', async () => {
  await arm({ kind: 'status', code: '503' });
  await arm({ kind: 'notjson' });
  assert.equal((await server.get(FEED)).status, 503);
  assert.equal((await server.get(FEED)).text.startsWith('<html>'), true);
  await arm({ kind: 'status', count: '100' });
  await server.get('/__test/reset');
  assert.equal((await server.get(FEED)).status, 200);
});

test('bad fault requests are refused', async () => {
  const bad = [
    { kind: 'explode' },
    {},
    { kind: 'status', count: '0' },
    { kind: 'status', count: 'many' },
    { kind: 'status', code: '99' },
    { kind: 'status', code: '700' },
    { kind: 'status', path: '/etc/passwd' },
    { kind: 'slow', delayMs: '999999' },
    { kind: 'body' },
  ];
  for (const q of bad) {
    const r = await arm(q);
    assert.equal(r.status, 400, JSON.stringify(q));
    assert.equal(typeof r.json.message, 'string');
  }
  assert.equal((await server.get(FEED)).status, 200);
});

test('the request counts tell what reached the server', async () => {
  const before = (await server.get('/__test/stats')).json.requests['/users/getRankedList'] || 0;
  await server.get('/users/getRankedList', { userID: 'x' });
  const stats = (await server.get('/__test/stats')).json;
  assert.equal(stats.requests['/users/getRankedList'], before + 1);
});
