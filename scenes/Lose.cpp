#include "scenes/Lose.h"

#include "app/GameSession.h"
#include "app/InterfaceJNI.h"
#include "app/SceneManager.h"
#include "engine/Log.h"
#include "engine/MessageBox.h"
#include "engine/RenderTexture.h"
#include "engine/SceneRunner.h"
#include "scenes/Backgrounds.h"

using namespace engine;

bool Lose::init() {
  if (!initCommon()) return false;

  // The layout, in the order the nodes are made.
  backgroundSprite = addBackground(kNurseryBackground);
  const SpriteRow sprites[] = {
      {&sleepingGirlSprite, "Sleeaping_Girls_1_1-ipad.png", {325, 330}, scaleMin, scaleMin, 10},
      {&sleepingBoySprite, "Sleeping_Boy_1_1-ipad.png", {700, 330}, scaleMin, scaleMin, 10},
      {&leftBedSprite, "Bed_1_1-ipad.png", {280, 190}, scaleMin, scaleMin, 0},
      {&rightBedSprite, "Bed_2_1-ipad.png", {640, 190}, scaleMin, scaleMin, 0},
  };
  addSprites(sprites);

  const ButtonRow<Lose> buttons[] = {
      {&backButton, "BT_Back_2_1-ipad.png", &Lose::OnBack, {125, 640}, true},
      {&cameraButton, "L_BT_Camera-ipad.png", &Lose::OnNext, {945, 70}, true},
      {&homeButton, "L_BT_Home-ipad.png", &Lose::OnHome, {945, 200}, true},
  };
  // Added last at z 0: above the background and the beds, below the twins.
  addButtonMenu(makeButtons<Lose>(buttons), 0);

  // Each button pulses with its own pair of actions; 0.9 × scaleMin is a double product.
  cameraButton->runAction(makePulse(float(scaleMin * 0.9), scaleMin));
  homeButton->runAction(makePulse(float(scaleMin * 0.9), scaleMin));
  readyTexture = RenderTexture::create(static_cast<int>(winSize.width), static_cast<int>(winSize.height));
  return true;
}

// Leaving drops a photo step still pending: the switch only happens on the next frame,
// and a timer due in this frame would otherwise open the certificate over it.
void Lose::OnBack(Ref* sender) {
  unschedule("OnNext_Click");
  GameLayer::OnBack(sender);
}

void Lose::OnHome(Ref*) {
  unschedule("OnNext_Click");
  stopEffects();
  playClick();
  InterfaceJNI::IntertialCall_Video();
  SceneManager::show(SceneId::MainMenu);
}

void Lose::OnNext(Ref*) {
  stopEffects();
  playSound("Camera.mp3");  // the shutter instead of the click
  ImageGenerate1();
  // A second press within 0.05 s captures again but adds no second OnNext_Click.
  scheduleOnce([this](float) { OnNext_Click(); }, 0.05f, "OnNext_Click");
}

void Lose::ImageGenerate1() {
  // Later photos of the visit get textures of their own: a save still reading one back
  // keeps its picture.
  RefPtr<RenderTexture> texture = std::move(readyTexture);
  if (!texture) texture = RenderTexture::create(static_cast<int>(winSize.width), static_cast<int>(winSize.height));
  if (!texture) {
    log("Lose: no off-screen picture to take the photo with; no photo this time");
    return;
  }
  // Hidden only while the scene is drawn, so the buttons never leave the screen.
  buttonMenu->setVisible(false);
  texture->begin();
  (getParent() ? getParent() : this)->visit();  // the running scene (just this layer if it has none)
  texture->end();
  buttonMenu->setVisible(true);
  // This frame shows the photo with the buttons on it rather than drawing the room a
  // second time (at 2048 x 1536 a software rasteriser takes a whole frame for that); the
  // buttons touch none of the twins above them.
  SceneRunner::getInstance().drawFrameFromPicture(texture->getTexture(), buttonMenu);
  // The file is written after this frame's draw; the layer is kept alive until then.
  RefPtr<Lose> self(this);
  texture->saveToFile(kCaptureFileName, true, [self](bool ok, const std::string& path) {
    if (ok)
      self->photoWritten = true;
    else
      log("Lose: the photo %s could not be written", path.c_str());
  });
}

void Lose::OnNext_Click() {
  // Only a photo that reached the disk goes to the host; until the host confirms its
  // copy, one stays in the game's own folder (the certificate's save overwrites the
  // capture file). A photo that could not be taken is said so, briefly.
  if (photoWritten) {
    app::handOverCapture(app::PictureKind::photo, {});
  } else {
    log("Lose: no photo was written; the host is not asked to keep one");
    showMessageBox("Photo not taken", "");
  }
  // The day goes on either way; the certificate shows its placeholder for a lost photo
  // rather than an older one left on disk, whenever it is built.
  if (app::GameSession* session = app::GameSession::current()) session->photoHandOff().photoTaken(photoWritten);
  SceneManager::show(SceneId::Certificate);
}
