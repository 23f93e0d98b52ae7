// The game's sound as a tablet gives it, measured at the speakers: no sound before the
// child has touched the page, sound from the first touch on, silence while the page is
// hidden (another app in front, the screen locked) and sound again once it is shown.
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
import { root, testInNewBrowser, withinSeconds } from './harness.mjs';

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

await testInNewBrowser('sound by touch', webDir, {}, async (browser, base) => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: true });
  await context.addInitScript(listenAtTheDestination);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  const cdp = await context.newCDPSession(page);
  const read = async (expression) => {
    const { result, exceptionDetails } = await cdp.send('Runtime.evaluate',
      { expression, returnByValue: true, userGesture: false });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
    return result.value;
  };
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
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
    if (i > 600) throw new Error('the menu did not show');
    await pause(50);
  }
  await pause(500);  // the menu's music has started, as far as the game knows
  assert.equal(await read('navigator.userActivation.hasBeenActive'), false, 'nobody has touched the page yet');

  // The sound table: each step, then what the speakers give while the game runs on.
  const steps = [
    { name: 'before any touch', act: async () => {}, sound: false },
    { name: 'first touch', act: touch, sound: true },
    { name: 'hidden', act: () => read(setVisibility(true)), sound: false, still: true },
    { name: 'shown again', act: () => read(setVisibility(false)), sound: true },
    { name: 'page left (pagehide)', act: () => read("window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: true }))"), sound: false, still: true },
    { name: 'page back (pageshow)', act: () => read("window.dispatchEvent(new PageTransitionEvent('pageshow', { persisted: true }))"), sound: true },
  ];
  const seen = [];
  for (const step of steps) {
    await step.act();
    await pause(300);  // the context has had time to change state
    const first = await listen();
    const second = await listen();
    seen.push(`${step.name}: ${second.state}, peak ${second.peak.toFixed(3)} over ${second.renderedSeconds.toFixed(2)} s rendered`);
    console.log(`  ${seen.at(-1)}, frames ${first.frame} → ${second.frame}`);
    assert.equal(second.peak > HEARD, step.sound, `${step.name}: ${step.sound ? 'sound' : 'silence'} at the speakers`);
    if (step.still) assert.equal(second.frame, first.frame, `${step.name}: the game stands still`);
    else if (step.sound) assert.ok(second.frame > first.frame, `${step.name}: the game runs`);
  }
  assert.deepEqual(errors, [], 'no errors on the page');
  await context.close();
  return 'silent before the first touch, sound from it, silent and still while hidden, sound again when shown';
});
