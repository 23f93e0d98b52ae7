#include "scenes/Certificate.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "app/GameApplication.h"
#include "app/GameSession.h"
#include "app/InterfaceJNI.h"
#include "app/LocalDate.h"
#include "app/PhotoHandOff.h"
#include "app/SceneManager.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/MessageBox.h"
#include "engine/RenderTexture.h"
#include "engine/SceneRunner.h"
#include "engine/Texture.h"
#include "scenes/Backgrounds.h"
#include "scenes/Lose.h"

using namespace engine;

namespace {

// The certificate's keepsake pictures (its backdrop is in scenes/Backgrounds.h): the date
// ribbon and the date's glyphs.
constexpr const char* kRibbonPicture = "Certificate_Ribbon-ipad.png";
constexpr const char* kDigitsPicture = "Date_Digits-ipad.png";
// The glyphs of the digits picture, left to right, each in a cell of this size.
constexpr const char* kDateGlyphs = "0123456789./-";
constexpr Size kGlyphCell{36, 52};

// Digits take their whole cell; separators sit closer.
float glyphAdvance(char c) { return (c >= '0' && c <= '9') ? 28.0f : 18.0f; }

constexpr const char* kPhotoPlaceholder = "photo-missing.png";
constexpr const char* kSavedMessage = "Photo saved SuccessFull";
constexpr const char* kNotSavedMessage = "Photo not saved";

// The capture file decoded into a texture of its own (not cached: its name never
// changes but its content does). Null, with the reason logged, when there is no
// usable photo.
RefPtr<Texture> loadPhoto() {
  app::GameSession* session = app::GameSession::current();
  if (session && session->photoHandOff().takePhotoLost()) {
    log("Certificate: the photo was not taken; showing %s", kPhotoPlaceholder);
    return {};
  }
  std::string path = FileUtils::getInstance().getWritablePath() + kCaptureFileName;
  // The photo is a capture of the view, so it may be as large as the view; a file
  // larger than that is not the game's photo and is refused unread.
  Size view = SceneRunner::getInstance().getWinSize();
  PictureLimits limits = PictureLimits().atLeast(static_cast<uint32_t>(view.width), static_cast<uint32_t>(view.height));
  Image image;
  if (!image.initWithFile(path, limits)) {
    log("Certificate: cannot read the photo %s (%s); showing %s", path.c_str(), image.getError().c_str(),
        kPhotoPlaceholder);
    return {};
  }
  RefPtr<Texture> texture(Texture::createWithImage(image, kCaptureFileName));
  if (!texture) log("Certificate: cannot show the photo %s; showing %s", path.c_str(), kPhotoPlaceholder);
  return texture;
}

// Puts a whole picture into the sprite's current rectangle: the sprite keeps its size
// (that of "ipadLast.png"), and the picture, whatever its own size, is stretched over it.
void showWholePicture(Sprite* sprite, Texture* texture) {
  Size kept = sprite->getContentSize();
  sprite->setTexture(texture);
  sprite->setTextureRect(Rect(0, 0, texture->getPointsWide(), texture->getPointsHigh()));
  sprite->setContentSize(kept);
}

// The photo area keeps its rectangle; of the capture it shows the middle at the area's
// own proportions, so a capture of a wide view is cropped rather than squeezed.
void showMiddleAtOwnShape(Sprite* sprite) {
  Size area(sprite->getContentSize().width * sprite->getScaleX(),
            sprite->getContentSize().height * sprite->getScaleY());
  Rect whole = sprite->getTextureRect();
  if (area.width <= 0 || area.height <= 0 || whole.size.width <= 0 || whole.size.height <= 0) return;
  Size kept = sprite->getContentSize();
  float aspect = area.width / area.height;
  Size seen = whole.size;
  if (seen.width > seen.height * aspect)
    seen.width = seen.height * aspect;
  else
    seen.height = seen.width / aspect;
  sprite->setTextureRect(Rect(whole.origin.x + (whole.size.width - seen.width) / 2,
                              whole.origin.y + (whole.size.height - seen.height) / 2, seen.width, seen.height));
  sprite->setContentSize(kept);
}

}  // namespace

Vec2 Certificate::GetPosition(Vec2 p) const { return app::screenLayoutFor(winSize).place(p); }

