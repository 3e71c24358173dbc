'use strict';
// Starts the real server as a child process on a free loopback port with a fresh data directory.

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { io: connect } = require('socket.io-client');

const SERVER = path.join(__dirname, '..', 'server.js');
const START_TIMEOUT_MS = 10000;

// Temporary directories live until the test file's process ends.
const tempDirs = [];
process.on('exit', () => {
  for (const d of tempDirs) fs.rmSync(d, { recursive: true, force: true });
});

function tempDir(prefix = 'gameserver-test-') {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  tempDirs.push(dir);
  return dir;
}

// Runs the server to its end (for start-up failures); answers its exit code and output.
function runToExit(args, { env = {}, timeoutMs = START_TIMEOUT_MS } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [SERVER, ...args], { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, ...env } });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (d) => { stdout += d; });
    child.stderr.on('data', (d) => { stderr += d; });
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`server did not exit: ${stdout}${stderr}`));
    }, timeoutMs);
    child.on('exit', (code) => {
      clearTimeout(timer);
      resolve({ code, stdout, stderr });
    });
  });
}

// port null leaves the port to the environment.
async function startServer({ dataDir = tempDir(), testFaults = true, remoteConfig, port = 0, env = {}, extraArgs = [] } = {}) {
  const args = ['--data', dataDir, '--quiet', ...extraArgs];
  if (port !== null) args.push('--port', String(port));
  if (testFaults) args.push('--test-faults');
  if (remoteConfig) args.push('--remote-config', remoteConfig);
  const child = spawn(process.execPath, [SERVER, ...args], { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, ...env } });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });

  const actualPort = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`server did not start: ${stderr}`)), START_TIMEOUT_MS);
    child.stdout.on('data', (d) => {
      out += d;
      const m = /^listening on 127\.0\.0\.1:(\d+)$/m.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve(Number(m[1]));
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`server exited with ${code}: ${stderr}`));
    });
  });

  const base = `http://127.0.0.1:${actualPort}`;
  const sockets = [];
  const server = {
    port: actualPort,
    base,
    dataDir,
    child,
    async get(p, query) {
      const qs = query ? `?${new URLSearchParams(query).toString().replace(/\+/g, '%20')}` : '';
      const res = await fetch(`${base}${p}${qs}`);
      const text = await res.text();
      let json;
      try { json = JSON.parse(text); } catch { json = undefined; }
      return { status: res.status, text, json };
    },
    // Connects a Socket.IO client and waits until it is connected.
    socket(options = {}) {
      const s = connect(base, { transports: ['websocket'], reconnectionDelay: 100, reconnectionDelayMax: 200, ...options });
      sockets.push(s);
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error('socket did not connect')), START_TIMEOUT_MS);
        s.once('connect', () => { clearTimeout(timer); resolve(s); });
        s.once('connect_error', (err) => { clearTimeout(timer); reject(err); });
      });
    },
    async stop() {
      for (const s of sockets) s.close();
      if (child.exitCode !== null || child.signalCode !== null) return;
      await new Promise((resolve) => {
        child.once('exit', resolve);
        child.kill('SIGTERM');
      });
    },
  };
  return server;
}

// A registered player: { id, name }.
async function register(server, username, extra = {}) {
  const r = await server.get('/users/register', { deviceID: `dev-${username}`, device_Lang: 'English', userPlatform: 'Linux', username, ...extra });
  if (!r.json || !r.json._id) throw new Error(`registration of ${username} failed: ${r.text}`);
  return { id: r.json._id, name: r.json.username };
}

async function startGame(server, userID, level) {
  const r = await server.get('/users/startGame', { userID, level: String(level) });
  if (!r.json || !r.json._id) throw new Error(`start failed: ${r.text}`);
  return r.json._id;
}

function advance(server, ms) {
  return server.get('/__test/clock', { advanceMs: String(ms) });
}

function once(emitter, event, timeoutMs = 5000) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no ${event} within ${timeoutMs} ms`)), timeoutMs);
    emitter.once(event, (...args) => { clearTimeout(timer); resolve(args); });
  });
}

module.exports = { startServer, runToExit, tempDir, register, startGame, advance, once, SERVER };
