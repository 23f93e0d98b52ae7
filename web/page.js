// TwinDayPage — the page around the game: canvas, storage, assets, automation.
// What it and the game say to each other goes through web/contract.js (TwinDayContract):
// its paths, the game's events and questions (answered by the handlers given to
// TwinDayContract.listen below) and the calls into the game.
//
// Start-up: the canvas fills the page (on a portrait screen the game shows its landscape
// view letterboxed, as in a portrait window; an upright phone is asked to turn first:
// "Upright screens"), the browser's storage (IndexedDB) is
// mounted at the game's folder where it keeps its settings and photo file, the first
// scene's pictures and sounds are fetched beside the game's code (twinday.js and
// twinday.wasm) while a small progress ring counts every byte of them, the files are
// written into the assets folder, and then the game starts with the canvas size as its view. The
// other scenes' files are fetched behind it, in the order of the day, while the child
// plays. A page the system threw away and that is opened again soon starts at the
// beginning of the scene the child was in.
//
// URL parameters (automation, the same script language and trace as the desktop):
//   script=NAME     play scripts/NAME (a plain file name beside the page)
//   trace=1         keep the JSON-lines trace: TwinDayPage.traceText()
//   touches=page    the script's touches are sent by a driver through the browser:
//                   TwinDayPage.wanted() says which, at page coordinates
//   frames=1        TwinDayPage.figures.frameWork gets [frame, start, ms] of every
//                   animation frame: the game's own work in it (benchmarks), and
//                   figures.pictureSaves the milliseconds each saved picture took the
//                   page, asked to answered (the game holds its frames meanwhile)
// Figures: TwinDayPage.figures has the milliseconds from opening the page to the first
// frame of the main menu.
'use strict';

