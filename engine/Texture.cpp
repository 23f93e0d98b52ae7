#include "engine/Texture.h"

#include <SDL.h>
#ifndef TWINDAY_NO_PICTURE_CODECS
#include <SDL_image.h>
#endif
#include <malloc.h>

#include <algorithm>
#include <limits>

#include "engine/FileUtils.h"
#include "engine/ImageLoader.h"
#include "engine/Log.h"
#include "engine/PictureHeader.h"
#include "engine/Renderer.h"

namespace engine {

// ── image ────────────────────────────────────────────────────────────────────

Image::~Image() {
  if (surface_) SDL_FreeSurface(surface_);
}

namespace {
DecodedPictures decodedPictures;
}  // namespace

void Image::setDecodedPictures(const DecodedPictures& source) { decodedPictures = source; }

bool Image::initWithFile(const std::string& fullPath, const PictureLimits& limits) {
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = nullptr;
  int width = 0, height = 0;
  error_.clear();
  if (decodedPictures.find && decodedPictures.find(fullPath, width, height, error_)) {
    // Held to the same limits as a file's header; RGBA32 rows of a surface have no gaps.
    PictureHeader header;
    header.width = static_cast<uint32_t>(std::max(width, 0));
    header.height = static_cast<uint32_t>(std::max(height, 0));
    if (fitsLimits(header, limits, error_)) {
      surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
      if (!surface_) error_ = SDL_GetError();
    }
    decodedPictures.take(fullPath, surface_ ? static_cast<uint8_t*>(surface_->pixels) : nullptr);
    return surface_ != nullptr;
  }
  if (!error_.empty()) {  // the platform could not decode the file
    decodedPictures.take(fullPath, nullptr);
    return false;
  }
#ifdef TWINDAY_NO_PICTURE_CODECS
  error_ = FileUtils::isFileExist(fullPath) ? "not decoded by the platform" : "no such file";
  return false;
#else
  // The file is read whole (a regular file only, never waiting on a FIFO) and its
  // header checked before the decoder sees it, so a picture that claims more pixels
  // than the game shows never gets a pixel buffer. The decoder then reads the very
  // bytes that were checked.
  std::string bytes;
  int code = 0;
  if (!FileUtils::readRegularFile(fullPath, bytes, limits.maxFileBytes, code, error_)) return false;
  PictureHeader header;
  if (!readPictureHeader(bytes, header, error_) || !fitsLimits(header, limits, error_)) return false;
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* loaded =
      source ? IMG_LoadTyped_RW(source, 1, header.format == PictureFormat::png ? "PNG" : "JPG") : nullptr;
  if (!loaded) {
    error_ = IMG_GetError();
    return false;
  }
  // RGBA32 uploads fastest and is what captures and tests read back. Most of our PNGs
  // decode to it already: then the decoder's pixels are kept, not copied (a second
  // picture-sized buffer per decoding thread, and its time).
  if (loaded->format->format == SDL_PIXELFORMAT_RGBA32) {
    surface_ = loaded;
    return true;
  }
  surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!surface_) {
    error_ = SDL_GetError();
    return false;
  }
  return true;
#endif
}

SDL_Surface* Image::releaseSurface() {
  SDL_Surface* surface = surface_;
  surface_ = nullptr;
  return surface;
}

int Image::getWidth() const { return surface_ ? surface_->w : 0; }
int Image::getHeight() const { return surface_ ? surface_->h : 0; }

// ── texture ──────────────────────────────────────────────────────────────────

namespace {
unsigned currentGeneration() { return Renderer::current() ? Renderer::current()->getGeneration() : 0; }
}  // namespace

Texture::~Texture() {
  // A closed renderer has destroyed its textures already.
  if (texture_ && rendererGeneration_ == currentGeneration()) SDL_DestroyTexture(texture_);
  if (pending_) SDL_FreeSurface(pending_);
}

SDL_Texture* Texture::getSDLTexture() const {
  return texture_ && rendererGeneration_ == currentGeneration() ? texture_ : nullptr;
}

