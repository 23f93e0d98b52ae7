#include "web/PageContract.h"

#include <string>

namespace web::page {
namespace {

// clang-format off
// Each import asks the contract module alone (TwinDayContract.fromGame, web/contract.js).
EM_JS(int, hasContract, (), { return typeof TwinDayContract !== 'undefined' ? 1 : 0; });
EM_JS(void, sendTraceLine, (const char* line), { TwinDayContract.fromGame.traceLine(UTF8ToString(line)); });
EM_JS(void, sendSceneShown, (const char* name), { TwinDayContract.fromGame.sceneShown(UTF8ToString(name)); });
EM_JS(void, sendMessage, (const char* title, const char* text), {
  TwinDayContract.fromGame.message(UTF8ToString(title), UTF8ToString(text));
});
EM_JS(void, sendFilesChanged, (), { TwinDayContract.fromGame.filesChanged(); });
EM_JS(void, sendPictureKept, (const char* kind), { TwinDayContract.fromGame.pictureKept(UTF8ToString(kind)); });
EM_JS(void, sendEnded, (int status), { TwinDayContract.fromGame.ended(status); });
EM_JS(int, askSceneFilesHere, (const char* scene), {
  return TwinDayContract.fromGame.sceneFilesHere(UTF8ToString(scene)) ? 1 : 0;
});
EM_JS(int, askTimesFrames, (), { return TwinDayContract.fromGame.timesFrames() ? 1 : 0; });
EM_JS(void, sendFrameWork, (int frame, double start, double ms), {
  TwinDayContract.fromGame.frameWork(frame, start, ms);
});
EM_JS(int, askDecodedSize, (const char* path, int* width, int* height, char* error, int errorSize), {
  const picture = TwinDayContract.fromGame.decodedPicture(UTF8ToString(path));
  if (!picture) return 0;
  if (picture.error) {
    stringToUTF8(picture.error, error, errorSize);
    return -1;
  }
  HEAP32[width >> 2] = picture.width;
  HEAP32[height >> 2] = picture.height;
  return 1;
});
EM_JS(void, askDecodedPixels, (const char* path, uint8_t* pixels), {
  const picture = TwinDayContract.fromGame.takeDecodedPicture(UTF8ToString(path));
  if (picture && pixels) HEAPU8.set(picture.pixels, pixels);
});
// sound 0: the next picture ahead, 1: the next sound.
EM_JS(int, askNextAhead, (int sound, char* name, int size), {
  const next = sound ? TwinDayContract.fromGame.nextSoundAhead() : TwinDayContract.fromGame.nextPictureAhead();
  if (!next || lengthBytesUTF8(next) >= size) return 0;
  stringToUTF8(next, name, size);
  return 1;
});
EM_JS(int, askPicturesAheadLeft, (const char* scene), {
  return TwinDayContract.fromGame.picturesAheadLeft(UTF8ToString(scene)) ? 1 : 0;
});
EM_JS(int, askViewShows, (const char* picture), {
  return TwinDayContract.fromGame.viewShows(UTF8ToString(picture)) ? 1 : 0;
});
EM_JS(int, askFileOnItsWay, (const char* name), {
  return TwinDayContract.fromGame.fileOnItsWay(UTF8ToString(name)) ? 1 : 0;
});
EM_JS(int, askSavePicture, (const char* path, const uint8_t* pixels, int width, int height, int withAlpha), {
  return TwinDayContract.fromGame.savePicture(UTF8ToString(path), HEAPU8.subarray(pixels, pixels + width * height * 4),
                                              width, height, withAlpha !== 0) ? 1 : 0;
});
// The picture is the bound framebuffer (SDL's render target). Where the game draws with
// WebGL 2, its pixels are copied into a buffer of the GPU's with a fence behind them,
// which is polled between the page's tasks; once it has passed they are taken without
// waiting, into an array of their own that the page is promised. 0: WebGL 1, or a page
// that saves nothing (the game then reads the pixels itself).
EM_JS(int, askSavePictureFromTarget, (const char* path, int width, int height, int withAlpha), {
  const gl = GLctx;
  if (typeof WebGL2RenderingContext === 'undefined' || !(gl instanceof WebGL2RenderingContext)) return 0;
  const size = width * height * 4;
  const buffer = gl.createBuffer();
  gl.bindBuffer(gl.PIXEL_PACK_BUFFER, buffer);
  gl.bufferData(gl.PIXEL_PACK_BUFFER, size, gl.STREAM_READ);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, 0);
  gl.bindBuffer(gl.PIXEL_PACK_BUFFER, null);
  const fence = gl.fenceSync(gl.SYNC_GPU_COMMANDS_COMPLETE, 0);
  gl.flush();
  const pixels = new Promise((resolve, reject) => {
    const poll = () => {
      const status = gl.isContextLost() ? gl.WAIT_FAILED : gl.clientWaitSync(fence, 0, 0);
      if (status === gl.TIMEOUT_EXPIRED) return setTimeout(poll, 4);
      let own = null;
      if (status !== gl.WAIT_FAILED) {
        own = new Uint8Array(size);
        gl.bindBuffer(gl.PIXEL_PACK_BUFFER, buffer);
        gl.getBufferSubData(gl.PIXEL_PACK_BUFFER, 0, own);
        gl.bindBuffer(gl.PIXEL_PACK_BUFFER, null);
      }
      gl.deleteSync(fence);
      gl.deleteBuffer(buffer);
      if (own) resolve(own);
      else reject(new Error('the GPU lost the picture before it was read'));
    };
    setTimeout(poll, 0);
  });
  if (TwinDayContract.fromGame.savePicture(UTF8ToString(path), pixels, width, height, withAlpha !== 0)) return 1;
  pixels.catch(() => {});  // nobody waits for them; the buffer still goes once read
  return 0;
});
EM_JS(int, sendToHost, (const char* method), { return TwinDayContract.fromGame.host(UTF8ToString(method)); });
// clang-format on

// Whether the page has the contract module; asked once (it is loaded before the game).
bool pageListens() {
  static const bool listens = hasContract() != 0;
  return listens;
}

// The trace kinds that change the game's folder, which the page then keeps: a setting
// (written at the end of its frame), a capture, and the host's word on a picture (the
// game then deletes the copy it kept until then).
bool changesFiles(const std::string& kind) { return kind == "setting" || kind == "capture" || kind == "host-did"; }

}  // namespace