const TwinDayPage = (() => {
  const { paths, game } = TwinDayContract;
  const params = new URLSearchParams(location.search);
  const keepTrace = params.get('trace') === '1';
  const scriptName = params.get('script');
  const touchesFromPage = params.get('touches') === 'page';
  const canvas = document.getElementById('canvas');
  const progress = document.getElementById('progress');
  const traceLines = [];
  const figures = params.get('frames') === '1' ? { frameWork: [] } : {};
  const state = { status: 'loading', ended: null, canvas: null, view: null,
    progress: 0,       // the share the progress ring shows
    waitingFor: null,  // the scene whose files the game waits for
    scene: null,       // the scene on show
    message: null };   // the game's latest message: { title, text }

  // ---- Canvas: the whole page; the game letterboxes a portrait one itself ----------
  function fitCanvas() {
    const width = Math.max(1, Math.floor(window.innerWidth));
    const height = Math.max(1, Math.floor(window.innerHeight));
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    return { width, height };
  }
  // The game's view: the canvas, turned to landscape when it is portrait.
  function viewFor(size) {
    return { width: Math.max(size.width, size.height), height: Math.min(size.width, size.height) };
  }
  window.addEventListener('resize', fitCanvas);

  // ---- Device pixels ----------------------------------------------------------------
  // The game draws in the screen's own pixels with its view in CSS pixels: SDL makes the
  // canvas's backing store its CSS size × pixelRatio() when the game starts and on every
  // resize (the game's build asks here instead of the browser: web/library_pixels.js).
  // The ratio is capped so that the backing store holds at most the pixels of the largest
  // tablet screen (2732 × 2048, 22 MB a buffer; the drawing buffer and the page's
  // compositor each hold one): a desktop browser on a 4K screen at ratio 2 would
  // otherwise take 8.3 million pixels. A page larger than that stays at one pixel a point.
  const MAX_BACKING_PIXELS = 2732 * 2048;
  function pixelRatio() {
    const ratio = window.devicePixelRatio || 1;
    const points = Math.max(1, parseFloat(canvas.style.width) * parseFloat(canvas.style.height) || 1);
    return Math.min(ratio, Math.max(1, Math.sqrt(MAX_BACKING_PIXELS / points)));
  }
  // A window moved to a screen of another ratio (or zoomed) may keep its CSS size and so
  // send no resize of its own: one is sent, and SDL sizes the backing store again.
  function followPixelRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
      window.dispatchEvent(new Event('resize'));
      followPixelRatio();
    }, { once: true });
  }
  followPixelRatio();

  // ---- The picture set --------------------------------------------------------------
  // The desktop's rule in screen pixels: where the game's view, scaled to the 1024 × 768
  // design, gets 1.5 screen pixels or more a design point, the pictures drawn at twice
  // their size (assets/2x/) are fetched in place of the plain ones that have them; the
  // game takes that set by the same rule (app/GameSession.cpp) from the canvas's backing
  // store, whose width SDL rounds down, as here. Chosen once, when the game starts.
  let sharpPictures = false;
  function choosePictureSet(size) {
    const view = viewFor(size);
    const perPoint = Math.floor(size.width * pixelRatio()) / size.width;
    sharpPictures = Math.min(view.width / 1024, view.height / 768) * perPoint >= 1.5;
  }
  // A file of the set in use: its name in the assets folder (the game's), the one beside the
  // page (a picture served as WebP has its own: "file" in assets.json), and its size.
  const sharpOne = (file) => sharpPictures && file.sharp !== undefined;
  const fileOf = (file) => (sharpOne(file) ? `2x/${file.name}` : file.name);
  const urlOf = (file) => `assets/${sharpOne(file) ? '2x/' : ''}${file.file || file.name}`;
  const bytesOf = (file) => (sharpOne(file) ? file.sharp : file.bytes);

  // ---- The progress picture ---------------------------------------------------------
  // Drawn at most once an animation frame: the first scene's files arrive in a burst
  // while the game's code compiles, and a drawing for each held the page's thread.
  let progressPending = false;
  function drawProgress(share) {
    state.progress = share;
    if (progressPending) return;
    progressPending = true;
    requestAnimationFrame(() => {
      progressPending = false;
      drawRing(state.progress);
    });
  }
  function drawRing(share) {
    const c = progress.getContext('2d');
    const r = 60;
    c.clearRect(0, 0, 160, 160);
    c.lineWidth = 14;
    c.lineCap = 'round';
    c.strokeStyle = '#5a4a6a';
    c.beginPath();
    c.arc(80, 80, r, 0, 2 * Math.PI);
    c.stroke();
    c.strokeStyle = '#ffb6d0';
    c.beginPath();
    c.arc(80, 80, r, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * Math.max(0.02, share));
    c.stroke();
    c.fillStyle = '#ffe9a8';  // the babies' bottle teat, in the middle of the ring
    c.beginPath();
    c.arc(80, 80, 22, 0, 2 * Math.PI);
    c.fill();
  }

  // ---- Sound, and a page nobody sees -----------------------------------------------
  // The browser lets sound start only in answer to a user activation, and a touch's
  // start is not one (its end is): every activating event resumes the game's audio
  // until it runs, and again after anything else suspended it. A hidden page (another
  // app in front, the screen locked, the page left) is quiet and still: its audio is
  // suspended and the game's clock stopped; shown again, both go on where they were.
  const ACTIVATING = ['touchend', 'pointerup', 'click', 'keydown', 'mousedown'];
  let pageHidden = document.visibilityState === 'hidden';
  let waitingToTurn = false;
  let gameHeld = pageHidden;
  let listening = false;
  const gameAudio = () => (window.Module && Module.SDL2 && Module.SDL2.audioContext) || null;

  function resumeAudio() {
    const audio = gameAudio();
    if (!audio || gameHeld || audio.state === 'running') return;
    audio.resume().catch((e) => console.error(`twinday: the sound cannot start: ${e}`));
  }
  // Listening only while the audio does not run (or is not there yet).
  function listenForActivation() {
    const audio = gameAudio();
    const wanted = !audio || audio.state !== 'running';
    if (wanted === listening) return;
    listening = wanted;
    for (const type of ACTIVATING) {
      if (wanted) window.addEventListener(type, resumeAudio, true);
      else window.removeEventListener(type, resumeAudio, true);
    }
  }
  // Called once the game has opened its audio.
  function watchAudio() {
    const audio = gameAudio();
    if (!audio) return;  // a browser without Web Audio: the game plays silently
    audio.addEventListener('statechange', listenForActivation);
    // A touch while the code loaded already counts.
    if (!navigator.userActivation || navigator.userActivation.hasBeenActive) resumeAudio();
    listenForActivation();
  }

  function setHidden(hidden) {
    if (hidden === pageHidden) return;
    pageHidden = hidden;
    if (hidden) keepPlace();
    holdGame();
  }
  // The game stands still while the page is hidden or waits to be turned (see "Upright
  // screens"), and goes on only once neither holds.
  function holdGame() {
    const held = pageHidden || waitingToTurn;
    if (held === gameHeld) return;
    gameHeld = held;
    const audio = gameAudio();
    if (audio && held) audio.suspend();
    else if (audio && (!navigator.userActivation || navigator.userActivation.hasBeenActive)) resumeAudio();
    if (state.status === 'running') game.setHidden(held);
  }
  document.addEventListener('visibilitychange', () => setHidden(document.visibilityState === 'hidden'));
  window.addEventListener('pagehide', () => setHidden(true));
  window.addEventListener('pageshow', () => setHidden(document.visibilityState === 'hidden'));
  listenForActivation();

  // ---- Upright screens --------------------------------------------------------------
  // The game's view is landscape. On an upright page where it would fill less than a
  // third of the page (a phone: 21 % at 390 × 844, 32 % at 320 × 568) a picture of a
  // device turning covers the page (#turn, web/index.html) and the game stands still
  // until the page is turned; a touch on the picture reaches nothing. Where it fills more
  // (a tablet: 48 % at 820 × 1180, 56 % at 768 × 1024) the game plays letterboxed, and
  // the bars take the colour of the top of the scene's background, in the game's own
  // clear (twinday_set_bar_colour) and on the page behind it.
  const TURN_BELOW_SHARE = 1 / 3;
  const BAR_COLOURS = {  // 0xRRGGBB, the background's top rows
    MainMenu: 0xfee5f0, Bath: 0xe9f8fd, Dressup: 0xe9f8fd, Eat: 0xfffbe7,
    Play: 0xf1e9ff, Sleep: 0x8b80d6, Lose: 0xb8a8ef, Certificate: 0xb8a8ef };
  const PAGE_COLOUR = 0xffe6f1;  // the page's own, until a scene shows
  const turnPicture = document.getElementById('turn');

  // The share of the page the view fills, letterboxed into it.
  function shareFilled(page, view) {
    const scale = Math.min(page.width / view.width, page.height / view.height);
    return (view.width * scale * view.height * scale) / (page.width * page.height);
  }
  function followShape() {
    const page = { width: window.innerWidth, height: window.innerHeight };
    const turn = page.height > page.width && shareFilled(page, state.view || viewFor(page)) < TURN_BELOW_SHARE;
    turnPicture.hidden = !turn;
    state.waitingToTurn = turn;
    if (turn === waitingToTurn) return;
    waitingToTurn = turn;
    holdGame();
  }
  window.addEventListener('resize', followShape);
  window.addEventListener('orientationchange', followShape);
  for (const type of ['touchstart', 'touchmove', 'touchend', 'pointerdown', 'mousedown', 'click']) {
    turnPicture.addEventListener(type, (event) => event.preventDefault(), { passive: false });
  }

  function colourBars() {
    const colour = BAR_COLOURS[state.scene] ?? PAGE_COLOUR;
    document.body.style.background = `#${colour.toString(16).padStart(6, '0')}`;
    if (state.status === 'running') game.setBarColour(colour);
  }

  // ---- Assets -----------------------------------------------------------------------
  // ---- Loading, counted ---------------------------------------------------------------
  // What the game needs before its first frame, its code and the first scene's files, is
  // counted byte by byte as it arrives; the index gives the sizes (bytes that arrived
  // before it are counted once it is here).
  const loading = { received: 0, total: 0 };
  function countBytes(count) {
    loading.received += count;
    if (loading.total) drawProgress(Math.min(1, loading.received / loading.total));
  }
  // A response whose body counts its bytes on their way through (typed as `type`).
  async function fetchCounted(url, type) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    const counter = new TransformStream({
      transform(chunk, out) {
        countBytes(chunk.byteLength);
        out.enqueue(chunk);
      },
    });
    return new Response(response.body.pipeThrough(counter), { headers: { 'Content-Type': type } });
  }

  async function fetchBytes(url, counted = false) {
    const response = counted ? await fetchCounted(url, 'application/octet-stream') : await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  // Fetches a group's files (of the picture set in use), each handed to `keep` with its
  // name in the assets folder as it arrives; one that fails is logged and left out (the game
  // shows a placeholder for it).
  async function fetchGroup(group, keep, counted) {
    await Promise.all(group.files.map(async (file) => {
      try {
        keep(fileOf(file), await fetchBytes(urlOf(file), counted));
      } catch (e) {
        console.error(`twinday: cannot fetch ${urlOf(file)}: ${e}`);
      }
    }));
  }

  function intoFileSystem(name, bytes) {
    FS.writeFile(`${paths.assets}/${name}`, bytes);
  }

  // The first scene's files are fetched beside the game's code, before its file system
  // exists: they are held here and written in before the game starts (which is before
  // it can ask whether they are here).
  // A game that starts past the menu needs that scene's files too (and the menu's, whose
  // music it plays).
  // Files marked "later" in assets.json (the menu's music) are not waited for: they are
  // fetched once the first frame is drawn (fetchLater) and the game plays them when they
  // are here.
  // Of the pictures drawn for each shape of view only the one the view shows is waited
  // for (notShown): the others follow the first frame too.
  function fetchFirstScene(index, startScene) {
    const groups = index.groups.filter((g, i) => i === 0 || g.scene === startScene).map((g) => {
      for (const file of g.files.filter((f) => f.later)) arriving.set(fileOf(file), file);
      afterFirstFrame.push(...g.files.filter((f) => notShown.has(f.name)));
      return { ...g, files: g.files.filter((f) => !f.later && !notShown.has(f.name)) };
    });
    const sizes = [...groups.flatMap((g) => g.files.map((f) => ({ bytes: bytesOf(f) }))), ...(index.code || [])];
    loading.total = sizes.reduce((sum, f) => sum + f.bytes, 0);
    countBytes(0);
    const held = [];
    // The pictures of the scene the game opens are decoded as they arrive.
    const pictures = new Set(picturePaths(openingScene(startScene)));
    const hold = (name, bytes) => {
      held.push([name, bytes]);
      const file = `${paths.assets}/${name}`;
      if (pictures.has(file)) decodePicture(file, () => bytes.slice());
    };
    return Promise.all(groups.map((g) => fetchScene(g, hold, true))).then(() => held);
  }

  // ---- Files after the first frame -------------------------------------------------
  // The game asks whether a file it lacks is on its way (fileOnItsWay: the engine's audio
  // then counts the music as playing) and is told when it is here (game.musicArrived), or
  // that it did not come (it then logs it as missing). They go before the later scenes'.
  const arriving = new Map();  // name in the assets folder → its entry of assets.json
  const afterFirstFrame = [];  // entries of assets.json: pictures for views of other shapes
  let firstFrameDrawn;
  const firstFrame = new Promise((resolve) => { firstFrameDrawn = resolve; });
  async function fetchLater() {
    await firstFrame;
    const fetchInto = async (name, file) => {
      try {
        intoFileSystem(name, await fetchBytes(urlOf(file)));
      } catch (e) {
        console.error(`twinday: cannot fetch ${urlOf(file)}: ${e}`);
      }
    };
    await Promise.all([...[...arriving].map(async ([name, file]) => {
      await fetchInto(name, file);
      arriving.delete(name);
      game.musicArrived(name);
    }), ...afterFirstFrame.map((file) => fetchInto(fileOf(file), file))]);
  }

  // ---- Pictures drawn for each shape of view ----------------------------------------
  // A scene may have a picture drawn for each shape of view (assets.json "shapes"): for
  // the 4:3 views the game was drawn for, for the wide ones drawn for, and for views of
  // every other shape; a view shows one of each. The game's own rule (app/ScreenLayout.h,
  // its constants written into the index by the build), with its float arithmetic.
  let notShown = new Set();  // names of the pictures the view does not show
  function chooseShapes(shapes, view) {
    const exact = shapes.exactViews.some(([w, h]) => w === view.width && h === view.height);
    const short = Math.min(view.width, view.height);
    const wide = short > 0 && Math.max(view.width, view.height) >= Math.fround(Math.fround(shapes.wideAspect) * short);
    const shown = !exact ? 'other' : wide ? 'wide' : 'fourThree';
    // A picture may be drawn for two shapes (the rooms' for both views drawn for).
    notShown = new Set(shapes.pictures.flatMap((table) =>
      Object.values(table).filter((name) => name !== table[shown])));
  }

  // Each scene's files are fetched once; a scene the game asks for jumps the queue.
  const sceneFetches = new Map();  // scene name → promise of its files
  let sceneGroups = [];
  const spinning = progress.animate([{ transform: 'rotate(0turn)' }, { transform: 'rotate(1turn)' }],
    { duration: 1200, iterations: Infinity });
  spinning.cancel();
  function fetchScene(group, keep = intoFileSystem, counted = false) {
    if (!sceneFetches.has(group.scene)) sceneFetches.set(group.scene, fetchGroup(group, keep, counted));
    return sceneFetches.get(group.scene);
  }

  function stopWaiting() {
    state.waitingFor = null;
    spinning.cancel();
    progress.style.display = 'none';
  }

  async function prefetchRest(index) {
    await fetchLater();
    for (const group of index.groups.slice(1)) await fetchScene(group);
  }

  // ---- Pictures decoded by the browser ----------------------------------------------
  // The browser decodes every picture the game shows (web/decoder.js) and the game takes
  // their pixels ready, by file name (takeDecoded, asked by web/main.cpp): the game's code
  // has no decoder of its own. The work runs in a worker, off the page's thread, where the
  // browser's workers can draw; elsewhere (no OffscreenCanvas in workers: older Safari)
  // decoder.js is loaded into the page and does it on the page's thread. A scene's
  // pictures are decoded once its files are here: the menu's beside the game's code,
  // each next scene of the day's while the child plays the one before. The game takes a
  // picture's pixels once; those it did not take (it still had the picture) go once the
  // scene has opened. A file the browser cannot decode is answered with the browser's
  // reason, which the game logs as it shows its placeholder.
  const decoded = new Map();   // path in the assets folder → { width, height, pixels } or { error }
  const decodes = new Map();   // path → its decoding, while it runs
  const answers = new Map();   // worker message id → its work's resolve
  let nextWork = 0;
  // The worker once it has said it can draw, else null: the work is then done here.
  const pictureWorker = new Promise((resolve) => {
    if (typeof Worker === 'undefined') return resolve(null);
    const worker = new Worker('decoder.js');
    worker.onmessage = ({ data }) => {
      if ('canDraw' in data) resolve(data.canDraw ? worker : null);
      else answers.get(data.id)(data);
    };
    worker.onerror = () => resolve(null);
  }).then((worker) => {
    if (!worker) console.debug('twinday: the pictures are decoded on the page\'s thread (its workers cannot draw)');
    return worker;
  });
  let onPage = null;  // decoder.js loaded into the page, once it is needed
  function pageWork() {
    onPage ||= new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'decoder.js';
      script.onload = () => resolve(TwinDayPictures);
      script.onerror = () => reject(new Error('decoder.js did not load'));
      document.head.appendChild(script);
    });
    return onPage;
  }
  // The message's work, { id, ... } answered: in the worker (which takes what `moved`
  // names) or here.
  async function pictureWork(message, moved) {
    const worker = await pictureWorker;
    if (worker) {
      const id = nextWork++;
      return new Promise((resolve) => {
        answers.set(id, (answer) => {
          answers.delete(id);
          resolve(answer);
        });
        worker.postMessage({ id, ...message }, moved);
      });
    }
    try {
      return (await (await pageWork()).work(message))[0];
    } catch (e) {
      return { error: String(e) };
    }
  }
  let scenePictures = {};      // scene → the names of its pictures (assets.json)
  let sceneSounds = {};        // scene → the names of its sound effects (assets.json)
  const fileEntries = new Map();  // file name → its entry of assets.json
  // The names of the scene's pictures the view shows, and their paths in the assets folder.
  const pictureNames = (scene) => (scenePictures[scene] || []).filter((n) => fileEntries.has(n) && !notShown.has(n));
  const pathOf = (name) => `${paths.assets}/${fileOf(fileEntries.get(name))}`;
  const picturePaths = (scene) => pictureNames(scene).map(pathOf);

  // The scene the game opens with: the one it was asked for if there is one of that name
  // (it opens the menu for any other), else the menu.
  const openingScene = (asked) => (sceneGroups.some((g) => g.scene === asked) ? asked : sceneGroups[0].scene);

  // Decodes the file (its bytes from read(), given away: the worker takes them) into
  // `decoded`, unless it is there or on its way; `file` is kept with the pixels (which
  // file of the game's folder they are of).
  const decodedEver = new Set();  // every path decoded since the page opened, for a driver
  function decodePicture(path, read, file = null) {
    if (decoded.has(path)) return Promise.resolve();
    if (!decodes.has(path)) {
      decodedEver.add(path);
      const bytes = read();
      decodes.set(path, pictureWork({ bytes }, [bytes.buffer]).then((d) => {
        decodes.delete(path);
        decoded.set(path, d.error ? { error: `the browser cannot decode it: ${d.error}`, file }
          : { width: d.width, height: d.height, pixels: new Uint8Array(d.pixels), file });
      }));
    }
    return decodes.get(path);
  }

  // The photo in the game's folder, which the certificate shows: the pixels the page
  // saved it from while the file is that one, else the file decoded before the scene
  // opens (a photo kept from an earlier visit, a file changed since). False while it is
  // not ready: its decoding has started.
  const SHOWS_THE_PHOTO = 'Certificate';
  const fileNow = (path) => {
    const now = FS.analyzePath(path);
    return now.exists ? { mtime: now.object.timestamp, size: FS.stat(path).size } : null;
  };
  const sameFile = (a, b) => Boolean(a && b && a.mtime === b.mtime && a.size === b.size);
  function photoReady() {
    const now = fileNow(paths.capture);
    if (!now || stillSaved(paths.capture)) return true;
    const photo = decoded.get(paths.capture);
    if (photo && sameFile(photo.file, now)) return true;
    decoded.delete(paths.capture);
    if (!decodes.has(paths.capture)) {
      decodePicture(paths.capture, () => FS.readFile(paths.capture), now).then(() => endWait(SHOWS_THE_PHOTO));
    }
    return false;
  }

  // ---- Pictures the game saves ------------------------------------------------------
  // The photo, the certificate and a script's shots are encoded as PNG by the browser in
  // the pictures worker, off the page's thread (on it where workers cannot draw); the
  // file is then replaced whole (written beside and renamed) and the game told
  // (game.pictureSaved), in the order it asked. The game holds its frames until then
  // (web/main.cpp). The pixels come as the game read them, or (WebGL 2) promised, read
  // from the GPU without waiting and handed over once there. The pixels of the last
  // picture saved are kept for the game's next opening of that file (the certificate
  // shows the photo), as long as the file is still the one saved.
  let savesInOrder = Promise.resolve();
  let lastSaved = null;  // { path, width, height, pixels, file: { mtime, size } }
  const stillSaved = (path) => {
    if (!lastSaved || lastSaved.path !== path) return null;
    if (!sameFile(fileNow(path), lastSaved.file)) lastSaved = null;
    return lastSaved;
  };
  function savePicture(path, pixels, width, height, withAlpha) {
    const asked = performance.now();
    const own = pixels instanceof Promise ? pixels : Promise.resolve(pixels.slice());
    const encoded = own.then((copy) => pictureWork({ encode: { width, height, withAlpha, pixels: copy.buffer } },
      [copy.buffer]), (e) => ({ error: String(e) }));
    savesInOrder = savesInOrder.then(() => encoded).then((answer) => {
      if (answer.error) throw new Error(answer.error);
      FS.writeFile(`${path}.saving`, new Uint8Array(answer.png));
      FS.rename(`${path}.saving`, path);
      lastSaved = { path, width, height, pixels: new Uint8Array(answer.pixels), file: fileNow(path) };
      return 1;
    }).catch((e) => {
      console.error(`twinday: cannot save the picture ${path}: ${e}`);
      return 0;
    }).then((ok) => {
      if (figures.frameWork) (figures.pictureSaves ||= []).push(Math.round(performance.now() - asked));
      game.pictureSaved(ok);
    });
    return true;
  }

  // The game's question for a file it opens: the decoded pixels (or why there are none),
  // of the file as it is now; then given up to it.
  function decodedFor(path) {
    const saved = stillSaved(path);
    if (saved) return saved;
    const picture = decoded.get(path);
    return picture && (!picture.file || sameFile(picture.file, fileNow(path))) ? picture : null;
  }
  function takeDecoded(path) {
    const picture = decodedFor(path);
    decoded.delete(path);
    if (picture === lastSaved) lastSaved = null;
    return picture;
  }

  // Fetches what the scene needs (its files lie in its own group and the earlier ones)
  // and decodes its pictures. Once, until the game has opened it.
  const preparing = new Map();  // scene → its preparing
  const prepared = new Set();
  function prepareScene(scene) {
    if (!preparing.has(scene)) {
      const last = sceneGroups.findIndex((g) => g.scene === scene);
      preparing.set(scene, Promise.all(sceneGroups.slice(0, last + 1).map((g) => fetchScene(g)))
        .then(() => Promise.all(picturePaths(scene).filter((path) => FS.analyzePath(path).exists)
          .map((path) => decodePicture(path, () => FS.readFile(path)))))
        .then(() => {
          prepared.add(scene);
          endWait(scene);
        }));
    }
    return preparing.get(scene);
  }

  // The scene has opened: what it did not take goes, and the next one of the day is
  // decoded while the child plays this one; the game then makes its textures a few a
  // frame (nextPictureAhead) and decodes its sounds (nextSoundAhead).
  let ahead = [];  // [name, path] of the next scene's pictures, decoded, for the game
  let aheadFor = null;  // that scene
  let soundsAhead = [];  // names of the next scene's sound effects, here, for the game
  function sceneOpened(scene) {
    preparing.delete(scene);
    prepared.delete(scene);
    ahead = [];
    aheadFor = null;
    soundsAhead = [];
    setTimeout(() => {
      const waiting = new Set([...prepared, ...preparing.keys()].flatMap(picturePaths));
      for (const path of picturePaths(scene)) if (!waiting.has(path)) decoded.delete(path);
      const next = sceneGroups[(sceneGroups.findIndex((g) => g.scene === scene) + 1) % sceneGroups.length];
      if (!next || next.scene === scene) return;
      prepareScene(next.scene).then(() => {
        ahead = pictureNames(next.scene).map((n) => [n, pathOf(n)]);
        aheadFor = next.scene;
        soundsAhead = (sceneSounds[next.scene] || []).filter((n) => FS.analyzePath(`${paths.assets}/${n}`).exists);
      });
    }, 0);
  }
  function nextPictureAhead() {
    while (ahead.length) {
      const [name, path] = ahead.shift();
      if (decoded.has(path)) return name;
    }
    return null;
  }
  const nextSoundAhead = () => soundsAhead.shift() || null;
  const picturesAheadLeft = (scene) => aheadFor === scene && ahead.some(([, path]) => decoded.has(path));

  // The ring over a game that waits for this scene goes once all it waits for is here.
  function endWait(scene) {
    const photo = scene !== SHOWS_THE_PHOTO || !decodes.has(paths.capture);
    if (state.waitingFor === scene && prepared.has(scene) && photo) stopWaiting();
  }

  // Asked by the game before it builds a scene: are its files here and its pictures
  // decoded? When not, that is done next and the progress ring turns over the game
  // until it is.
  function sceneReady(scene) {
    const group = sceneGroups.find((g) => g.scene === scene);
    const photo = scene !== SHOWS_THE_PHOTO || photoReady();
    if (!group || (prepared.has(scene) && photo)) {
      if (state.waitingFor) stopWaiting();  // the child went elsewhere meanwhile
      if (group) sceneOpened(scene);
      return true;
    }
    if (state.waitingFor !== scene) {
      state.waitingFor = scene;
      drawProgress(0.75);
      progress.style.display = '';
      spinning.play();
      prepareScene(scene);
    }
    return false;
  }

  // ---- The offline copy -------------------------------------------------------------
  // Once the game runs and has its files, the worker (sw.js) keeps the whole build in the
  // browser for the next start, network or not; a newer build on the server replaces it
  // whole the next time the game opens. Without it the game still plays from the network.
  function keepOffline() {
    if (!('serviceWorker' in navigator)) {
      console.warn('twinday: this browser keeps no offline copy (no service workers here)');
      return;
    }
    // The worker keeps the picture set this page uses.
    navigator.serviceWorker.register(`sw.js?pictures=${sharpPictures ? '2x' : '1x'}`).catch((e) => {
      console.warn(`twinday: no offline copy: ${e}`);
    });
  }

  // ---- Storage ----------------------------------------------------------------------
  // The game's folder (paths.game) is kept in IndexedDB (Emscripten's IDBFS). Copies to the
  // database go once per burst of writes, after each settings write or capture, and only
  // once what was kept has been read: copying back a folder that failed to load would
  // replace the kept settings and pictures with an empty one.
  //  - A copy writes only what this page changed or deleted since it last read or wrote
  //    the database: a second tab, open since before the first one switched the sound
  //    off, must not write its stale settings back when it keeps a photo, nor delete
  //    what the other tab added. (Not one tab owning the game: a child plays in
  //    whichever tab is in front, and each tab's own changes must still be kept.)
  //  - A copy the database refuses (storage full) or that never answers is logged and
  //    tried again later, waiting longer after each failure; the page reports whether
  //    its copies are kept (TwinDayPage.storage), which the grown-ups' corner shows.
  //  - When the page is hidden its copy is made at once; when it is put away (pagehide:
  //    the browser may keep it frozen in its back/forward cache) a copy still running is
  //    abandoned and the connections closed, so that the next page of the game, in this
  //    tab or another, can open the database; a page shown again copies what is left.
  //  - A database that does not open within STORAGE_OPEN_MS is reported and the game
  //    starts with its defaults, written nowhere; a late answer changes nothing.
  const STORAGE_OPEN_MS = 4000;
  const SYNC_ANSWER_MS = 15000;
  const RETRY_MS = [1000, 4000, 15000, 60000];
  const storage = {
    state: 'opening',   // opening | kept | failing | none
    failures: 0,        // copies refused in a row
    keptAt: 0,          // performance.now() when the last good copy started
    error: null,
  };
  let storageLoaded = false;
  let syncWanted = false;   // something written since the copy that is running started
  let syncRunning = false;
  let retryTimer = null;
  let putAway = false;      // the page is hidden in the back/forward cache
  const liveTransactions = new Set();
  let known = new Map();    // path → mtime of what the database holds, as this page saw it
  let current = null;       // the copy running: { fail(reason) }

  // Every transaction IDBFS makes is noted, so that a copy still running can be
  // abandoned and a refused one (its error handler does not answer) is seen.
  function watchDatabase(db) {
    if (db.twindayWatched) return;
    db.twindayWatched = true;
    const transaction = db.transaction.bind(db);
    db.transaction = (...args) => {
      const tx = transaction(...args);
      liveTransactions.add(tx);
      const over = () => liveTransactions.delete(tx);
      tx.addEventListener('complete', over);
      // IDBFS's own handlers swallow a refused write (and then report success).
      const refused = (error) => {
        if (current) current.fail(error ? `${error.name}: ${error.message}` : 'the copy was abandoned');
      };
      tx.addEventListener('error', (event) => refused(event.target.error));
      tx.addEventListener('abort', () => {
        over();
        refused(tx.error);
      });
      return tx;
    };
  }
  function watchStorage() {
    const getDB = IDBFS.getDB;
    IDBFS.getDB = (name, callback) => getDB(name, (err, db) => {
      if (db) watchDatabase(db);
      callback(err, db);
    });
    // Writing out, the page's folder holds only what this page changed: an unchanged
    // file is given the database's own time (nothing to copy), and a file this page
    // never saw is kept (no deletion of another tab's work).
    const reconcile = IDBFS.reconcile;
    IDBFS.reconcile = (src, dst, callback) => {
      if (src.type !== 'local') return reconcile(src, dst, callback);
      // (A file this page did not change that another tab deleted stays deleted.)
      const entries = {};
      for (const [path, e] of Object.entries(src.entries)) {
        const unchanged = known.get(path) === e.timestamp.getTime();
        if (!unchanged) entries[path] = e;
        else if (dst.entries[path]) entries[path] = dst.entries[path];
      }
      for (const [path, e] of Object.entries(dst.entries)) {
        if (!entries[path] && !known.has(path)) entries[path] = e;
      }
      return reconcile({ ...src, entries }, dst, (err) => {
        if (!err) known = timesOf(src.entries);
        callback(err);
      });
    };
  }
  const timesOf = (entries) => new Map(Object.entries(entries).map(([p, e]) => [p, e.timestamp.getTime()]));
  function noteLoaded() {
    IDBFS.getLocalSet(FS.lookupPath(paths.game).node.mount, (err, set) => {
      if (!err) known = timesOf(set.entries);
    });
  }

  // One copy to the database, settled by IDBFS's answer, a refused transaction or a
  // deadline, whichever comes first.
  function copyOnce() {
    return new Promise((resolve, reject) => {
      let settled = false;
      const settle = (reason) => {
        if (settled) return;
        settled = true;
        clearTimeout(deadline);
        current = null;
        if (reason) reject(new Error(reason));
        else resolve();
      };
      const deadline = setTimeout(() => settle(`no answer within ${SYNC_ANSWER_MS / 1000} s`), SYNC_ANSWER_MS);
      current = { fail: settle };
      FS.syncfs(false, (err) => settle(err ? String(err.message || err.name || err) : null));
    });
  }

  function runSync() {
    if (syncRunning || putAway || retryTimer || !storageLoaded) return;
    syncRunning = true;
    syncWanted = false;
    const started = performance.now();
    copyOnce().then(() => {
      if (storage.failures) console.log(`twinday: browser storage keeps the game's files again`);
      storage.state = 'kept';
      storage.failures = 0;
      storage.error = null;
      storage.keptAt = started;
    }, (e) => {
      syncWanted = true;
      if (putAway) return;  // abandoned on purpose; copied again when the page is back
      storage.state = 'failing';
      storage.error = e.message;
      storage.failures += 1;
      const wait = RETRY_MS[Math.min(storage.failures, RETRY_MS.length) - 1];
      console.error(`twinday: cannot keep the game's files in the browser (${e.message}); ` +
          `trying again in ${wait / 1000} s`);
      retryTimer = setTimeout(() => {
        retryTimer = null;
        runSync();
      }, wait);
    }).finally(() => {
      syncRunning = false;
      if (syncWanted && !retryTimer) runSync();
    });
  }

  function syncStorage() {
    syncWanted = true;
    if (syncRunning || retryTimer || !storageLoaded) return;
    setTimeout(runSync, 100);
  }

  // Reads what was kept, within STORAGE_OPEN_MS; the run dependency goes either way.
  function loadStorage() {
    watchStorage();
    addRunDependency('twinday-storage');
    let answered = false;
    const giveUp = setTimeout(() => {
      answered = true;
      storage.state = 'none';
      storage.error = `the database did not open within ${STORAGE_OPEN_MS / 1000} s`;
      console.error(`twinday: no browser storage (${storage.error}); the game starts with its defaults ` +
          'and keeps nothing this time');
      removeRunDependency('twinday-storage');
    }, STORAGE_OPEN_MS);
    FS.syncfs(true, (err) => {
      if (answered) {
        console.warn('twinday: the browser storage answered too late; it is left as it is');
        return;
      }
      answered = true;
      clearTimeout(giveUp);
      if (err) {
        storage.state = 'none';
        storage.error = String(err.message || err.name || err);
        console.error(`twinday: no browser storage (${storage.error}); settings last until the page closes`);
      } else {
        storageLoaded = true;
        storage.state = 'kept';
        noteLoaded();
      }
      removeRunDependency('twinday-storage');
    });
  }

  // Put away in the back/forward cache: abandon what runs, close every connection (a
  // page that goes for good lets its last copy finish). IDBFS opens again when asked.
  function putStorageAway(event) {
    if (!event.persisted) return;
    putAway = true;
    clearTimeout(retryTimer);
    retryTimer = null;
    for (const tx of liveTransactions) {
      try { tx.abort(); } catch (e) { /* already over */ }
    }
    liveTransactions.clear();
    if (typeof IDBFS !== 'undefined') {
      for (const [name, db] of Object.entries(IDBFS.dbs)) {
        db.close();
        delete IDBFS.dbs[name];
      }
    }
  }

  // A page may be closed at any moment: what is written is copied once more then.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden' && state.status === 'running') {
      syncWanted = true;
      runSync();
    }
  });
  window.addEventListener('pagehide', putStorageAway);
  window.addEventListener('pageshow', (event) => {
    if (!event.persisted) return;
    putAway = false;
    if (syncWanted) runSync();
  });

  // ---- From the game ----------------------------------------------------------------
  function traceLine(line) {
    if (keepTrace) traceLines.push(line);
  }

  // The scene on show, by its class name: the page keeps it for a page opened again and
  // colours the bars by it.
  function sceneShown(name) {
    state.scene = name;
    keepPlace();
    colourBars();
    requestAnimationFrame(firstFrameDrawn);
    if (figures.firstMenuFrameMs === undefined && name === 'MainMenu') {
      requestAnimationFrame(() => { figures.firstMenuFrameMs = Math.round(performance.now()); });
    }
  }

  function ended(status) {
    state.status = 'ended';
    state.ended = status;
  }

  TwinDayContract.listen({
    traceLine,
    sceneShown,
    message: (title, text) => { state.message = { title, text }; },
    // A setting, a capture, or the host's word on a picture (the game then deletes the
    // copy it kept until then) changed the game's folder.
    filesChanged: syncStorage,
    ended,
    sceneFilesHere: sceneReady,
    timesFrames: () => Array.isArray(figures.frameWork),
    frameWork: (frame, start, ms) => figures.frameWork.push([frame, start, ms]),
    decodedPicture: decodedFor,
    takeDecodedPicture: takeDecoded,
    nextPictureAhead,
    picturesAheadLeft,
    nextSoundAhead,
    viewShows: (picture) => !notShown.has(picture),
    fileOnItsWay: (name) => arriving.has(name),
    savePicture,
  });

  // ---- Where the child was ----------------------------------------------------------
  // A tablet throws away pages behind others; opened again within half an hour the game
  // starts at the beginning of the scene the child was in (as its Back button would give
  // it). The place is {scene, time} in localStorage, written when a scene shows and when
  // the page is hidden. After the certificate the day is over: the menu opens, as it
  // does for an older place, one that cannot be read, or a page that plays a script.
  const PLACE_KEY = 'twinday-place';
  const PLACE_KEPT_MS = 30 * 60 * 1000;
  const NOT_RETURNED_TO = ['MainMenu', 'Certificate'];
  function keepPlace() {
    if (!state.scene) return;
    try {
      localStorage.setItem(PLACE_KEY, JSON.stringify({ scene: state.scene, time: Date.now() }));
    } catch (e) {
      console.error(`twinday: cannot keep the scene on show (${e}); a page opened again starts at the menu`);
    }
  }
  // The scene to start at, or null for the menu.
  function placeToReturnTo() {
    let place = null;
    try {
      place = JSON.parse(localStorage.getItem(PLACE_KEY));
    } catch (e) {
      console.error(`twinday: the kept scene cannot be read (${e}); starting at the menu`);
    }
    if (!place || typeof place.scene !== 'string' || typeof place.time !== 'number') return null;
    const age = Date.now() - place.time;
    if (age < 0 || age > PLACE_KEPT_MS || NOT_RETURNED_TO.includes(place.scene)) return null;
    return place.scene;  // the game checks the name
  }

  // ---- For a driver (browser tests) -------------------------------------------------
  // What the script waits for, with touch points in page coordinates (CSS pixels).
  function wanted() {
    // The module's exports exist before its runtime does: calling one then throws.
    if (state.status !== 'running') return { kind: 'loading' };
    const w = game.wanted();
    if (w.kind === 'touch') {
      // The view is fitted into the canvas with its aspect kept, bars where they differ.
      const box = canvas.getBoundingClientRect();
      const scale = Math.min(box.width / state.view.width, box.height / state.view.height);
      w.pageX = box.left + (box.width - state.view.width * scale) / 2 + w.x * scale;
      w.pageY = box.top + (box.height - state.view.height * scale) / 2 + w.y * scale;
    }
    return w;
  }

  async function start() {
    state.canvas = fitCanvas();
    state.view = viewFor(state.canvas);
    followShape();
    choosePictureSet(state.canvas);
    const args = ['--size', `${state.canvas.width}x${state.canvas.height}`];
    if (scriptName) {
      // Only a file beside the page: the address cannot make the game read anything else.
      if (!/^[A-Za-z0-9][A-Za-z0-9._-]*$/.test(scriptName)) throw new Error(`bad script name "${scriptName}" (a plain file name)`);
      args.push('--script', paths.script);
      if (touchesFromPage) args.push('--touches-from-page');
    }
    const startScene = scriptName ? null : placeToReturnTo();
    if (startScene) args.push('--start-scene', startScene);
    // The index, the first scene's files, the script and the game's code all travel at once.
    const indexLoaded = fetch('assets.json').then((response) => {
      if (!response.ok) throw new Error(`assets.json: ${response.status} ${response.statusText}`);
      return response.json();
    });
    const firstScene = indexLoaded.then((index) => {
      sceneGroups = index.groups;
      scenePictures = index.pictures || {};
      sceneSounds = index.sounds || {};
      if (index.shapes) chooseShapes(index.shapes, state.view);
      for (const group of index.groups) for (const file of group.files) fileEntries.set(file.name, file);
      return fetchFirstScene(index, startScene);
    });
    const scriptLoaded = scriptName ? fetchBytes(`scripts/${scriptName}`) : Promise.resolve(null);
    const filesLoaded = Promise.all([firstScene, scriptLoaded]);
    // The game's code, counted: the compiled part is compiled as it arrives.
    const wasmLoaded = fetchCounted('twinday.wasm', 'application/wasm');
    wasmLoaded.catch(() => {});  // said when the code is compiled
    const codeLoaded = fetchCounted('twinday.js', 'text/javascript').then((r) => r.text());
    drawProgress(0);
    window.Module = {
      canvas,
      arguments: args,
      // The game's log lines are for developers: the console's debug level.
      print: (text) => console.debug(text),
      printErr: (text) => console.debug(text),
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiateStreaming(wasmLoaded, imports).then(
          (result) => receive(result.instance, result.module),
          (e) => {
            console.error(`twinday: the game's code cannot start: ${e}`);
            state.status = 'failed';
          });
        return {};
      },
      preRun: [() => {
        FS.mkdir(paths.assets);
        FS.mkdir(`${paths.assets}/2x`);
        FS.mkdir(paths.game);
        FS.mount(IDBFS, {}, paths.game);
        loadStorage();
        // Without its first scene or its script the game does not start; start() says why.
        addRunDependency('twinday-files');
        filesLoaded.then(([held, script]) => {
          for (const [name, bytes] of held) intoFileSystem(name, bytes);
          if (script) FS.writeFile(paths.script, script);
          // The first scene is built before the first frame: its pictures are decoded first.
          prepareScene(openingScene(startScene)).then(() => removeRunDependency('twinday-files'));
        }, () => {});
      }],
      onRuntimeInitialized: () => {
        progress.style.display = 'none';
        state.status = 'running';
        indexLoaded.then(prefetchRest).then(keepOffline);
      },
      // The game has started (its audio is open): a page hidden (or to be turned) meanwhile
  // stops it now.
      postRun: [() => {
        watchAudio();
        if (!gameHeld) return;
        if (gameAudio()) gameAudio().suspend();
        game.setHidden(true);
      }],
    };
    const code = document.createElement('script');
    code.textContent = await codeLoaded;
    document.body.appendChild(code);
    await filesLoaded;
  }

  // A game that cannot start says why on the page, in place of the ring.
  function showProblem(text) {
    spinning.cancel();
    progress.style.display = 'none';
    const note = document.createElement('p');
    note.id = 'problem';
    note.setAttribute('role', 'alert');
    note.style.cssText = 'position:absolute;margin:1em;padding:1em;max-width:30em;border-radius:1em;' +
        'background:#fff6fa;color:#7a4a3a;font:18px/1.4 system-ui,sans-serif;text-align:center';
    note.textContent = text;
    document.body.appendChild(note);
  }

  start().catch((e) => {
    console.error(`twinday: ${e}`);
    state.status = 'failed';
    state.problem = `The game cannot start: ${e.message || e}`;
    showProblem(state.problem);
  });

  return {
    state,
    figures,
    traceText: () => traceLines.map((l) => `${l}\n`).join(''),
    trace: () => traceLines.map((l) => JSON.parse(l)),
    pixelRatio,
    sharpPictures: () => sharpPictures,
    // The pictures the page has decoded (file names in the assets folder, 2x/ for the sharp set).
    picturesDecoded: () => [...decodedEver].map((p) => p.slice(paths.assets.length + 1)),
    wanted,
    release: game.release,
    keepStorage: syncStorage,  // the album deleted a file of the game's folder
    storage,
    // Whether the game's files as they were at `date` are in the browser's storage.
    keptInStorage: (date) => storage.state === 'kept' &&
        date.getTime() <= performance.timeOrigin + storage.keptAt,
  };
})();