bool Certificate::init() {
  if (!Layer::init()) return false;
  listenForTouchesBeganOnly();

  RefPtr<Texture> photo = loadPhoto();

  const app::ScreenLayout shape = app::screenLayoutFor(winSize);
  backgroundSprite = Sprite::create(shape.pictureFor(kNurseryBackground));
  backgroundSprite->setPosition(winSize.width / 2, winSize.height / 2);
  addChild(backgroundSprite, 0);
  addBackdrop(shape);

  InterfaceJNI::BannerHide();

  // Exactly window-sized and half see-through. On the views drawn for, the whole
  // picture is stretched over the window (cutting a window-sized piece out of it left
  // only its corner on a phone); elsewhere the wide room's middle, as much of it as the
  // view shows at one scale.
  Size picture = backgroundSprite->getContentSize();
  if (picture.width <= 0 || picture.height <= 0) picture = winSize;  // no picture: nothing to stretch
  Rect shown(0, 0, picture.width, picture.height);
  if (!shape.exact) {
    Size seen(std::min(picture.width, winSize.width / shape.scaleMin()),
              std::min(picture.height, winSize.height / shape.scaleMin()));
    shown = Rect((picture.width - seen.width) / 2, (picture.height - seen.height) / 2, seen.width, seen.height);
  }
  backgroundSprite->setTextureRect(shown);
  backgroundSprite->setContentSize(winSize);
  backgroundSprite->setOpacity(180);
  backgroundSprite->setPosition(winSize.width / 2, winSize.height / 2);
  savedBackgroundScaleX = backgroundSprite->getScaleX();
  savedBackgroundScaleY = backgroundSprite->getScaleY();

  computeScales();

  // Frame and photo are children of the background: they spin and grow with it.
  frameSprite = Sprite::create("F_2_BG_Last_Screen-ipad.png");
  frameSprite->setScale(scaleX, float(scaleY * 1.1));
  backgroundSprite->addChild(frameSprite, 0);
  frameSprite->setPosition(GetPosition(512, 384));

  photoSprite = Sprite::create("ipadLast.png");
  photoSprite->setScale(float(scaleX * 0.91), float(scaleY * 0.84));
  photoSprite->setPosition(GetPosition(512, 384));
  backgroundSprite->addChild(photoSprite, 0);  // after the frame: drawn above it

  if (deviceCheck == 5) {
    frameSprite->setPosition(GetPosition(512, 415));
    photoSprite->setPosition(GetPosition(512, 415));
  }

  // The whole capture, stretched into the photo area "ipadLast.png" gave the sprite.
  showingPhoto = static_cast<bool>(photo);
  showWholePicture(photoSprite, photo ? photo.get() : TextureCache::getInstance().addImage(kPhotoPlaceholder));
  if (!shape.exact && photo) showMiddleAtOwnShape(photoSprite);

  addMenuItem();
  addDateRibbon();

  // Intro: from nothing to the scale it keeps in 1 s, spinning; both start when the
  // scene shows.
  backgroundSprite->setScale(0.0f, 0.0f);
  backgroundSprite->runAction(RepeatForever::create(RotateBy::create(0.1f, 90)));
  backgroundSprite->runAction(Spawn::create({ScaleTo::create(1.0f, savedBackgroundScaleX, savedBackgroundScaleY)}));
  scheduleOnce([this](float) { onmnuEmail(); }, 1.0f, "onmnuEmail");
  return true;
}

void Certificate::addBackdrop(const app::ScreenLayout& shape) {
  backdropSprite = Sprite::create(shape.pictureFor(kCertificateBackdrop));
  Size picture = backdropSprite->getContentSize();
  if (!shape.exact)
    backdropSprite->setScale(shape.scaleMin());
  else if (picture.width > 0 && picture.height > 0)
    backdropSprite->setScale(winSize.width / picture.width, winSize.height / picture.height);
  backdropSprite->setPosition(winSize.width / 2, winSize.height / 2);
  addChild(backdropSprite, -1);
}

void Certificate::addDateRibbon() {
  // On the background, above the frame and the photo (and the menu's z, so that the
  // background's first three children stay frame, photo and menu); it spins with them.
  dateRibbonSprite = Sprite::create(kRibbonPicture);
  Vec2 frame = frameSprite->getPosition();
  dateRibbonSprite->setPosition(frame.x, frame.y + (270 * 1.1f - 30) * scaleY);
  dateRibbonSprite->setScale(scaleMin);
  backgroundSprite->addChild(dateRibbonSprite, 11);

  dateShown = app::localDateDigits(std::time(nullptr));
  float width = 0;
  for (char c : dateShown) width += glyphAdvance(c);
  Size ribbon = dateRibbonSprite->getContentSize();
  float x = ribbon.width / 2 - width / 2;
  for (char c : dateShown) {
    size_t cell = std::string(kDateGlyphs).find(c);
    if (cell == std::string::npos) continue;
    Sprite* glyph = Sprite::create(kDigitsPicture);
    if (glyph->getContentSize().width <= 0) break;  // no glyph picture: a plain ribbon
    glyph->setTextureRect(Rect(cell * kGlyphCell.width, 0, kGlyphCell.width, kGlyphCell.height));
    glyph->setPosition(x + glyphAdvance(c) / 2, ribbon.height / 2 + 2);
    dateRibbonSprite->addChild(glyph, 0);
    x += glyphAdvance(c);
  }
}

