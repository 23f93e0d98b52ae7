// Texture, Image and TextureCache — decoded pictures on the renderer.
//
// Image decodes a picture file (PNG or JPEG, through SDL_image, after its header was
// checked against the size limits) into RGBA32 pixels; it may be used on any thread.
// A platform that decodes pictures itself (the browser) hands them over ready through
// Image::setDecodedPictures: a file it has pixels for is not decoded again. A build
// without picture codecs of its own (TWINDAY_NO_PICTURE_CODECS: the browser's, whose
// page decodes every picture) refuses any other file.
// Texture is a picture uploaded to the renderer; it is created and destroyed on the
// main thread only, after the renderer exists.
// TextureCache maps asset names to textures, decoding each file once. A missing or
// undecodable picture gives a logged, visible placeholder texture (a pink-and-white
// checkerboard) so that callers always get a usable texture. preload() decodes a whole
// list of pictures at once on every core (ImageLoader) and uploads each on the main
// thread as soon as it is decoded, while the others still decode, so a scene that asks
// for them next finds them ready; removeUnusedTextures() lets go of the pictures nothing
// but the cache holds any more, except the running scene's own (setScenePictures), which
// it may still show later (animation frames).
// Pictures may come in two sets: the 1x one in the asset folders and one drawn at twice
// the size in their "2x" subfolders, under the same names. With setPictureScale(2) the
// cache takes a picture from the 2x set where there is one and gives its texture the
// 1x picture's size in points (pixels / 2), so sprites, texture rects and layouts are
// the same with either set; a 2x picture that is missing (where the set is installed)
// or unusable is logged once and the 1x one is used.
// addImageInBands() makes a texture as addImage() does but uploads its pixels a band of
// rows per call, so that one large picture can be spread over several frames; it enters
// the cache only once its last row is up, so nothing ever shows it half made.
// Units: a texture's pixels (getPixelsWide) and points (getPointsWide, what sprites use).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/PictureHeader.h"
#include "engine/Ref.h"

struct SDL_Surface;
struct SDL_Texture;

namespace engine {

// Pictures decoded outside the engine, by full path. Asked first for every file an Image
// opens, on the thread that opens it.
struct DecodedPictures {
  // The pixel size of the picture decoded for this file; false when there is none, with
  // the reason in `error` when the platform could not decode the file.
  bool (*find)(const std::string& fullPath, int& width, int& height, std::string& error) = nullptr;
  // Copies its RGBA32 pixels (width × height × 4 bytes, top row first) to `pixels` (none
  // when null: the picture was refused) and lets them go: the next Image of the file is
  // decoded as usual.
  void (*take)(const std::string& fullPath, uint8_t* pixels) = nullptr;
};

class Image {
 public:
  Image() = default;
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Decodes the PNG or JPEG file at a full path. Returns false (and keeps a message) on
  // failure: not a regular file, not a PNG or JPEG, or larger than `limits`
  // (PictureHeader.h; refused from the header, before any pixels are decoded).
  bool initWithFile(const std::string& fullPath, const PictureLimits& limits = PictureLimits());
  // Where initWithFile takes ready pixels from first (none by default; set before any
  // decoding starts).
  static void setDecodedPictures(const DecodedPictures& source);
  bool isValid() const { return surface_ != nullptr; }
  int getWidth() const;
  int getHeight() const;
  const std::string& getError() const { return error_; }
  SDL_Surface* getSurface() const { return surface_; }
  // Hands the pixels over to the caller, who frees them; the image is left empty.
  SDL_Surface* releaseSurface();

 private:
  SDL_Surface* surface_ = nullptr;
  std::string error_;
};

class Texture : public Ref {
 public:
  ~Texture() override;

  // Uploads a decoded image. Returns null (and logs) when the renderer refuses.
  // `pixelsPerPoint` is 2 for a picture of the 2x set (its sides must be even).
  static Texture* createWithImage(const Image& image, const std::string& name = {}, int pixelsPerPoint = 1);
  // As createWithImage, but only the texture is made here, the pixels being uploaded
  // later by uploadRows() (taken from `image`, which is left empty). A renderer that
  // cannot take the image's pixel format as it is gets them all at once instead.
  static Texture* createForBands(Image& image, const std::string& name = {}, int pixelsPerPoint = 1);
  // Uploads up to `rows` more rows of a texture made for bands, top first.
  void uploadRows(int rows);
  // Whether every row is uploaded (always, but for a texture made for bands).
  bool isComplete() const { return pending_ == nullptr; }
  // The checkerboard shown in place of a missing picture.
  static Texture* createPlaceholder(const std::string& name);

