#include "engine/ImageLoader.h"

#include <SDL.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/Log.h"

namespace engine {

unsigned usableCores() {
#ifdef __EMSCRIPTEN__
  return 1;  // the browser build runs on the page's one thread
#else
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
#endif
}

namespace {

// The files of one decodeEach() call and how far each has got. Workers take the next
// file in turn, so one big picture does not hold up the rest.
struct Batch {
  const std::vector<std::string>& paths;
  std::vector<std::unique_ptr<Image>> images;  // images[i] belongs to whoever decodes file i until done[i]
  std::vector<bool> done;                      // guarded by `lock`
  std::atomic<size_t> next{0};
  std::mutex lock;
  std::condition_variable finished;

  explicit Batch(const std::vector<std::string>& fullPaths)
      : paths(fullPaths), images(fullPaths.size()), done(fullPaths.size()) {}

  // Decodes the next file nobody has taken; false when none is left.
  bool decodeOne() {
    const size_t i = next.fetch_add(1);
    if (i >= paths.size()) return false;
    auto image = std::make_unique<Image>();
    image->initWithFile(paths[i]);
    std::lock_guard<std::mutex> hold(lock);
    images[i] = std::move(image);
    done[i] = true;
    finished.notify_all();
    return true;
  }
};

// Worker threads decoding a batch; joined when it goes, on every path out.
class Pool {
 public:
  Pool(Batch& batch, unsigned threads) : batch_(batch) {
    // SDL threads, not std::thread: a decode that fails leaves SDL's per-thread error
    // text behind, and SDL frees that only for threads it started itself.
    for (unsigned t = 0; t < threads; ++t) {
      if (SDL_Thread* thread = SDL_CreateThread(run, "decode", &batch_))
        threads_.push_back(thread);
      else
        log("ImageLoader: cannot start a decoding thread: %s", SDL_GetError());
    }
  }
  ~Pool() {
    batch_.next.store(batch_.paths.size());  // nothing new is started once the caller has left
    for (SDL_Thread* thread : threads_) SDL_WaitThread(thread, nullptr);
  }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

 private:
  static int run(void* data) {
    while (static_cast<Batch*>(data)->decodeOne()) {}
    return 0;
  }
  Batch& batch_;
  std::vector<SDL_Thread*> threads_;
};

}  // namespace

void decodeEach(const std::vector<std::string>& fullPaths,
                const std::function<void(size_t index, std::unique_ptr<Image> image)>& ready, unsigned threads) {
  if (fullPaths.empty()) return;
  if (threads == 0) threads = usableCores();
  threads = std::min<unsigned>(threads, static_cast<unsigned>(fullPaths.size()));
  Batch batch(fullPaths);
  Pool pool(batch, threads - 1);  // the calling thread decodes too, and alone if no thread could start
  for (size_t i = 0; i < fullPaths.size(); ++i) {
    std::unique_lock<std::mutex> hold(batch.lock);
    while (!batch.done[i]) {
      hold.unlock();
      const bool decoded = batch.decodeOne();
      hold.lock();
      if (!decoded) batch.finished.wait(hold, [&] { return batch.done[i]; });
    }
    std::unique_ptr<Image> image = std::move(batch.images[i]);
    hold.unlock();
    ready(i, std::move(image));
  }
}

std::vector<std::unique_ptr<Image>> decodeImages(const std::vector<std::string>& fullPaths, unsigned threads) {
  std::vector<std::unique_ptr<Image>> images(fullPaths.size());
  decodeEach(
      fullPaths, [&](size_t i, std::unique_ptr<Image> image) { images[i] = std::move(image); }, threads);
  return images;
}

}  // namespace engine
