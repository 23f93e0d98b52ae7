#include "engine/PictureSaver.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <utility>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#ifndef TWINDAY_NO_PICTURE_CODECS
#include "engine/Png.h"
#endif

namespace engine {
namespace {

struct Job {
  PictureSave save;
  bool failWritesForTesting = false;
  // Filled by the worker.
  bool ok = false;
  std::string encodeError;
  FileUtils::AtomicWrite write;
};

// The job on the worker (at most one), and the finished ones waiting for their
// completions. Main thread only; the worker sees nothing but its own job.
SDL_Thread* worker = nullptr;
std::atomic<bool> workerDone{false};
std::unique_ptr<Job> running;
std::vector<std::unique_ptr<Job>> finished;
// Saves handed to the platform's encoder, oldest first, until it answers.
std::function<bool(const PictureSave&)> elsewhere;
std::deque<std::unique_ptr<Job>> savingElsewhere;
// The platform that reads the pixels back itself, before savePictureLater() is asked.
std::function<bool(const PictureSave&)> readingElsewhere;

void work(Job& job) {
#ifdef TWINDAY_NO_PICTURE_CODECS
  job.encodeError = "this build has no PNG encoder (its platform saves the pictures)";
#else
  PictureSave& save = job.save;
  if (save.withAlpha) {
    straightenAlpha(save.pixels);
  } else {
    for (size_t i = 3; i < save.pixels.size(); i += 4) save.pixels[i] = 255;
  }
  std::vector<uint8_t> png;
  if (!encodePNG(save.pixels.data(), save.width, save.height, png, job.encodeError)) return;
  std::vector<uint8_t>().swap(save.pixels);  // the raw picture is not needed any more
  job.write = FileUtils::writeAtomically(
      save.path,
      [&png](std::FILE* file) { return std::fwrite(png.data(), 1, png.size(), file) == png.size(); },
      job.failWritesForTesting);
  job.ok = job.write.ok;
#endif
}

int SDLCALL runWorker(void* data) {
  work(*static_cast<Job*>(data));
  workerDone = true;
  return 0;
}

void waitForWorker() {
  if (worker) {
    SDL_WaitThread(worker, nullptr);
    worker = nullptr;
  }
  if (running) finished.push_back(std::move(running));
}

}  // namespace

void straightenAlpha(std::vector<uint8_t>& rgba) {
  // Blending onto a transparent clear leaves colour multiplied by coverage; a PNG keeps
  // them apart, so divide it back out (else soft edges turn dark on paper).
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    unsigned a = rgba[i + 3];
    if (a == 0 || a == 255) continue;
    for (size_t c = i; c < i + 3; ++c) rgba[c] = static_cast<uint8_t>(std::min(255u, (rgba[c] * 255u + a / 2) / a));
  }
}

void savePictureLater(PictureSave save) {
  waitForWorker();  // one save at a time
  running = std::make_unique<Job>();
  running->save = std::move(save);
  running->failWritesForTesting = FileUtils::getInstance().writeFailureForTesting();
  if (elsewhere && !running->failWritesForTesting && elsewhere(running->save)) {
    std::vector<uint8_t>().swap(running->save.pixels);  // the platform has its copy
    savingElsewhere.push_back(std::move(running));
    return;
  }
  workerDone = false;
  worker = SDL_CreateThread(runWorker, "save picture", running.get());
  if (!worker) {
    log("PictureSaver: no thread for saving %s (%s); saving it now", running->save.path.c_str(), SDL_GetError());
    work(*running);
  }
}

void finishPictureSaves() {
  waitForWorker();
  std::vector<std::unique_ptr<Job>> done;
  done.swap(finished);  // a completion may save again
  for (auto& job : done) {
    if (!job->encodeError.empty()) log("PNG: cannot encode %s: %s", job->save.path.c_str(), job->encodeError.c_str());
    if (!job->write.logLine.empty()) log("%s", job->write.logLine.c_str());
    if (job->save.done) job->save.done(job->ok);
  }
}

void collectPictureSaves() {
  if (worker && !workerDone) return;
  finishPictureSaves();
}

void setSaveElsewhere(std::function<bool(const PictureSave&)> saveElsewhere) { elsewhere = std::move(saveElsewhere); }

void pictureSavedElsewhere(bool ok) {
  if (savingElsewhere.empty()) {
    log("PictureSaver: an answer for a picture nobody saved elsewhere; ignored");
    return;
  }
  std::unique_ptr<Job> job = std::move(savingElsewhere.front());
  savingElsewhere.pop_front();
  job->ok = ok;
  if (!ok) job->write.logLine = "PictureSaver: " + job->save.path + " could not be saved";
  finished.push_back(std::move(job));
}

bool picturesSavingElsewhere() { return !savingElsewhere.empty(); }

void setReadBackElsewhere(std::function<bool(const PictureSave&)> readBack) { readingElsewhere = std::move(readBack); }

bool readBackElsewhere(PictureSave& save) {
  if (!readingElsewhere || FileUtils::getInstance().writeFailureForTesting()) return false;
  waitForWorker();  // one save at a time, answered in the order asked
  if (!readingElsewhere(save)) return false;
  auto job = std::make_unique<Job>();
  job->save = std::move(save);
  savingElsewhere.push_back(std::move(job));
  return true;
}

bool pictureSavePending(uint64_t& firstTimerAfter) {
  const Job* job = running ? running.get() : savingElsewhere.empty() ? nullptr : savingElsewhere.front().get();
  if (!job) return false;
  firstTimerAfter = job->save.firstTimerAfter;
  return true;
}

}  // namespace engine
