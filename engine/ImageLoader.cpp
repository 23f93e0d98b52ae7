#include "engine/ImageLoader.h"

#include <SDL.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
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

std::vector<std::unique_ptr<Image>> decodeImages(const std::vector<std::string>& fullPaths, unsigned threads) {
  std::vector<std::unique_ptr<Image>> images(fullPaths.size());
  for (auto& image : images) image = std::make_unique<Image>();
  if (threads == 0) threads = usableCores();
  threads = std::min<unsigned>(threads, static_cast<unsigned>(fullPaths.size()));
  // Workers take the next file in turn, so one big picture does not hold up the rest.
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < fullPaths.size();) images[i]->initWithFile(fullPaths[i]);
  };
  // SDL threads, not std::thread: a decode that fails leaves SDL's per-thread error
  // text behind, and SDL frees that only for threads it started itself.
  auto run = [](void* data) {
    (*static_cast<decltype(work)*>(data))();
    return 0;
  };
  std::vector<SDL_Thread*> pool;
  for (unsigned t = 1; t < threads; ++t) {
    if (SDL_Thread* thread = SDL_CreateThread(run, "decode", &work)) pool.push_back(thread);
    else log("ImageLoader: cannot start a decoding thread: %s", SDL_GetError());
  }
  work();  // the calling thread decodes too, and alone if no thread could start
  for (SDL_Thread* thread : pool) SDL_WaitThread(thread, nullptr);
  return images;
}

}  // namespace engine
