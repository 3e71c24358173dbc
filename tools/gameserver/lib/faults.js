'use strict';
// Faults armed by tests: each takes the next matching replies until its count is used up.

const KINDS = new Set(['status', 'notjson', 'slow', 'drop', 'body']);
const MAX_ARMED = 100;
const MAX_COUNT = 1000000;
const MAX_DELAY_MS = 120000;
const MAX_BODY = 64 * 1024;

class Faults {
  constructor(paths) {
    this.paths = new Set(paths);
    this.armed = [];
  }

  // Validates a request to arm a fault; answers the armed fault or an error text.
  arm(q) {
    const kind = q.get('kind');
    if (!KINDS.has(kind)) return { error: `kind must be one of ${[...KINDS].join(', ')}` };
    const fault = { kind, count: 1, path: null };

    const count = q.get('count');
    if (count !== null) {
      if (!/^[0-9]{1,7}$/.test(count) || Number(count) < 1 || Number(count) > MAX_COUNT) {
        return { error: `count must be 1 to ${MAX_COUNT}` };
      }
      fault.count = Number(count);
    }
    const path = q.get('path');
    if (path !== null) {
      if (!this.paths.has(path)) return { error: `path must be one of ${[...this.paths].join(', ')}` };
      fault.path = path;
    }
    if (kind === 'status' || kind === 'body') {
      const code = q.get('code') ?? (kind === 'status' ? '500' : '200');
      if (!/^[0-9]{3}$/.test(code) || Number(code) < 200 || Number(code) > 599) {
        return { error: 'code must be 200 to 599' };
      }
      fault.code = Number(code);
    }
    if (kind === 'slow') {
      const delay = q.get('delayMs') ?? '1000';
      if (!/^[0-9]{1,6}$/.test(delay) || Number(delay) > MAX_DELAY_MS) {
        return { error: `delayMs must be 0 to ${MAX_DELAY_MS}` };
      }
      fault.delayMs = Number(delay);
    }
    if (kind === 'body') {
      const body = q.get('body');
      if (body === null || Buffer.byteLength(body) > MAX_BODY) return { error: `body must be given, at most ${MAX_BODY} bytes` };
      fault.body = body;
    }
    if (this.armed.length >= MAX_ARMED) return { error: `at most ${MAX_ARMED} faults at once` };
    this.armed.push(fault);
    return { fault };
  }

  // The fault that takes this reply, if any.
  take(path) {
    const i = this.armed.findIndex((f) => f.path === null || f.path === path);
    if (i < 0) return null;
    const fault = this.armed[i];
    fault.count -= 1;
    if (fault.count === 0) this.armed.splice(i, 1);
    return fault;
  }

  clear() {
    this.armed = [];
  }
}

module.exports = { Faults };
