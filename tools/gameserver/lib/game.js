'use strict';
// The game server's rules: players, ranked games, rankings and the lists the game shows.
// Every operation takes the decoded query and answers { status, body }; the HTTP layer only routes.

const crypto = require('node:crypto');

const ErrorCodes = Object.freeze({
  not_found_user: 1,
  request_input_missing: 2,
  not_found_game: 3,
  game_already_end: 4,
  game_failed: 5,
});

const LIMITS = Object.freeze({
  usernameMax: 32, // code points
  textMax: 128, // device id, language, platform
  idMax: 64,
  levelMax: 100000,
  leaderboardSize: 50,
  latestGames: 10,
  gameRankWindow: 50,
  feedSize: 3,
});

// Flag codes by the language names the game sends; anything else gets no flag.
const COUNTRY_BY_LANGUAGE = Object.freeze({
  English: 'US', French: 'FR', German: 'DE', Spanish: 'ES', Italian: 'IT', Portuguese: 'PT',
  Turkish: 'TR', Russian: 'RU', Dutch: 'NL', Polish: 'PL', Japanese: 'JP', Korean: 'KR',
  Chinese: 'CN', ChineseSimplified: 'CN', ChineseTraditional: 'TW', Arabic: 'SA', Swedish: 'SE',
});

const CONTROL_CHARS = /[\u0000-\u001f\u007f-\u009f]/;

function newId() {
  return crypto.randomBytes(12).toString('hex');
}

function iso(ms) {
  return new Date(ms).toISOString();
}

function ok(body) {
  return { status: 200, body };
}

function error(code) {
  return { status: 200, body: { error: code } };
}

// Array replies carry no error code, so their bad input is a plain 400.
function badArrayRequest() {
  return { status: 400, body: { error: ErrorCodes.request_input_missing } };
}

// Ranked score as the decimal text the game expects, at most two decimals.
function scoreText(score) {
  return String(Math.round((score || 0) * 100) / 100);
}

class Game {
  constructor(store, { now = Date.now, onGameEnd = () => {} } = {}) {
    this.store = store;
    this.now = now;
    this.onGameEnd = onGameEnd;
    this.index();
  }

  index() {
    this.usersById = new Map();
    this.usersByName = new Map();
    this.gamesById = new Map();
    for (const u of this.store.data.users) {
      this.usersById.set(u._id, u);
      this.usersByName.set(nameKey(u.username), u);
    }
    for (const g of this.store.data.games) this.gamesById.set(g._id, g);
  }

  // --- requests -------------------------------------------------------------------------------

  register(q) {
    const username = q.get('username');
    if (!present(username) || username.trim() === '') return error(ErrorCodes.request_input_missing);
    if ([...username].length > LIMITS.usernameMax || CONTROL_CHARS.test(username)) {
      return error(ErrorCodes.request_input_missing);
    }
    const deviceID = q.get('deviceID') ?? '';
    const deviceLang = q.get('device_Lang') ?? '';
    const userPlatform = q.get('userPlatform') ?? '';
    for (const v of [deviceID, deviceLang, userPlatform]) {
      if (v.length > LIMITS.textMax || CONTROL_CHARS.test(v)) return error(ErrorCodes.request_input_missing);
    }
    if (this.usersByName.has(nameKey(username))) return ok({ message: 'usernameExists' });

    const user = {
      _id: newId(),
      deviceID,
      deviceLang,
      username,
      created_date: iso(this.now()),
      userPlatform,
      rankedScore: 0,
      __v: 0,
    };
    const country = COUNTRY_BY_LANGUAGE[deviceLang.replace(/[^A-Za-z]/g, '')];
    if (country) user.country = country;
    this.store.data.users.push(user);
    this.usersById.set(user._id, user);
    this.usersByName.set(nameKey(username), user);
    this.store.save();
    return ok(ownUser(user));
  }

  startGame(q) {
    const userID = q.get('userID');
    const level = parseLevel(q.get('level'));
    if (!present(userID) || level === null) return error(ErrorCodes.request_input_missing);
    const user = this.findUser(userID);
    if (!user) return error(ErrorCodes.not_found_user);

    const startMs = this.now();
    const game = {
      _id: newId(),
      userID: user._id,
      start_date: iso(startMs),
      start_ms: startMs,
      level,
      __v: 0,
      status: null,
    };
    this.store.data.games.push(game);
    this.gamesById.set(game._id, game);
    this.store.save();
    return ok(gameData(game));
  }

  endGame(q) {
    const gameID = q.get('gameID');
    const status = q.get('status');
    if (!present(gameID) || (status !== '0' && status !== '1')) return error(ErrorCodes.request_input_missing);
    const game = this.findGame(gameID);
    if (!game) return error(ErrorCodes.not_found_game);
    if (game.status !== null) return error(ErrorCodes.game_already_end);

    const endMs = Math.max(this.now(), game.start_ms);
    game.end_ms = endMs;
    game.end_date = iso(endMs);
    game.totalTime = endMs - game.start_ms;
    game.status = Number(status);
    game.__v += 1;

    if (game.status === 0) {
      this.store.save();
      return error(ErrorCodes.game_failed);
    }

    const ranking = this.levelRanking(game);
    game.rank = ranking.findIndex((e) => e.game === game) + 1;
    game.totalPlayers = ranking.length;
    this.updateScores();
    this.store.save();

    this.onGameEnd(this.feedEntry(game));
    return ok({ totalTime: game.totalTime, rank: game.rank, totalPlayers: game.totalPlayers, level: game.level });
  }

