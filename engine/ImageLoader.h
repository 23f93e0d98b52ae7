// ImageLoader — decodes several picture files at once, one per core.
//
// decodeImages() hands each file to a pool of worker threads (IMG_Load is safe on
// several threads at once) and returns the decoded images in the order of the paths;
// a file that cannot be decoded gives an invalid Image with its error kept. Nothing
// touches the renderer here: textures are made from the images afterwards, on the main
// thread (TextureCache::preload). Call from one thread at a time; the call blocks until
// every file is done.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Texture.h"

namespace engine {

// Cores this process may run on (its CPU affinity), at least 1.
unsigned usableCores();

// Decodes the files at these full paths on up to `threads` threads (0: usableCores(),
// never more threads than files).
std::vector<std::unique_ptr<Image>> decodeImages(const std::vector<std::string>& fullPaths, unsigned threads = 0);

}  // namespace engine
