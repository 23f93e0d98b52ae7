// TwinDayHost — the game's host activity in the browser.
//
// The game calls TwinDayHost.call(method) for each of its host calls (the names of the
// desktop's Java host, all from the one table app/host-calls.json), through the page
// contract (web/contract.js). There is no ad network, store page or social network
// here: those requests are recorded and nothing a child can see happens — no network,
// no links out. TakeCamera keeps the picture the game has just written
// (TwinDayContract.paths.capture) in the album, the browser's IndexedDB, under a new
// name, never replacing an earlier one, with the moment it was taken and what it is (the
// photo of the twins or the saved certificate, as the game said handing it over). What
// each call did goes back to the game as a `host-did` trace event (twinday_host_did),
// as the desktop host's report does; a picture that cannot be kept (no IndexedDB, the
// page or the browser refuses it, the storage is full) is reported as "failed: reason".
// The game waits for TakeCamera's outcome before it tells the parent the photo is
// saved: kept or not goes back through twinday_host_answered, once per call.
// The grown-ups' corner (album.js) lists, downloads and deletes what the album keeps.
'use strict';

const TwinDayHost = (() => {
  const { paths, game } = TwinDayContract;
  const CAPTURE_FILE = paths.capture;
  const PHOTO_DB = 'twinday-photos';
  const PHOTO_STORE = 'photos';
  const GAME_COPIES = paths.keptPhotos;  // the game's folder of pictures no host confirmed
  // The host calls, written here by the build from app/host-calls.json
  // (tools/host_calls.py): name: { does: 'record' or 'keep-photo', request }.
  const CALLS = {/* @HOST_CALLS@ */};
  const calls = [];  // every call, in order: {method, detail}

  function tell(method, detail) {
    calls.push({ method, detail });
    game.hostDid(method, detail);
  }

  const answer = game.hostAnswered;

  // The album's database. A browser without IndexedDB, or one that refuses it to this
  // page (private windows, storage switched off), rejects here with the reason; so does
  // an open that another tab blocks, rather than keeping the game waiting.
  function openPhotos() {
    return new Promise((resolve, reject) => {
      let request;
      try {
        if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('this browser has no IndexedDB');
        request = indexedDB.open(PHOTO_DB, 1);
      } catch (e) {
        reject(e);
        return;
      }
      request.onupgradeneeded = () => request.result.createObjectStore(PHOTO_STORE);
      request.onsuccess = () => {
        const db = request.result;
        db.onversionchange = () => db.close();  // never the one that blocks another tab
        resolve(db);
      };
      request.onerror = () => reject(request.error || new Error('IndexedDB refused to open'));
      request.onblocked = () => reject(new Error('IndexedDB is blocked by another page'));
    });
  }

  function stamp(date) {
    const two = (n) => String(n).padStart(2, '0');
    return `${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}_` +
        `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`;
  }

  // The moment in a name made by stamp(), for pictures kept before the album stored it.
  function dateInName(name) {
    const m = /_(\d{4})(\d{2})(\d{2})_(\d{2})(\d{2})(\d{2})/.exec(name);
    return m ? new Date(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6]) : null;
  }

  // Adds the record under the first free name of stem.png, stem-2.png, ...: add() fails
  // on a name that is taken, so an earlier picture is never replaced. A refusal (the
  // storage is full: QuotaExceededError, thrown or on commit) rejects; nothing else in
  // the store is touched by a failed transaction.
  function addUnderFreeName(db, stem, record) {
    return new Promise((resolve, reject) => {
      let n = 1;
      const attempt = () => {
        const name = n === 1 ? `${stem}.png` : `${stem}-${n}.png`;
        let tx;
        let request;
        try {
          // Strict: "complete" means on the disk, as the parent is then told it is saved.
          tx = db.transaction(PHOTO_STORE, 'readwrite', { durability: 'strict' });
          request = tx.objectStore(PHOTO_STORE).add(record, name);
        } catch (e) {
          if (tx) try { tx.abort(); } catch (ignored) { /* already over */ }
          reject(e);
          return;
        }
        request.onerror = (event) => {
          event.preventDefault();  // a taken name is expected; it must not abort the page
          if (request.error && request.error.name === 'ConstraintError' && n < 10000) {
            n += 1;
            attempt();
          } else {
            reject(request.error);
          }
        };
        tx.oncomplete = () => resolve(name);
        tx.onabort = () => { if (!tx.error || tx.error.name !== 'ConstraintError') reject(tx.error || new Error('the album refused the photo')); };
      };
      attempt();
    });
  }


  // The album has changed: the grown-ups' corner shows it again if it is open.
  function changed() {
    if (typeof window !== 'undefined') window.dispatchEvent(new Event('twinday-album'));
  }

  // A store that never settles must not keep the game's buttons away for ever: after
  // this long the game hears "not kept" (it then keeps its own copy) and a late answer
  // is only reported.
  const ANSWER_WITHIN_MS = 20000;

  // The capture file is read at once, so a later capture cannot change this picture.
  function keepPhoto(method) {
    let bytes;
    try {
      bytes = FS.readFile(CAPTURE_FILE);
    } catch (e) {
      tell(method, `failed: no capture file at ${CAPTURE_FILE}`);
      answer(method, false);
      return;
    }
    const taken = new Date();
    // The bytes, not a Blob: WebKit's private sessions refuse Blob values in IndexedDB.
    const record = { bytes: bytes.slice().buffer, type: 'image/png', taken: taken.toISOString(), kind: TwinDayContract.pictureKind() };
    let answered = false;
    const once = (done, detail) => {
      if (answered) {
        tell(method, `${detail} (after the game had heard "not kept")`);
        return;
      }
      answered = true;
      clearTimeout(late);
      tell(method, detail);
      answer(method, done);
    };
    const late = setTimeout(() => once(false, `failed: no answer from IndexedDB within ${ANSWER_WITHIN_MS / 1000} s`),
        ANSWER_WITHIN_MS);
    openPhotos()
        .then((db) => addUnderFreeName(db, `TwinDay_${stamp(taken)}`, record).finally(() => db.close()))
        .then((name) => {
          once(true, `stored ${PHOTO_DB}/${name}`);
          changed();
        })
        .catch((e) => once(false, `failed: ${e && e.name ? `${e.name}: ${e.message}` : e}`));
  }

  function call(method) {
    const known = Object.prototype.hasOwnProperty.call(CALLS, method) ? CALLS[method] : null;
    if (!known) return tell(method, 'failed: no such host method');
    if (known.does === 'keep-photo') return keepPhoto(method);
    return tell(method, `recorded request: ${known.request} (none in the browser)`);
  }

  // The picture of a record as a Blob: its bytes with their type, or, as kept by older
  // pages, a Blob alone (before dates were kept) or one under `photo`.
  function pictureIn(value) {
    if (value instanceof Blob) return value;
    if (!value) return null;
    if (value.photo instanceof Blob) return value.photo;
    if (value.bytes instanceof ArrayBuffer || ArrayBuffer.isView(value.bytes)) {
      return new Blob([value.bytes], { type: value.type || 'image/png' });
    }
    return null;
  }

  // The album, oldest first: [{name, blob, taken: Date or null, kind: 'photo',
  // 'certificate' or null}]. A record the album cannot read is left alone and logged.
  function list() {
    return openPhotos().then((db) => new Promise((resolve, reject) => {
      const out = [];
      const tx = db.transaction(PHOTO_STORE, 'readonly');
      tx.objectStore(PHOTO_STORE).openCursor().onsuccess = (event) => {
        const cursor = event.target.result;
        if (!cursor) return;
        const value = cursor.value;
        const name = String(cursor.key);
        const blob = pictureIn(value);
        if (blob) {
          const taken = value.taken ? new Date(value.taken) : dateInName(name);
          out.push({ name, blob, taken: taken && !isNaN(taken) ? taken : null, kind: value.kind || null });
        } else {
          console.warn(`twinday album: ${name} holds no picture; left as it is`);
        }
        cursor.continue();
      };
      tx.oncomplete = () => {
        db.close();
        resolve(out);
      };
      tx.onerror = () => {
        db.close();
        reject(tx.error);
      };
    }));
  }

  // The same with the bytes: [{name, bytes: Uint8Array, taken, kind}] (tests).
  function photos() {
    return list().then((out) => Promise.all(out.map((p) => p.blob.arrayBuffer()))
        .then((buffers) => out.map((p, i) => ({ name: p.name, bytes: new Uint8Array(buffers[i]), taken: p.taken, kind: p.kind }))));
  }

  // The game's own copies of pictures the album did not take (the game keeps one until
  // a host confirms it): [{name, blob, taken, kind: null, inGame: true, unkept: true
  // when the browser's storage has not kept it (it lives in this page only)}], for the
  // grown-ups' corner, so that a parent can still save what a full or refused storage
  // left behind.
  function gameCopies() {
    let names;
    try {
      names = FS.readdir(GAME_COPIES).filter((f) => f.endsWith('.png'));
    } catch (e) {
      return [];  // no folder: the game never needed one
    }
    const out = [];
    for (const name of names) {
      try {
        const file = `${GAME_COPIES}/${name}`;
        const taken = new Date(FS.stat(file).mtime);
        out.push({ name, blob: new Blob([FS.readFile(file)], { type: 'image/png' }), taken, kind: null, inGame: true,
          unkept: typeof TwinDayPage === 'undefined' || !TwinDayPage.keptInStorage(taken) });
      } catch (e) {
        console.warn(`twinday album: cannot read the game's copy ${name}: ${e}`);
      }
    }
    return out;
  }

  // Deletes one picture (the grown-ups' corner, after its confirmation): from the album,
  // or one of the game's own copies (inGame).
  function remove(name, inGame) {
    if (inGame) {
      return new Promise((resolve, reject) => {
        try {
          FS.unlink(`${GAME_COPIES}/${name}`);
        } catch (e) {
          reject(e);
          return;
        }
        if (typeof TwinDayPage !== 'undefined' && TwinDayPage.keepStorage) TwinDayPage.keepStorage();
        changed();
        resolve();
      });
    }
    return openPhotos().then((db) => new Promise((resolve, reject) => {
      const tx = db.transaction(PHOTO_STORE, 'readwrite');
      tx.objectStore(PHOTO_STORE).delete(name);
      tx.oncomplete = () => {
        db.close();
        changed();
        resolve();
      };
      tx.onabort = () => {
        db.close();
        reject(tx.error);
      };
    }));
  }

  return { call, calls, list, photos, gameCopies, remove };
})();
