// Lose — the photo scene: the twins asleep in their beds, the camera, Home and Back.
//
// The camera button takes the photo: ImageGenerate1() draws the running scene once,
// with the button menu hidden, into an off-screen texture and saves it as the capture
// file — "screeshot.png" in the writable directory, window-sized, PNG with alpha, the
// same name for every photo; that frame shows the photo with the buttons drawn on it
// instead of drawing the room a second time. The engine writes the file after the frame
// is drawn (temp file and rename, so it is never half-written); 0.05 s later
// OnNext_Click tells the host about the photo and opens the certificate. Back and Home
// still work in between; leaving first drops the pending OnNext_Click with the scene.
//
// OnNext_Click hands the photo over through app::handOverCapture, which keeps a copy in
// the game's folder until the host confirms its own. A capture that could not be
// written (no render texture, unwritable directory, full disk) is logged, not handed to
// the host, and told to the parent ("Photo not taken"); the certificate shows its
// friendly picture instead of whatever older photo is on disk, and the day still goes
// on to it, so the child is never stuck on this screen.
// Design points on the 1024 × 768 canvas. Main thread only.
#pragma once

#include "app/GameLayer.h"
#include "app/PhotoHandOff.h"  // kCaptureFileName
#include "engine/RenderTexture.h"

class Lose : public GameLayer {
 public:
  static Lose* create() { return createGameLayer<Lose>(); }
  static constexpr SceneId kScene = SceneId::Lose;
  bool init() override;

  void OnBack(engine::Ref* sender) override;
  void OnNext(engine::Ref* sender) override;  // the camera button
  void OnHome(engine::Ref* sender);
  void ImageGenerate1();
  void OnNext_Click();

  // Tests: a capture of this visit has been written to the capture file.
  bool isPhotoWritten() const { return photoWritten; }

 private:
  engine::MenuItemImage* cameraButton = nullptr;
  engine::MenuItemImage* homeButton = nullptr;
  engine::Sprite* backgroundSprite = nullptr;
  engine::Sprite* sleepingGirlSprite = nullptr;
  engine::Sprite* sleepingBoySprite = nullptr;
  engine::Sprite* leftBedSprite = nullptr;
  engine::Sprite* rightBedSprite = nullptr;
  // Set once any capture of this visit reached the disk. Captures never damage the
  // file, so after a later failed one the file still holds this visit's photo.
  bool photoWritten = false;
  // The first photo's off-screen texture, made with the scene: making one of the view's
  // size takes a software rasteriser 7 ms at 2048 x 1536, better spent before the press.
  engine::RefPtr<engine::RenderTexture> readyTexture;
};