  int getPixelsWide() const { return width_; }
  int getPixelsHigh() const { return height_; }
  // The size sprites take and texture rects are measured in.
  int getPointsWide() const { return width_ / pixelsPerPoint_; }
  int getPointsHigh() const { return height_ / pixelsPerPoint_; }
  int getPixelsPerPoint() const { return pixelsPerPoint_; }
  const std::string& getName() const { return name_; }
  bool isPlaceholder() const { return placeholder_; }
  // Null when the texture has no picture on the current renderer (none open, or the
  // renderer it was made on has closed).
  SDL_Texture* getSDLTexture() const;
  // Adopts an SDL texture (render targets).
  static Texture* createWithSDLTexture(SDL_Texture* texture, int width, int height, const std::string& name);

 private:
  Texture() = default;
  SDL_Texture* texture_ = nullptr;
  unsigned rendererGeneration_ = 0;  // the renderer that owns texture_
  int width_ = 0;
  int height_ = 0;
  int pixelsPerPoint_ = 1;
  bool placeholder_ = false;
  std::string name_;
  SDL_Surface* pending_ = nullptr;  // the pixels still to upload, for a texture in bands
  int rowsUploaded_ = 0;
};

class TextureCache {
 public:
  static TextureCache& getInstance();

  // Texture for an asset name (resolved through FileUtils). Never null: a missing or
  // corrupt file gives a placeholder, logged once per name.
  Texture* addImage(const std::string& name);
  // Loads every picture of `names` not cached yet: decoded in parallel, each uploaded
  // here (main thread) once it is decoded, failures replaced by placeholders as addImage() does. Returns how
  // many were loaded. Calling addImage() for them afterwards costs a lookup.
  size_t preload(const std::vector<std::string>& names);
  // Begins the texture for `name` as addImage() would (decoding it, or falling back to a
  // placeholder) and uploads up to `rows` of its rows; uploadBands() goes on with the
  // rest. Returns the texture once it is complete and cached, null while rows are left.
  // One texture is made in bands at a time: beginning another one, or asking addImage()
  // for this one, first completes it.
  Texture* addImageInBands(const std::string& name, int rows);
  // Uploads up to `rows` more rows of the texture being made in bands; returns it once
  // it is complete and cached, null while rows are left or when none is being made.
  Texture* uploadBands(int rows);
  bool isMakingInBands() const { return inBands_.get() != nullptr; }
  // Cached texture or null, without loading.
  Texture* getTextureForKey(const std::string& name) const;
  // Forgets every texture and the scene's pictures, and gives the memory back.
  void removeAllTextures();
  // The pictures of the scene about to run: removeUnusedTextures() keeps them even
  // while nothing shows them yet, so a later step of the scene (a toy's animation)
  // finds them decoded. The next call replaces the list, and the previous scene's
  // pictures may go.
  void setScenePictures(const std::vector<std::string>& names);
  // 2: take pictures from the 2x set where there is one (large windows); 1: the 1x set
  // only (the default). Textures already cached keep their set.
  void setPictureScale(int pixelsPerPoint) { pictureScale_ = pixelsPerPoint; }
  int getPictureScale() const { return pictureScale_; }
  // Drops the textures that only the cache still holds (no sprite, animation or action
  // uses them) and that are not the scene's pictures. Returns the decoded bytes let go.
  size_t removeUnusedTextures();
  size_t getTextureCount() const { return textures_.size(); }
  // Decoded bytes held by the cache (width × height × 4 per texture).
  size_t getTextureBytes() const;

 private:
  // Caches the texture made from `image` (decoded from `path`; empty when the file was
  // not found), or a placeholder when there is none.
  Texture* insert(const std::string& name, const std::string& path, Image* image);
  // The 2x picture's path, or "" when the 2x set is not in use or lacks it (logged when
  // the set is installed).
  std::string highResolutionPath(const std::string& name) const;
  // Caches the texture made from a decoded 2x picture; null (logged) when it is unusable,
  // so the caller loads the 1x one.
  Texture* insertHighResolution(const std::string& name, Image& image);
  // Makes a texture of a decoded image: whole, or for bands while addImageInBands() runs.
  Texture* makeTexture(Image& image, const std::string& name, int pixelsPerPoint);
  // Caches a complete texture; one still in bands waits in inBands_ until it is complete.
  void keep(const std::string& name, Texture* texture);
  int pictureScale_ = 1;
  int bandRows_ = 0;  // non-zero while addImageInBands() makes its texture
  RefPtr<Texture> inBands_;
  std::string inBandsName_;
  std::unordered_map<std::string, RefPtr<Texture>> textures_;
  std::unordered_set<std::string> scenePictures_;
};

}  // namespace engine
