// TwinDayContract — everything the page and the game say to each other, the page's side;
// the game's side is web/PageContract.h, and nothing else crosses between them.
//   paths     the page's file system as the game names it (folders without their last
//             slash): the build writes the names in from web/PageContract.h and
//             app/PhotoHandOff.h, so that each is written once;
//   fromGame  what the game's imports call: its events (a trace line, the scene on show,
//             a message, the game's folder changed, a picture handed to the host with its
//             kind, the end of the run) and its questions (a scene's files, the decoded
//             pictures, the pictures the view shows, a file on its way, a picture to
//             save, the frame timing, the host). Each goes to the page's handler of that
//             name (listen()); without one, a question is answered as by a page that has
//             every file and picture, decodes nothing, waits for no file, saves no picture
//             and times nothing;
//   game      the calls into the game, its exports (TWINDAY_PAGE_CALL in the header; the
//             build refuses a page script that names any other), once its runtime runs.
// Loaded before the page's other scripts. Main thread only.
'use strict';

const TwinDayContract = (() => {
  const paths = Object.freeze({
    assets: '@PAGE_ASSETS_FOLDER@',  // the files the page fetched for the game
    game: '@PAGE_GAME_FOLDER@',  // the game's folder, kept in the browser's storage
    script: '@PAGE_SCRIPT@',  // the script the page was given to play
    capture: '@PAGE_CAPTURE@',  // the picture the game has just written for the host
    keptPhotos: '@PAGE_KEPT_PHOTOS@',  // the game's copies of pictures no host confirmed
  });

  let page = {};             // the page's handlers, by the names below
  let pictureKind = null;    // what the capture file holds, as the game said handing it over

  const fromGame = {
    traceLine: (line) => page.traceLine?.(line),
    sceneShown: (name) => page.sceneShown?.(name),
    message: (title, text) => page.message?.(title, text),
    filesChanged: () => page.filesChanged?.(),
    // 'photo' or 'certificate', said just before the host is asked to keep it.
    pictureKept: (kind) => { pictureKind = kind; },
    ended: (status) => page.ended?.(status),
    // A no is the game waiting for the scene's files: the page fetches them first.
    sceneFilesHere: (scene) => (page.sceneFilesHere ? page.sceneFilesHere(scene) : true),
    timesFrames: () => Boolean(page.timesFrames?.()),
    frameWork: (frame, start, ms) => page.frameWork?.(frame, start, ms),
    // { width, height, pixels } of a picture decoded for this file, { error } for a file
    // the browser cannot decode, or null.
    decodedPicture: (path) => page.decodedPicture?.(path) ?? null,
    takeDecodedPicture: (path) => page.takeDecodedPicture?.(path) ?? null,
    nextPictureAhead: () => page.nextPictureAhead?.() ?? null,
    nextSoundAhead: () => page.nextSoundAhead?.() ?? null,
    // Whether pictures of this scene are still decoded for the game to make ahead.
    picturesAheadLeft: (scene) => Boolean(page.picturesAheadLeft?.(scene)),
    // Whether the view shows this picture (of those drawn for each shape of view, the
    // page has only the one for its own).
    viewShows: (picture) => (page.viewShows ? page.viewShows(picture) : true),
    // Whether this file (its name in the assets folder) follows the first frame and has
    // not come yet: game.musicArrived says when it has.
    fileOnItsWay: (name) => Boolean(page.fileOnItsWay?.(name)),
    // A picture the game saves (RGBA pixels as read back, premultiplied: a view of the
    // game's memory, valid during the call only, or the promise of an array of their own
    // still on their way from the GPU, rejected if they never come): true if the page
    // writes the file, answering each, in order, with game.pictureSaved; false: the game
    // encodes it itself.
    savePicture: (path, pixels, width, height, withAlpha) =>
      Boolean(page.savePicture?.(path, pixels, width, height, withAlpha)),
    // 1 asked, 0 no host on the page, -1 the host threw (said in the console).
    host: (method) => {
      if (typeof TwinDayHost === 'undefined' || typeof TwinDayHost.call !== 'function') return 0;
      try {
        TwinDayHost.call(method);
      } catch (e) {
        console.error(`twinday host: ${method} threw ${e}`);
        return -1;
      }
      return 1;
    },
  };

  // A call the host makes may come before the game's code is there: it is dropped.
  const gameLoaded = () => typeof Module !== 'undefined' && typeof Module._twinday_host_did === 'function';
  const game = {
    // What the script waits for: {kind: 'loading' | 'nothing' | 'touch' | 'shot' | 'finished', ...}.
    wanted: () => JSON.parse(UTF8ToString(Module._twinday_wanted())),
    pictureScale: () => Module._twinday_picture_scale(),
    release: () => Module._twinday_release(),
    setHidden: (hidden) => Module._twinday_set_hidden(hidden ? 1 : 0),
    setBarColour: (rgb) => Module._twinday_set_bar_colour(rgb),
    musicArrived: (name) => Module.ccall('twinday_music_arrived', null, ['string'], [name]),
    pictureSaved: (ok) => Module._twinday_picture_saved(ok ? 1 : 0),
    hostDid: (method, detail) => {
      if (gameLoaded()) Module.ccall('twinday_host_did', null, ['string', 'string'], [method, detail]);
    },
    hostAnswered: (method, done) => {
      if (gameLoaded()) Module.ccall('twinday_host_answered', null, ['string', 'number'], [method, done ? 1 : 0]);
    },
  };

  return {
    paths,
    fromGame,
    game,
    // The page gives its handlers once: { traceLine, sceneShown, ..., nextPictureAhead }.
    listen: (handlers) => { page = handlers; },
    pictureKind: () => pictureKind,
  };
})();
