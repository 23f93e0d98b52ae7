// The game's sound as a tablet gives it, measured at the speakers: no sound before the
// child has touched the page, sound from the first touch on, silence while the page is
// hidden (another app in front, the screen locked) and sound again once it is shown.
// The menu's music follows the first frame: on a slow line the menu shows without it,
// and it plays once it has come, touched or not before.
//
// The page is driven as a device: every gesture is a real touch (CDP), and the page is
// only read through a CDP session's Runtime.evaluate without a user gesture (Playwright's
// own evaluate is one, and would start the sound by itself). What reaches the speakers
// is measured by analysers beside every connection to the audio destination.
//
//   node sound-by-touch.test.mjs [BUILD_WEB_DIR]     (default: ../../build-web)
// Exit status 0 when every step heard what it should.
import assert from 'node:assert/strict';
import path from 'node:path';
import { askWithoutGesture, root, sendFile, testInNewBrowser, withinSeconds } from './harness.mjs';

const webDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const FLOOR = { x: 380, y: 700 };  // the menu's floor, clear of its buttons (1024 x 768 page)
const LISTEN_MS = 800;             // how long each step listens
const HEARD = 0.01;                // a peak above this is sound; the menu's music peaks near 0.3

// Before the page's own scripts: every node connected to the destination is also
// connected to an analyser, read whenever the context has rendered something new. A
// context that renders nothing (suspended) adds nothing: its speakers are silent.
function listenAtTheDestination() {
  const analysers = [];
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode) {
      const analyser = this.context.createAnalyser();
      analyser.fftSize = 2048;
      connect.call(this, analyser);
      analysers.push(analyser);
    }
    return connect.call(this, target, ...rest);
  };
  const heard = { peak: 0, renderedSeconds: 0 };
  let lastTime = null;
  setInterval(() => {
    if (!analysers.length) return;
    const time = analysers[0].context.currentTime;
    if (lastTime !== null && time > lastTime) {
      heard.renderedSeconds += time - lastTime;
      const samples = new Float32Array(2048);
      for (const analyser of analysers) {
        analyser.getFloatTimeDomainData(samples);
        for (const v of samples) heard.peak = Math.max(heard.peak, Math.abs(v));
      }
    }
    lastTime = time;
  }, 40);
  // What was heard since the last call.
  window.twindayHeard = () => {
    const out = { ...heard, state: analysers.length ? analysers[0].context.state : 'none' };
    heard.peak = 0;
    heard.renderedSeconds = 0;
    return out;
  };
}

// A page that another app covers: the browser says hidden and tells the page.
const setVisibility = (hidden) => `(() => {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => '${hidden ? 'hidden' : 'visible'}' });
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => ${hidden} });
  document.dispatchEvent(new Event('visibilitychange'));
})()`;

const MUSIC_URL = '/assets/sound%202.mp3';
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Each run: whether the music is held back by the server until a step lets it through,
// and its steps, each followed by what the speakers give while the game runs on.
const RUNS = [
  { name: 'sound by touch', holdMusic: false, steps: (page) => [
    { name: 'before any touch', act: async () => {}, sound: false },
    { name: 'first touch', act: page.touch, sound: true },
    { name: 'hidden', act: () => page.read(setVisibility(true)), sound: false, still: true },
    { name: 'shown again', act: () => page.read(setVisibility(false)), sound: true },
    { name: 'page left (pagehide)', act: () => page.read("window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: true }))"), sound: false, still: true },
    { name: 'page back (pageshow)', act: () => page.read("window.dispatchEvent(new PageTransitionEvent('pageshow', { persisted: true }))"), sound: true },
  ] },
  { name: 'music after the first frame', holdMusic: true, steps: (page) => [
    { name: 'before any touch, music away', act: async () => {}, sound: false },
    { name: 'first touch, music away', act: page.touch, sound: false },
    { name: 'the music arrives', act: page.letTheMusicThrough, sound: true },
  ] },
];

// The server holds the music back while `music.holding`; the held answers wait in it.
const music = { holding: false, held: [] };
const routes = {
  [MUSIC_URL]: (req, res) => {
    const send = () => sendFile(res, path.join(webDir, 'assets', 'sound 2.mp3'));
    if (music.holding) music.held.push(send);
    else send();
  },
};
const letTheMusicThrough = () => {
  music.holding = false;
  music.held.splice(0).forEach((send) => send());
};

await testInNewBrowser('sound by touch', webDir, routes, async (browser, base) => {
  const said = [];
  for (const run of RUNS) {
    letTheMusicThrough();
    music.holding = run.holdMusic;
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: true });
    await context.addInitScript(listenAtTheDestination);
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    const cdp = await context.newCDPSession(page);
    const read = (expression) => askWithoutGesture(cdp, expression);
    const listen = async () => {
      await read('twindayHeard()');
      await pause(LISTEN_MS);
      return read('({ ...twindayHeard(), frame: TwinDayPage.wanted().frame })');
    };
    const touch = async () => {
      const point = { ...FLOOR, id: 1, radiusX: 4, radiusY: 4, force: 1 };
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
      await pause(60);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    };
    await withinSeconds(60, page.goto(`${base}/`));
    for (let i = 0; ; i += 1) {
      if (await read('TwinDayPage.figures.firstMenuFrameMs !== undefined')) break;
      if (i > 600) throw new Error(`${run.name}: the menu did not show${music.holding ? ' while the music was away' : ''}`);
      await pause(50);
    }
    await pause(500);  // the menu's music has started, as far as the game knows
    assert.equal(await read('navigator.userActivation.hasBeenActive'), false, `${run.name}: nobody has touched the page yet`);

    const seen = [];
    for (const step of run.steps({ read, touch, letTheMusicThrough })) {
      await step.act();
      await pause(300);  // the context has had time to change state
      const first = await listen();
      const second = await listen();
      seen.push(`${step.name}: ${second.state}, peak ${second.peak.toFixed(3)} over ${second.renderedSeconds.toFixed(2)} s rendered`);
      console.log(`  ${seen.at(-1)}, frames ${first.frame} → ${second.frame}`);
      assert.equal(second.peak > HEARD, step.sound, `${run.name}, ${step.name}: ${step.sound ? 'sound' : 'silence'} at the speakers`);
      if (step.still) assert.equal(second.frame, first.frame, `${step.name}: the game stands still`);
      else if (step.sound) assert.ok(second.frame > first.frame, `${step.name}: the game runs`);
    }
    assert.deepEqual(errors, [], 'no errors on the page');
    await context.close();
    said.push(run.holdMusic ? 'the menu shows before its music, which plays once it has come'
      : 'silent before the first touch, sound from it, silent and still while hidden, sound again when shown');
  }
  return said.join('; ');
});
