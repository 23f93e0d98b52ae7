// Certificate — the day's last scene: the photo in a decorative frame on a
// half-transparent background, with share, save, e-mail, Home, more-games and
// Twitter buttons.
//
// The photo is read from the capture file ("screeshot.png" in the writable directory)
// bypassing the texture cache, so each visit shows the file as it is now. When the file
// is missing or cannot be decoded — or the photo scene handed over a capture that failed
// (app::PhotoHandOff) — the frame shows the friendly "photo-missing.png" instead.
//
// Intro: the background (parent of frame, photo and buttons) grows from nothing to
// window size in 1 s while spinning 90° every 0.1 s; onmnuEmail ends it 1 s after the
// scene is shown, unrotated, back at the background's own scale.
// Save draws the certificate without its buttons into the capture file (overwriting the
// photo, which the host keeps, or else a copy in the game's "photos" folder does);
// MoveFile11, 0.1 s later, hands the file to the host (app::handOverCapture) and, with
// the buttons back, says "Photo saved SuccessFull" only once the host confirmed its
// copy, else "Photo not saved" (also when the certificate could not be written).
// Design points on the 1024 × 768 canvas. Main thread only.
#pragma once

#include "app/GameLayer.h"

class Certificate : public GameLayer {
 public:
  static Certificate* create() { return createGameLayer<Certificate>(); }
  static constexpr SceneId kScene = SceneId::Certificate;
  bool init() override;

  // Same result as the common one, worked out from winSize at each call.
  engine::Vec2 GetPosition(engine::Vec2 designPoint) const;
  engine::Vec2 GetPosition(float x, float y) const { return GetPosition(engine::Vec2(x, y)); }

  void addMenuItem();
  void onmnuEmail();  // despite the name: the end of the intro
  void tryPostOnFB(engine::Ref* sender);
  void onmnuSave(engine::Ref* sender);
  void trySendAnEmailShare(engine::Ref* sender);
  void onmnuPlay(engine::Ref* sender);  // Home
  void onmnuMoreGame(engine::Ref* sender);
  void trySendATweet(engine::Ref* sender);
  void ImageGenerate1();
  void MoveFile11();

  // Tests: whether the frame shows the captured photo (false: the placeholder).
  bool isShowingPhoto() const { return showingPhoto; }
  // Tests: the date the ribbon shows, as text.
  const std::string& getDateShown() const { return dateShown; }

 protected:
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

 private:
  void addBackdrop(const app::ScreenLayout& shape);
  void addDateRibbon();

  engine::Sprite* backgroundSprite = nullptr;
  float savedBackgroundScaleX = 0.0f;
  float savedBackgroundScaleY = 0.0f;
  engine::Sprite* frameSprite = nullptr;
  engine::Sprite* photoSprite = nullptr;
  // Under everything, soft and opaque: what the intro's spinning card grows over.
  engine::Sprite* backdropSprite = nullptr;
  // Across the top of the frame: the day's date drawn on a ribbon, so the saved
  // certificate says when it was made.
  engine::Sprite* dateRibbonSprite = nullptr;
  std::string dateShown;
  engine::MenuItemImage* facebookButton = nullptr;
  engine::MenuItemImage* saveButton = nullptr;
  engine::MenuItemImage* emailButton = nullptr;
  engine::MenuItemImage* homeButton = nullptr;
  engine::MenuItemImage* moreGamesButton = nullptr;
  engine::MenuItemImage* twitterButton = nullptr;
  bool showingPhoto = false;
  // The outcome of the latest save, known once the engine has written (or failed to
  // write) the file; reset by each save so an old success is never reported again.
  bool certificateSaved = false;
};