Texture* Texture::createWithImage(const Image& image, const std::string& name, int pixelsPerPoint) {
  if (!image.isValid() || pixelsPerPoint < 1) return nullptr;
  Texture* texture = new Texture();
  texture->width_ = image.getWidth();
  texture->height_ = image.getHeight();
  texture->pixelsPerPoint_ = pixelsPerPoint;
  texture->name_ = name;
  // Without a renderer (logic tests) the texture keeps its size and draws nothing.
  if (Renderer* renderer = Renderer::current()) {
    texture->texture_ = SDL_CreateTextureFromSurface(renderer->getSDLRenderer(), image.getSurface());
    texture->rendererGeneration_ = renderer->getGeneration();
    if (!texture->texture_) {
      log("Texture: cannot upload %s: %s", name.c_str(), SDL_GetError());
      delete texture;
      return nullptr;
    }
    SDL_SetTextureBlendMode(texture->texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture->texture_, SDL_ScaleModeLinear);
  }
  texture->autorelease();
  return texture;
}

namespace {
// Whether the renderer takes textures of this pixel format as they are (the format
// SDL_CreateTextureFromSurface then gives the texture, with no conversion).
bool takesFormat(SDL_Renderer* renderer, Uint32 format) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  return std::find(info.texture_formats, info.texture_formats + info.num_texture_formats, format) !=
         info.texture_formats + info.num_texture_formats;
}
}  // namespace

