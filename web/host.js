// TwinDayHost — the game's host activity in the browser.
//
// The game calls TwinDayHost.call(method) for each of its twelve host operations (the
// names of the desktop's Java host). There is no ad network, store page or social
// network here: those requests are recorded and nothing a child can see happens — no
// network, no links out. TakeCamera keeps the photo the game has just written
// (/twinday/screeshot.png) in the browser's IndexedDB under a new name, never replacing
// an earlier photo. What each call did goes back to the game as a `host-did` trace event
// (Module._twinday_host_did), as the desktop host's report does; a photo that cannot be
// kept is reported as "failed: reason". The game waits for TakeCamera's outcome before
// it tells the parent the photo is saved: kept or not goes back through
// Module._twinday_host_answered.
'use strict';

const TwinDayHost = (() => {
  const CAPTURE_FILE = '/twinday/screeshot.png';
  const PHOTO_DB = 'twinday-photos';
  const PHOTO_STORE = 'photos';
  const REQUESTS = {
    IntertialCall: 'interstitial advertisement',
    IntertialCall_Video: 'video interstitial advertisement',
    MoreGame1: 'more-games page 1',
    MoreGame2: 'more-games page 2',
    MoreGame3: 'more-games page 3',
    MoreGame4: 'more-games page 4',
    MoreGame: 'more-games page',
    BannerHide: 'hide the banner advertisement',
    PostOnFaceBook: 'post the certificate to Facebook',
    PostOnTwitter: 'post the certificate to Twitter',
    PostOnEmail: 'send the certificate by e-mail',
  };
  const calls = [];  // every call, in order: {method, detail}

  function tell(method, detail) {
    calls.push({ method, detail });
    if (typeof Module !== 'undefined' && Module._twinday_host_did) {
      Module.ccall('twinday_host_did', null, ['string', 'string'], [method, detail]);
    }
  }

  function answer(method, done) {
    if (typeof Module !== 'undefined' && Module._twinday_host_answered) {
      Module.ccall('twinday_host_answered', null, ['string', 'number'], [method, done ? 1 : 0]);
    }
  }

  function openPhotos() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(PHOTO_DB, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(PHOTO_STORE);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  function stamp(date) {
    const two = (n) => String(n).padStart(2, '0');
    return `${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}_` +
        `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`;
  }

  // Adds the photo under the first free name of stem.png, stem-2.png, ...: add() fails
  // on a name that is taken, so an earlier photo is never replaced.
  function addUnderFreeName(db, stem, photo) {
    return new Promise((resolve, reject) => {
      let n = 1;
      const attempt = () => {
        const name = n === 1 ? `${stem}.png` : `${stem}-${n}.png`;
        const tx = db.transaction(PHOTO_STORE, 'readwrite');
        const request = tx.objectStore(PHOTO_STORE).add(photo, name);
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
        tx.onabort = () => { if (!tx.error || tx.error.name !== 'ConstraintError') reject(tx.error); };
      };
      attempt();
    });
  }

  // The capture file is read at once, so a later capture cannot change this photo.
  function takeCamera() {
    let bytes;
    try {
      bytes = FS.readFile(CAPTURE_FILE);
    } catch (e) {
      tell('TakeCamera', `failed: no capture file at ${CAPTURE_FILE}`);
      answer('TakeCamera', false);
      return;
    }
    const photo = new Blob([bytes], { type: 'image/png' });
    openPhotos()
        .then((db) => addUnderFreeName(db, `TwinDay_${stamp(new Date())}`, photo)
            .finally(() => db.close()))
        .then((name) => {
          tell('TakeCamera', `stored ${PHOTO_DB}/${name}`);
          answer('TakeCamera', true);
        })
        .catch((e) => {
          tell('TakeCamera', `failed: ${e}`);
          answer('TakeCamera', false);
        });
  }

  function call(method) {
    if (method === 'TakeCamera') return takeCamera();
    if (method in REQUESTS) return tell(method, `recorded request: ${REQUESTS[method]} (none in the browser)`);
    tell(method, 'failed: no such host method');
  }

  // The photos kept so far, oldest first: [{name, bytes: Uint8Array}] (tests, the album).
  function photos() {
    return openPhotos().then((db) => new Promise((resolve, reject) => {
      const out = [];
      const tx = db.transaction(PHOTO_STORE, 'readonly');
      tx.objectStore(PHOTO_STORE).openCursor().onsuccess = (event) => {
        const cursor = event.target.result;
        if (!cursor) return;
        out.push({ name: cursor.key, blob: cursor.value });
        cursor.continue();
      };
      tx.oncomplete = () => {
        db.close();
        Promise.all(out.map((p) => p.blob.arrayBuffer()))
            .then((buffers) => resolve(out.map((p, i) => ({ name: p.name, bytes: new Uint8Array(buffers[i]) }))));
      };
      tx.onerror = () => reject(tx.error);
    }));
  }

  return { call, calls, photos };
})();
