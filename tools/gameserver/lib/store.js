'use strict';
// Players and games in one JSON file. Every save writes a temporary file next to it, flushes it to
// disk and renames it over the old one, so a crash leaves either the old or the new file, never half.

const fs = require('node:fs');
const path = require('node:path');

const FILE_NAME = 'db.json';
const VERSION = 1;

class StoreError extends Error {}

function processAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch (err) {
    return err.code === 'EPERM';
  }
}

function emptyData() {
  return { version: VERSION, users: [], games: [] };
}

function checkData(data, file) {
  const bad = (why) => new StoreError(`data file ${file} is not a game server database (${why}); ` +
    'fix it or move it away, the server does not overwrite it');
  if (data === null || typeof data !== 'object' || Array.isArray(data)) throw bad('not an object');
  if (data.version !== VERSION) throw bad(`version ${JSON.stringify(data.version)}, expected ${VERSION}`);
  if (!Array.isArray(data.users) || !Array.isArray(data.games)) throw bad('no users or games list');
  for (const u of data.users) {
    if (!u || typeof u._id !== 'string' || typeof u.username !== 'string') throw bad('a user without _id or username');
  }
  for (const g of data.games) {
    if (!g || typeof g._id !== 'string' || typeof g.userID !== 'string' || !Number.isInteger(g.level) ||
        !Number.isFinite(g.start_ms)) {
      throw bad('a game without _id, userID, level or start time');
    }
  }
}

class Store {
  constructor(dir) {
    this.dir = dir;
    this.file = path.join(dir, FILE_NAME);
    this.data = emptyData();
  }

  // Reads the file when there is one. A file that cannot be read as a database stops the server
  // instead of being replaced by an empty one.
  load() {
    fs.mkdirSync(this.dir, { recursive: true });
    this.removeStaleTempFiles();
    let text;
    try {
      text = fs.readFileSync(this.file, 'utf8');
    } catch (err) {
      if (err.code === 'ENOENT') return;
      throw new StoreError(`cannot read data file ${this.file}: ${err.message}`);
    }
    let data;
    try {
      data = JSON.parse(text);
    } catch (err) {
      throw new StoreError(`data file ${this.file} is not valid JSON (${err.message}); ` +
        'fix it or move it away, the server does not overwrite it');
    }
    checkData(data, this.file);
    this.data = data;
  }

  // Removes the temporary files of saves that a killed server left behind: ours by name
  // (db.json.<pid>.tmp) and of a process that is gone. Answers how many were removed.
  removeStaleTempFiles() {
    let removed = 0;
    for (const name of fs.readdirSync(this.dir)) {
      const m = /^db\.json\.([0-9]+)\.tmp$/.exec(name);
      if (!m) continue;
      const pid = Number(m[1]);
      if (pid !== process.pid && processAlive(pid)) continue;
      try {
        fs.unlinkSync(path.join(this.dir, name));
        removed += 1;
      } catch {
        // gone already, or not ours to remove
      }
    }
    this.staleTempFilesRemoved = removed;
    return removed;
  }

  save() {
    const tmp = `${this.file}.${process.pid}.tmp`;
    const fd = fs.openSync(tmp, 'w', 0o600);
    try {
      fs.writeSync(fd, JSON.stringify(this.data, null, 1));
      fs.fsyncSync(fd);
    } finally {
      fs.closeSync(fd);
    }
    fs.renameSync(tmp, this.file);
  }
}

module.exports = { Store, StoreError };
