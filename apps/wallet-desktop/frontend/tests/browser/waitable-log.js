// An append-only log whose entries a test can wait for, bounded in time.
export class WaitableLog {
  entries = [];
  #waiting = [];

  push(entry) {
    this.entries.push(entry);
    const still = [];
    for (const waiter of this.#waiting) {
      if (waiter.predicate(entry)) waiter.resolve(entry);
      else still.push(waiter);
    }
    this.#waiting = still;
  }

  some(predicate) {
    return this.entries.some(predicate);
  }

  // Resolves with the first entry that matches, already logged or still to
  // come; fails after `limit` milliseconds.
  waitFor(predicate, limit = 10_000) {
    const seen = this.entries.find(predicate);
    if (seen !== undefined) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('the awaited entry never came')), limit);
      this.#waiting.push({
        predicate,
        resolve: (entry) => {
          clearTimeout(timer);
          resolve(entry);
        },
      });
    });
  }
}
