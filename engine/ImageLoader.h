// ImageLoader — decodes several picture files at once, one per core.
//
// decodeEach() hands each file to a pool of worker threads (IMG_Load is safe on several
// threads at once) and gives every decoded image to a callback on the calling thread,
// in the order of the paths, as soon as it and the ones before it are done — so the
// caller can upload a picture while the others are still being decoded. While the next
// image is not done the calling thread decodes a file itself. A file that cannot be
// decoded gives an invalid Image with its error kept. Nothing here touches the
// renderer; only the callback may (it runs on the calling thread, never on a worker).
// Call from one thread at a time; the call returns once every file is done and every
// worker has ended. A callback that throws ends it early: no file is started after it,
// and the exception leaves only once the workers have ended.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Texture.h"

namespace engine {

// Cores this process may run on (its CPU affinity), at least 1.
unsigned usableCores();

// Decodes the files at these full paths on up to `threads` threads (0: usableCores(),
// never more threads than files) and calls `ready(index, image)` on this thread for
// each, in the order of the paths.
void decodeEach(const std::vector<std::string>& fullPaths,
                const std::function<void(size_t index, std::unique_ptr<Image> image)>& ready, unsigned threads = 0);

// The same, returning the decoded images in the order of the paths.
std::vector<std::unique_ptr<Image>> decodeImages(const std::vector<std::string>& fullPaths, unsigned threads = 0);

}  // namespace engine
