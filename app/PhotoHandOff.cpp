/*
 * Saves the capture under a name of its own before the host is asked to store it, then lets the
 * host's answer decide whether that copy is deleted or stays. The copy's path travels inside the
 * waiting callback, so the answer may come during the call or long after it.
 */
#include "app/PhotoHandOff.h"

#include <memory>

#include "app/GameSession.h"
#include "app/HostAnswer.h"
#include "app/InterfaceJNI.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace app {
namespace {

// Copies the capture file into the kept-photos folder under the first free name.
// Returns the copy's path within the writable directory (photos/TwinDay-3.png), or
// empty (logged) when there is no capture or no room.
std::string keepCopyOfCapture() {
  engine::FileUtils& files = engine::FileUtils::getInstance();
  const std::string writable = files.getWritablePath();
  std::string bytes;
  if (!files.readFile(writable + kCaptureFileName, bytes)) {
    engine::log("Photo: no capture to keep a copy of (%s)", files.getLastError().c_str());
    return {};
  }
  const std::string folder = writable + kKeptPhotosFolder;
  if (!files.createDirectories(folder)) {
    engine::log("Photo: cannot make the folder %s for a copy (%s)", folder.c_str(), files.getLastError().c_str());
    return {};
  }
  // Takes the lowest free number, so gaps are filled: with TwinDay-1 and TwinDay-3 present, the
  // copy becomes TwinDay-2.
  for (int n = 1; n <= 100000; ++n) {
    std::string name = std::string(kKeptPhotosFolder) + "/TwinDay-" + std::to_string(n) + ".png";
    if (engine::FileUtils::isFileExist(writable + name)) continue;
    if (!files.writeFileAtomically(writable + name, bytes)) return {};  // the reason is logged
    return name;
  }
  engine::log("Photo: no free name for a copy in %s", folder.c_str());
  return {};
}

}  // namespace

const char* nameOf(PictureKind kind) { return kind == PictureKind::photo ? "photo" : "certificate"; }

void handOverCapture(PictureKind kind, const std::function<void(bool kept)>& done) {
  if (GameSession* session = GameSession::current()) session->pictureHandedOver(kind);
  auto copy = std::make_shared<std::string>(keepCopyOfCapture());
  // Registered before TakeCamera() because a host may answer during that call, and an answer
  // nobody waits for is dropped. If an earlier picture still waits, registering this one answers
  // it "not done", so its copy stays.
  awaitHostAnswer("TakeCamera", [copy, done](bool kept) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    // An empty path means no copy was made, so there is nothing to remove.
    if (kept && !copy->empty() && !files.removeFile(files.getWritablePath() + *copy))
      engine::log("Photo: the host keeps it, but the copy %s stays (%s)", copy->c_str(), files.getLastError().c_str());
    if (!kept && copy->empty()) engine::log("Photo: the host did not confirm a copy, and none could be kept here");
    if (!kept && !copy->empty())
      engine::log("Photo: the host did not confirm a copy; it is kept as %s in the writable folder", copy->c_str());
    if (done) done(kept);
  });
  InterfaceJNI::TakeCamera();
}

}  // namespace app
