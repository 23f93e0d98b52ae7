// For sound_probe.js under node: the little of a page that SDL's browser audio driver
// touches, with an audio context that plays nothing, so that the driver opens (at
// 44100 Hz, the game's rate) and SDL_mixer decodes.
globalThis.AudioContext = class {
  constructor() {
    this.sampleRate = 44100;
    this.currentTime = 0;
    this.destination = {};
  }
  createScriptProcessor() {
    return { connect() {}, disconnect() {} };
  }
  resume() {}
  suspend() {}
  close() {}
};
// SDL asks for capture devices, and waits for a first touch to resume the context.
globalThis.navigator ??= {};
globalThis.document ??= { getElementById: () => null, addEventListener() {} };