Texture* Texture::createForBands(Image& image, const std::string& name, int pixelsPerPoint) {
  Renderer* renderer = Renderer::current();
  SDL_Surface* surface = image.getSurface();
  // Rows are uploaded straight from the pixels: the renderer must take their format,
  // and the surface must not need locking (as SDL_CreateTextureFromSurface copies them).
  if (!renderer || !image.isValid() || pixelsPerPoint < 1 || SDL_MUSTLOCK(surface) ||
      !takesFormat(renderer->getSDLRenderer(), surface->format->format))
    return createWithImage(image, name, pixelsPerPoint);
  SDL_Texture* sdlTexture = SDL_CreateTexture(renderer->getSDLRenderer(), surface->format->format,
                                              SDL_TEXTUREACCESS_STATIC, surface->w, surface->h);
  if (!sdlTexture) {
    log("Texture: cannot make %s: %s", name.c_str(), SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(sdlTexture, SDL_ScaleModeLinear);
  Texture* texture = createWithSDLTexture(sdlTexture, surface->w, surface->h, name);
  texture->pixelsPerPoint_ = pixelsPerPoint;
  texture->pending_ = image.releaseSurface();
  return texture;
}

void Texture::uploadRows(int rows) {
  if (!pending_) return;
  const int count = std::min(std::max(rows, 1), height_ - rowsUploaded_);
  const SDL_Rect band{0, rowsUploaded_, width_, count};
  const auto* pixels =
      static_cast<const Uint8*>(pending_->pixels) + static_cast<size_t>(rowsUploaded_) * pending_->pitch;
  if (SDL_Texture* sdlTexture = getSDLTexture();
      sdlTexture && SDL_UpdateTexture(sdlTexture, &band, pixels, pending_->pitch) != 0)
    log("Texture: cannot upload rows of %s: %s", name_.c_str(), SDL_GetError());
  rowsUploaded_ += count;
  if (rowsUploaded_ >= height_) {
    SDL_FreeSurface(pending_);
    pending_ = nullptr;
  }
}

Texture* Texture::createWithSDLTexture(SDL_Texture* sdlTexture, int width, int height, const std::string& name) {
  Texture* texture = new Texture();
  texture->texture_ = sdlTexture;
  texture->rendererGeneration_ = currentGeneration();
  texture->width_ = width;
  texture->height_ = height;
  texture->name_ = name;
  texture->autorelease();
  return texture;
}

Texture* Texture::createPlaceholder(const std::string& name) {
  constexpr int kSize = 64, kCell = 16;
  Image image;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGBA32);
  Texture* texture = nullptr;
  if (surface) {
    auto* pixels = static_cast<Uint32*>(surface->pixels);
    Uint32 pink = SDL_MapRGBA(surface->format, 255, 105, 180, 255);
    Uint32 white = SDL_MapRGBA(surface->format, 255, 255, 255, 255);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        pixels[y * (surface->pitch / 4) + x] = ((x / kCell + y / kCell) % 2) ? pink : white;
    texture = new Texture();
    texture->width_ = kSize;
    texture->height_ = kSize;
    if (Renderer* renderer = Renderer::current()) {
      texture->texture_ = SDL_CreateTextureFromSurface(renderer->getSDLRenderer(), surface);
      texture->rendererGeneration_ = renderer->getGeneration();
      if (texture->texture_) SDL_SetTextureBlendMode(texture->texture_, SDL_BLENDMODE_BLEND);
    }
    SDL_FreeSurface(surface);
  } else {
    texture = new Texture();
    texture->width_ = kSize;
    texture->height_ = kSize;
  }
  texture->name_ = name;
  texture->placeholder_ = true;
  texture->autorelease();
  return texture;
}

// ── cache ────────────────────────────────────────────────────────────────────

TextureCache& TextureCache::getInstance() {
  static TextureCache* instance = [] {
    // Pictures are decoded on several threads. Left alone, glibc gives each thread a
    // heap of its own, and what a scene's pictures took there stays with the process
    // after the scene is gone (some 65 MB over a day). One heap for all, trimmed at
    // each switch, gives it back; decoding is not slowed by the shared heap.
#ifdef __GLIBC__  // other C libraries (the browser's) have one heap and nothing to set
    if (mallopt(M_ARENA_MAX, 1) != 1) log("TextureCache: cannot limit the allocator to one heap");
#endif
    return new TextureCache();
  }();
  return *instance;
}

namespace {
constexpr const char* kHighResolutionFolder = "2x";
}  // namespace

std::string TextureCache::highResolutionPath(const std::string& name) const {
  if (pictureScale_ < 2) return {};
  bool lacking = false;
  std::string path = FileUtils::getInstance().fullPathInSubfolder(name, kHighResolutionFolder, lacking);
  if (lacking) log("TextureCache: no 2x picture %s; using the 1x one", name.c_str());
  return path;
}

Texture* TextureCache::makeTexture(Image& image, const std::string& name, int pixelsPerPoint) {
  if (bandRows_ == 0) return Texture::createWithImage(image, name, pixelsPerPoint);
  Texture* texture = Texture::createForBands(image, name, pixelsPerPoint);
  if (texture) texture->uploadRows(bandRows_);
  return texture;
}

void TextureCache::keep(const std::string& name, Texture* texture) {
  if (texture->isComplete()) {
    textures_[name] = texture;
    return;
  }
  inBands_ = texture;
  inBandsName_ = name;
}

Texture* TextureCache::uploadBands(int rows) {
  Texture* texture = inBands_.get();
  if (!texture) return nullptr;
  texture->uploadRows(rows);
  if (!texture->isComplete()) return nullptr;
  textures_[inBandsName_] = texture;
  inBands_ = nullptr;
  return texture;
}

Texture* TextureCache::addImageInBands(const std::string& name, int rows) {
  uploadBands(std::numeric_limits<int>::max());
  if (Texture* cached = getTextureForKey(name)) return cached;
  bandRows_ = std::max(rows, 1);
  Texture* texture = addImage(name);
  bandRows_ = 0;
  return texture->isComplete() ? texture : nullptr;
}

Texture* TextureCache::insertHighResolution(const std::string& name, Image& image) {
  // Odd sides have no whole point size: the picture was not drawn for the 2x set.
  const bool even = image.getWidth() % 2 == 0 && image.getHeight() % 2 == 0;
  Texture* texture = image.isValid() && even ? makeTexture(image, name, 2) : nullptr;
  if (!texture) {
    log("TextureCache: cannot use 2x picture %s (%s); using the 1x one", name.c_str(),
        !image.isValid() ? image.getError().c_str() : even ? "not uploaded" : "odd pixel size");
    return nullptr;
  }
  keep(name, texture);
  return texture;
}

Texture* TextureCache::addImage(const std::string& name) {
  if (inBands_ && inBandsName_ == name) return uploadBands(std::numeric_limits<int>::max());
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second.get();
  std::string sharp = highResolutionPath(name);
  if (!sharp.empty()) {
    Image image;
    image.initWithFile(sharp);
    if (Texture* texture = insertHighResolution(name, image)) return texture;
  }
  std::string path = FileUtils::getInstance().fullPathForFilename(name);  // logs when missing
  Image image;
  if (!path.empty()) image.initWithFile(path);
  return insert(name, path, &image);
}

Texture* TextureCache::insert(const std::string& name, const std::string& path, Image* image) {
  Texture* texture = nullptr;
  if (!path.empty()) {
    if (image && image->isValid())
      texture = makeTexture(*image, name, 1);
    else
      log("TextureCache: cannot decode picture %s (%s); showing a placeholder", name.c_str(),
          image ? image->getError().c_str() : "not decoded");
  } else {
    log("TextureCache: picture %s is missing; showing a placeholder", name.c_str());
  }
  // The placeholder is cached under the name, so each bad picture is reported once.
  if (!texture) texture = Texture::createPlaceholder(name);
  keep(name, texture);
  return texture;
}

size_t TextureCache::preload(const std::vector<std::string>& names) {
  uploadBands(std::numeric_limits<int>::max());  // it may be one of these
  std::vector<std::string> wanted;
  for (const std::string& name : names)
    if (!textures_.count(name) && std::find(wanted.begin(), wanted.end(), name) == wanted.end())
      wanted.push_back(name);
  // The 2x set first; what it lacks or cannot use comes from the 1x set below.
  if (pictureScale_ >= 2) {
    std::vector<std::string> sharpNames, sharpPaths;
    for (const std::string& name : wanted) {
      std::string path = highResolutionPath(name);
      if (path.empty()) continue;
      sharpNames.push_back(name);
      sharpPaths.push_back(path);
    }
    // Each picture is uploaded as soon as it is decoded, while the others still decode.
    decodeEach(sharpPaths,
               [&](size_t i, std::unique_ptr<Image> image) { insertHighResolution(sharpNames[i], *image); });
  }
  std::vector<std::string> paths;
  std::vector<std::string> plain;
  for (const std::string& name : wanted) {
    if (textures_.count(name)) continue;
    plain.push_back(name);
    paths.push_back(FileUtils::getInstance().fullPathForFilename(name));  // logs when missing
  }
  std::vector<std::string> found;
  std::vector<size_t> foundAt;  // found[k] is the file of plain[foundAt[k]]
  for (size_t i = 0; i < paths.size(); ++i)
    if (!paths[i].empty()) {
      found.push_back(paths[i]);
      foundAt.push_back(i);
    }
  // Decoding is the slow part and runs on every core; uploads stay on this thread, each
  // as soon as its picture is decoded, in the order of the list (so are the log lines).
  size_t inserted = 0;
  auto insertMissingUpTo = [&](size_t end) {
    for (; inserted < end; ++inserted) insert(plain[inserted], paths[inserted], nullptr);
  };
  decodeEach(found, [&](size_t k, std::unique_ptr<Image> image) {
    insertMissingUpTo(foundAt[k]);
    insert(plain[inserted], paths[inserted], image.get());
    ++inserted;  // uploaded: the decoded copy goes as the callback returns
  });
  insertMissingUpTo(plain.size());
  return wanted.size();
}

size_t TextureCache::removeUnusedTextures() {
  size_t bytes = 0;
  for (auto it = textures_.begin(); it != textures_.end();) {
    Texture* texture = it->second.get();
    if (texture->getReferenceCount() == 1 && !scenePictures_.count(it->first)) {
      bytes += static_cast<size_t>(texture->getPixelsWide()) * texture->getPixelsHigh() * 4;
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  // Picture-sized blocks freed in the middle of the heap stay with the process until
  // it is trimmed; a scene switch is a good moment to give them back.
#ifdef __GLIBC__
  if (bytes > 0) malloc_trim(0);
#endif
  return bytes;
}

Texture* TextureCache::getTextureForKey(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeAllTextures() {
  const bool any = !textures_.empty();
  textures_.clear();
  inBands_ = nullptr;
  scenePictures_.clear();
#ifdef __GLIBC__
  if (any) malloc_trim(0);  // as removeUnusedTextures() does
#else
  (void)any;
#endif
}

void TextureCache::setScenePictures(const std::vector<std::string>& names) {
  scenePictures_ = std::unordered_set<std::string>(names.begin(), names.end());
}

size_t TextureCache::getTextureBytes() const {
  size_t bytes = 0;
  for (const auto& [name, texture] : textures_)
    bytes += static_cast<size_t>(texture->getPixelsWide()) * texture->getPixelsHigh() * 4;
  return bytes;
}

}  // namespace engine
