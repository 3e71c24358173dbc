#!/usr/bin/env node
'use strict';
// Development game server for Branch Birds: the REST requests, the remote settings and the
// Socket.IO live feed, on 127.0.0.1 only. See README.md.

const fs = require('node:fs');
const path = require('node:path');
const tls = require('node:tls');
const { createApp, HOST } = require('./lib/app');
const { Store, StoreError } = require('./lib/store');

const USAGE = `usage: node server.js [--port N] [--data DIR] [--remote-config FILE] [--ping-interval MS]
                      [--ping-timeout MS] [--tls-cert FILE --tls-key FILE] [--test-faults] [--quiet]
  --port N              port on 127.0.0.1 (0 picks a free one); default $GAMESERVER_PORT or 3000
  --data DIR            directory of the players and games file; default $GAMESERVER_DATA or ./data
  --remote-config FILE  remote settings served at /remote-config; default ./remote-config.json
  --ping-interval MS     Socket.IO heartbeat interval; default 25000
  --ping-timeout MS      Socket.IO heartbeat timeout; default 20000
  --tls-cert FILE       serve HTTPS and WSS (only) with this PEM certificate chain; needs --tls-key
  --tls-key FILE        the PEM private key of --tls-cert
  --test-faults         enable the test control endpoints under /__test/
  --quiet               no log of requests on stderr`;

const REMOTE_KEYS = ['adsMultiplier', 'crushBranchMultiplier'];
const MAX_REMOTE_CONFIG = 64 * 1024;

class UsageError extends Error {}

function parsePort(text, from) {
  if (!/^[0-9]{1,5}$/.test(text) || Number(text) > 65535) {
    throw new UsageError(`${from} must be a port number from 0 to 65535, not ${JSON.stringify(text)}`);
  }
  return Number(text);
}

function parseMs(text, from) {
  if (!/^[0-9]{1,7}$/.test(text) || Number(text) < 10) {
    throw new UsageError(`${from} must be a number of milliseconds from 10 to 9999999, not ${JSON.stringify(text)}`);
  }
  return Number(text);
}

function parseArgs(argv, env) {
  const opts = {
    port: null,
    data: env.GAMESERVER_DATA || path.join(__dirname, 'data'),
    remoteConfig: path.join(__dirname, 'remote-config.json'),
    testFaults: false,
    quiet: false,
    pingInterval: 25000,
    pingTimeout: 20000,
    tlsCert: null,
    tlsKey: null,
  };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new UsageError(`${arg} needs a value`);
      return argv[++i];
    };
    switch (arg) {
      case '--port': opts.port = parsePort(value(), '--port'); break;
      case '--data': opts.data = value(); break;
      case '--remote-config': opts.remoteConfig = value(); break;
      case '--ping-interval': opts.pingInterval = parseMs(value(), arg); break;
      case '--ping-timeout': opts.pingTimeout = parseMs(value(), arg); break;
      case '--tls-cert': opts.tlsCert = value(); break;
      case '--tls-key': opts.tlsKey = value(); break;
      case '--test-faults': opts.testFaults = true; break;
      case '--quiet': opts.quiet = true; break;
      case '--help': case '-h': opts.help = true; break;
      default: throw new UsageError(`unknown argument ${JSON.stringify(arg)}`);
    }
  }
  if ((opts.tlsCert === null) !== (opts.tlsKey === null)) {
    throw new UsageError('--tls-cert and --tls-key go together');
  }
  if (opts.port === null) {
    const fromEnv = env.GAMESERVER_PORT;
    opts.port = fromEnv !== undefined && fromEnv !== '' ? parsePort(fromEnv, 'GAMESERVER_PORT') : 3000;
  }
  return opts;
}

function loadRemoteConfig(file) {
  let text;
  try {
    if (fs.statSync(file).size > MAX_REMOTE_CONFIG) throw new UsageError(`remote settings file ${file} is larger than 64 KiB`);
    text = fs.readFileSync(file, 'utf8');
  } catch (err) {
    if (err instanceof UsageError) throw err;
    throw new UsageError(`cannot read remote settings file ${file}: ${err.message}`);
  }
  let config;
  try {
    config = JSON.parse(text);
  } catch (err) {
    throw new UsageError(`remote settings file ${file} is not valid JSON: ${err.message}`);
  }
  if (config === null || typeof config !== 'object' || Array.isArray(config)) {
    throw new UsageError(`remote settings file ${file} must hold a JSON object`);
  }
  for (const key of REMOTE_KEYS) {
    if (key in config && (typeof config[key] !== 'number' || !Number.isFinite(config[key]))) {
      throw new UsageError(`remote setting "${key}" in ${file} must be a number`);
    }
  }
  return config;
}

function loadTls(opts) {
  if (opts.tlsCert === null) return null;
  const read = (file, what) => {
    try {
      return fs.readFileSync(file);
    } catch (err) {
      throw new UsageError(`cannot read TLS ${what} ${file}: ${err.message}`);
    }
  };
  const pair = { cert: read(opts.tlsCert, 'certificate'), key: read(opts.tlsKey, 'key') };
  try {
    tls.createSecureContext(pair);
  } catch (err) {
    throw new UsageError(`cannot use TLS certificate ${opts.tlsCert} with key ${opts.tlsKey}: ${err.message}`);
  }
  return pair;
}

async function main() {
  let opts;
  try {
    opts = parseArgs(process.argv.slice(2), process.env);
  } catch (err) {
    process.stderr.write(`gameserver: ${err.message}\n${USAGE}\n`);
    process.exit(2);
  }
  if (opts.help) {
    process.stdout.write(`${USAGE}\n`);
    return;
  }
  const log = opts.quiet ? () => {} : (line) => process.stderr.write(`gameserver: ${line}\n`);

  let app;
  try {
    const remoteConfig = loadRemoteConfig(opts.remoteConfig);
    const tls = loadTls(opts);
    const store = new Store(opts.data);
    store.load();
    if (store.staleTempFilesRemoved > 0) log(`removed ${store.staleTempFilesRemoved} temporary file(s) left by interrupted saves`);
    app = createApp({
      store, remoteConfig, tls, testFaults: opts.testFaults, log,
      pingInterval: opts.pingInterval, pingTimeout: opts.pingTimeout,
    });
  } catch (err) {
    if (!(err instanceof UsageError || err instanceof StoreError)) throw err;
    process.stderr.write(`gameserver: ${err.message}\n`);
    process.exit(1);
  }

  let port;
  try {
    port = await app.listen(opts.port);
  } catch (err) {
    process.stderr.write(`gameserver: cannot listen on ${HOST}:${opts.port}: ${err.message}\n`);
    process.exit(1);
  }
  // Tests and scripts wait for this exact line; nothing else goes to stdout.
  process.stdout.write(`listening on ${HOST}:${port}\n`);
  if (opts.testFaults) log('test control endpoints enabled under /__test/');
  if (opts.tlsCert !== null) log('serving HTTPS and WSS only');

  // Every save is synchronous, so stopping at once loses nothing.
  for (const signal of ['SIGTERM', 'SIGINT']) {
    process.on(signal, () => {
      log(`stopping on ${signal}`);
      process.exit(0);
    });
  }
}

main();