void Certificate::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
  Vec2 gl = SceneRunner::getInstance().convertToGL(touches.front()->getLocationInView());
  Vec2 world = convertToWorldSpace(gl);
  log("%f,%f", world.x, world.y);
}

void Certificate::onmnuEmail() {
  // The spin never restarts. With its window-sized rectangle the background at its own
  // scale covers the window exactly, whatever scale the intro grew it to.
  backgroundSprite->stopAllActions();
  backgroundSprite->setRotation(0);
  backgroundSprite->setScaleX(savedBackgroundScaleX);
  backgroundSprite->setScaleY(savedBackgroundScaleY);
}

void Certificate::addMenuItem() {
  const float y = deviceCheck == 5 ? 75 : 60;
  // The row runs 55 … 950; on views of other shapes it is centred under the frame.
  const float dx = layout.exact ? 0.0f : 9.5f;
  const ButtonRow<Certificate> buttons[] = {
      {&facebookButton, "L_BT_FB-ipad.png", &Certificate::tryPostOnFB, {55 + dx, y}},
      {&saveButton, "L_BT_Camera-ipad.png", &Certificate::onmnuSave, {230 + dx, y}},
      {&emailButton, "L_BT_Email-ipad.png", &Certificate::trySendAnEmailShare, {410 + dx, y}},
      {&homeButton, "L_BT_Home-ipad.png", &Certificate::onmnuPlay, {590 + dx, y}},
      {&moreGamesButton, "L_BT_Free_Game-ipad.png", &Certificate::onmnuMoreGame, {770 + dx, y}},
      {&twitterButton, "L_BT_Twitter-ipad.png", &Certificate::trySendATweet, {950 + dx, y}},
  };
  makeButtons<Certificate>(buttons);
  // The menu's order differs from the row's left-to-right order.
  buttonMenu = Menu::create({homeButton, moreGamesButton, saveButton, facebookButton, twitterButton, emailButton});
  buttonMenu->setPosition(0, 0);
  backgroundSprite->addChild(buttonMenu, 10);
}

// None of the buttons stops the sounds already playing.
void Certificate::tryPostOnFB(Ref*) {
  playClick();
  InterfaceJNI::PostOnFaceBook();
}

void Certificate::trySendATweet(Ref*) {
  playClick();
  InterfaceJNI::PostOnTwitter();
}

void Certificate::trySendAnEmailShare(Ref*) {
  playClick();
  InterfaceJNI::PostOnEmail();
}

void Certificate::onmnuMoreGame(Ref*) {
  playClick();
  InterfaceJNI::MoreGame();
}

void Certificate::onmnuPlay(Ref*) {
  playClick();
  InterfaceJNI::IntertialCall_Video();
  SceneManager::show(SceneId::MainMenu);
}

void Certificate::onmnuSave(Ref*) {
  playSound("Camera.mp3");  // the shutter instead of the click
  ImageGenerate1();
  scheduleOnce([this](float) { MoveFile11(); }, 0.1f, "MoveFile11");
}

void Certificate::ImageGenerate1() {
  certificateSaved = false;
  Size visible = SceneRunner::getInstance().getVisibleSize();
  RenderTexture* texture = RenderTexture::create(static_cast<int>(visible.width), static_cast<int>(visible.height));
  // Hidden until MoveFile11, so no button can be pressed while the save is on its way.
  buttonMenu->setVisible(false);
  if (!texture) {
    log("Certificate: no off-screen picture to save the certificate with");
    return;
  }
  texture->begin();
  (getParent() ? getParent() : this)->visit();  // the running scene (just this layer if it has none)
  texture->end();
  // Written after this frame's draw; the layer is kept alive until then.
  RefPtr<Certificate> self(this);
  texture->saveToFile(kCaptureFileName, true, [self](bool ok, const std::string& path) {
    self->certificateSaved = ok;
    if (!ok) log("Certificate: the certificate %s could not be saved", path.c_str());
  });
}

// Only a picture that reached the disk is handed over, and "saved" only follows the
// host's confirmation of its copy; otherwise the parent reads the short failure line.
// The buttons come back with the message (for a host that answers later, not before).
void Certificate::MoveFile11() {
  if (!certificateSaved) {
    log("Certificate: nothing was saved; no picture for the host");
    buttonMenu->setVisible(true);
    showMessageBox(kNotSavedMessage, "");
    return;
  }
  RefPtr<Certificate> self(this);
  app::handOverCapture(app::PictureKind::certificate, [self](bool kept) {
    self->buttonMenu->setVisible(true);
    showMessageBox(kept ? kSavedMessage : kNotSavedMessage, "");
  });
}
