// PictureSaver — writes captured pixels as a PNG file off the main thread.
//
// savePictureLater() (main thread) takes the pixels, as read back, and starts a worker
// that makes the alpha straight (or the picture opaque), encodes it and replaces the
// file atomically (FileUtils::writeAtomically). finishPictureSaves() (main thread)
// waits for that work, logs what it found and runs each save's completion, in the
// order the saves were asked for. The scene runner calls it on reset, and in a frame
// after a save before anything that may read the file: headless (the virtual clock) at
// the start of the next frame, as always; in a window (real time) only before that
// frame's touches, a scene switch, or a timer scheduled since the save was asked for
// (collectPictureSaves() takes a finished save at every frame's start), so the encoder
// runs across the frames that follow instead of holding the next one.
//
// Saves run one at a time: a second save waits for the first, so two saves of one file
// never overlap. The worker logs and traces nothing. When no thread can be started the
// save runs at once on the calling thread; its completion still comes from
// finishPictureSaves().
//
// Saved elsewhere: a platform without threads (the browser) may hand saves to its own
// encoder (setSaveElsewhere): it takes the pixels as read back, returns false when it
// cannot (the save then runs here, and fails in a build without picture codecs:
// TWINDAY_NO_PICTURE_CODECS, the browser's), and answers each save, in order, with
// pictureSavedElsewhere(ok) once the file is replaced. Nothing can wait for that answer:
// while picturesSavingElsewhere() the platform holds its frames, and a completion
// comes from the first finishPictureSaves() or collectPictureSaves() after the answer.
//
// Read back elsewhere: a platform that can read a picture from the GPU without waiting
// for it (a browser's WebGL 2) may take a save before its pixels are read
// (setReadBackElsewhere). readBackElsewhere() hands it the save with no pixels while the
// picture is the renderer's current target, everything drawn into it already sent; the
// platform starts the read, returns true, and later encodes, replaces the file and
// answers as for a save elsewhere. False (or no such platform): the caller reads the
// pixels itself and saves them with savePictureLater().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct PictureSave {
  std::vector<uint8_t> pixels;  // RGBA, rows top first, colour premultiplied by alpha
  int width = 0;
  int height = 0;
  bool withAlpha = true;        // false: every pixel made opaque
  std::string path;             // the full path of the file to replace
  std::function<void(bool ok)> done;  // on the main thread, from finishPictureSaves()
  // The first timer (Scheduler::nextTimerSerial()) scheduled when the save was asked
  // for: it and later ones may read the file.
  uint64_t firstTimerAfter = 0;
};

void savePictureLater(PictureSave save);
void finishPictureSaves();
// finishPictureSaves() when the worker is done, else nothing: never waits.
void collectPictureSaves();
void setSaveElsewhere(std::function<bool(const PictureSave&)> saveElsewhere);
void pictureSavedElsewhere(bool ok);
bool picturesSavingElsewhere();
void setReadBackElsewhere(std::function<bool(const PictureSave&)> readBack);
// True when the platform took `save` (moved from), false when it is left to the caller.
bool readBackElsewhere(PictureSave& save);
// True while a save is still on the worker, with its PictureSave::firstTimerAfter.
bool pictureSavePending(uint64_t& firstTimerAfter);

// Divides colour by coverage where a pixel is partly transparent (premultiplied to
// straight alpha), in place.
void straightenAlpha(std::vector<uint8_t>& rgba);

}  // namespace engine