void traceEvent(const nlohmann::json& event) {
  if (!pageListens()) return;
  const std::string kind = event.value("kind", "");
  if (kind == "scene") sendSceneShown(event.value("name", "").c_str());
  if (kind == "message") sendMessage(event.value("title", "").c_str(), event.value("text", "").c_str());
  sendTraceLine(event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  if (changesFiles(kind)) sendFilesChanged();
}

void pictureKept(app::PictureKind kind) {
  if (pageListens()) sendPictureKept(app::nameOf(kind));
}

void ended(int status) {
  if (pageListens()) sendEnded(status);
}

bool sceneFilesHere(const char* scene) { return !pageListens() || askSceneFilesHere(scene) != 0; }

bool timesFrames() { return pageListens() && askTimesFrames() != 0; }

void frameWork(int frame, double start, double ms) { sendFrameWork(frame, start, ms); }

bool decodedPictureSize(const char* path, int* width, int* height, std::string& error) {
  if (!pageListens()) return false;
  char reason[256] = "";
  const int found = askDecodedSize(path, width, height, reason, sizeof reason);
  if (found < 0) error = reason;
  return found > 0;
}

void takeDecodedPicture(const char* path, uint8_t* pixels) { askDecodedPixels(path, pixels); }

bool nextPictureAhead(char* name, int size) { return pageListens() && askNextAhead(0, name, size) != 0; }

bool nextSoundAhead(char* name, int size) { return pageListens() && askNextAhead(1, name, size) != 0; }

bool picturesAheadLeft(const char* scene) { return pageListens() && askPicturesAheadLeft(scene) != 0; }

bool viewShows(const std::string& picture) { return !pageListens() || askViewShows(picture.c_str()) != 0; }

bool fileOnItsWay(const std::string& name) { return pageListens() && askFileOnItsWay(name.c_str()) != 0; }

bool savePicture(const engine::PictureSave& save) {
  return pageListens() &&
         askSavePicture(save.path.c_str(), save.pixels.data(), save.width, save.height, save.withAlpha ? 1 : 0) != 0;
}

bool savePictureFromTarget(const engine::PictureSave& save) {
  return pageListens() &&
         askSavePictureFromTarget(save.path.c_str(), save.width, save.height, save.withAlpha ? 1 : 0) != 0;
}

int askHost(const char* method) { return pageListens() ? sendToHost(method) : 0; }

}  // namespace web::page