  rankedList(q) {
    const userID = q.get('userID');
    if (!present(userID)) return error(ErrorCodes.request_input_missing);
    const user = this.findUser(userID);
    if (!user) return error(ErrorCodes.not_found_user);
    const ordered = this.store.data.users.slice().sort(byScore);
    return ok({
      users: ordered.slice(0, LIMITS.leaderboardSize).map((u) => (u === user ? ownUser(u) : publicUser(u))),
      userRank: ordered.indexOf(user) + 1,
      userData: ownUser(user),
    });
  }

  latestGames(q) {
    const userID = q.get('userID');
    if (!present(userID)) return badArrayRequest();
    const user = this.findUser(userID);
    if (!user) return ok([]);
    const games = this.store.data.games
      .filter((g) => g.userID === user._id && g.status === 1)
      .sort(byEndDesc)
      .slice(0, LIMITS.latestGames);
    return ok(games.map(gameData));
  }

  gameRankUsers(q) {
    const gameID = q.get('gameID');
    if (!present(gameID)) return badArrayRequest();
    const game = this.findGame(gameID);
    if (!game || game.status !== 1) return ok([]);
    const ranking = this.levelRanking(game);
    // A long ranking is cut to a window around the player; the game numbers the rows from the
    // player's own rank, so the window stays contiguous.
    const own = ranking.findIndex((e) => e.game === game);
    const size = LIMITS.gameRankWindow;
    const first = Math.max(0, Math.min(own - Math.floor(size / 2), ranking.length - size));
    return ok(ranking.slice(first, first + size).map((e, i) => ({
      userID: publicUser(this.usersById.get(e.game.userID)),
      rank: first + i + 1,
      totalPlayers: ranking.length,
      totalTime: e.game.totalTime,
    })));
  }

  globalLastThreeGames() {
    const games = this.store.data.games.filter((g) => g.status === 1).sort(byEndDesc).slice(0, LIMITS.feedSize);
    return ok(games.map((g) => this.feedEntry(g)));
  }

  // --- rules ----------------------------------------------------------------------------------

  // The players of a game's level ordered by time: every other player with their best solved game
  // of that level, and the game's own player with this game.
  levelRanking(game) {
    const best = new Map();
    for (const g of this.store.data.games) {
      if (g.status !== 1 || g.level !== game.level || g.userID === game.userID) continue;
      const b = best.get(g.userID);
      if (!b || compareGames(g, b) < 0) best.set(g.userID, g);
    }
    const entries = [...best.values(), game].filter((g) => this.usersById.has(g.userID));
    return entries.sort(compareGames).map((g) => ({ game: g }));
  }

  // A player's ranked score: for every level they solved, points for their best rank there, so
  // replaying a level cannot farm points and a player sinks as faster players arrive.
  updateScores() {
    const bestByLevel = new Map(); // level -> Map(userID -> best game)
    for (const g of this.store.data.games) {
      if (g.status !== 1 || !this.usersById.has(g.userID)) continue;
      let best = bestByLevel.get(g.level);
      if (!best) bestByLevel.set(g.level, (best = new Map()));
      const b = best.get(g.userID);
      if (!b || compareGames(g, b) < 0) best.set(g.userID, g);
    }
    const scores = new Map();
    for (const [level, best] of bestByLevel) {
      const ordered = [...best.values()].sort(compareGames);
      const n = ordered.length;
      ordered.forEach((g, i) => {
        const points = (Math.max(level, 1) * 100 * (n - i)) / n;
        scores.set(g.userID, (scores.get(g.userID) || 0) + points);
      });
    }
    for (const u of this.store.data.users) {
      const s = Math.round((scores.get(u._id) || 0) * 100) / 100;
      if (u.rankedScore !== s) {
        u.rankedScore = s;
        u.__v += 1;
      }
    }
  }

  feedEntry(game) {
    return {
      userID: publicUser(this.usersById.get(game.userID)),
      rank: game.rank,
      totalPlayers: game.totalPlayers,
      level: game.level,
      end_date: game.end_date,
    };
  }

  findUser(id) {
    return id.length <= LIMITS.idMax ? this.usersById.get(id) : undefined;
  }

  findGame(id) {
    return id.length <= LIMITS.idMax ? this.gamesById.get(id) : undefined;
  }
}

function present(v) {
  return typeof v === 'string' && v !== '';
}

function nameKey(name) {
  return name.normalize('NFC').toLowerCase();
}

function parseLevel(text) {
  if (!present(text) || !/^[0-9]{1,6}$/.test(text)) return null;
  const level = Number(text);
  return level <= LIMITS.levelMax ? level : null;
}

function compareGames(a, b) {
  return a.totalTime - b.totalTime || a.end_ms - b.end_ms || (a._id < b._id ? -1 : a._id > b._id ? 1 : 0);
}

function byEndDesc(a, b) {
  return b.end_ms - a.end_ms || (a._id < b._id ? 1 : -1);
}

function byScore(a, b) {
  return b.rankedScore - a.rankedScore || a.created_date.localeCompare(b.created_date) ||
    (a._id < b._id ? -1 : 1);
}

// Other players' records go out without their device id.
function publicUser(u) {
  const out = {
    _id: u._id,
    deviceLang: u.deviceLang,
    username: u.username,
    created_date: u.created_date,
    userPlatform: u.userPlatform,
    rankedScore: scoreText(u.rankedScore),
    __v: u.__v,
  };
  if (u.country) out.country = u.country;
  return out;
}

function ownUser(u) {
  return { ...publicUser(u), deviceID: u.deviceID };
}

function gameData(g) {
  const out = { _id: g._id, userID: g.userID, start_date: g.start_date, level: g.level, __v: g.__v };
  if (g.status !== null) {
    out.end_date = g.end_date;
    out.totalTime = g.totalTime;
  }
  if (g.status === 1) {
    out.totalPlayers = g.totalPlayers;
    out.rank = g.rank;
  }
  return out;
}

module.exports = { Game };
