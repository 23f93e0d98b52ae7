#include "scenes/Play.h"

#include <string>
#include <vector>

#include "scenes/Backgrounds.h"

using namespace engine;

// One reaction: which twin sprite plays, how the girl's two sprites are swapped
// first, the frames (a numbered run, then maybe one closing frame) and how many times
// the whole list plays.
struct Play::Reaction {
  enum Show { ShowGirl, ShowGirlBall, ShowNobody };  // the girl's sprite swap
  const char* name;
  Sprite* Play::*sprite;
  Show show;
  const char* framePrefix;  // frame n is framePrefix + n + frameSuffix, n = 1 … frameCount
  const char* frameSuffix;
  int frameCount;
  const char* closingFrame;  // shown after the run, or null
  int plays;
};

namespace {

constexpr float kFrameDelay = 0.2f;  // every reaction, every frame
constexpr float kLaughDelay = 1.7f;

// The order the hint walks the toys in, whatever order the child plays them in.
constexpr int kHintWalk[] = {1, 6, 2, 3, 7, 4, 8, 5, 9, 10};

}  // namespace

// Rows in the order the reactions are designed; the named methods below pick them.
const Play::Reaction Play::kReactions[10] = {
    {"OnFlyBlack", &Play::girlSprite, Reaction::ShowGirl, "Toys_Baby_Animation_1_", "-ipad.png", 16, nullptr, 1},
    {"GirlBook", &Play::girlSprite, Reaction::ShowGirl, "Toys_Baby_Animation_5_", "-ipad.png", 11, nullptr, 2},
    {"ToysAnim", &Play::girlSprite, Reaction::ShowGirl, "Toys_Baby_Animation_4_", "-ipad.png", 3, nullptr, 2},
    {"GudiyaAnim", &Play::girlSprite, Reaction::ShowGirl, "Toys_Baby_Animation_3_", "-ipad.png", 6, nullptr, 2},
    {"BallGirl", &Play::girlBallSprite, Reaction::ShowGirlBall, "Toys_Baby_Animation_2_", "-ipad1.png", 10, nullptr, 2},
    {"BookBoyAnim", &Play::boySprite, Reaction::ShowNobody, "P_Toys_Boy_Animation_1_", "-ipad.png", 14,
     "P_Toys_Boy_Animation_3_12-ipad.png", 1},
    {"SnakeAnim", &Play::boySprite, Reaction::ShowNobody, "P_Toys_Boy_Animation_5_", "-ipad.png", 12, nullptr, 2},
    {"HadPinjarAnim", &Play::boySprite, Reaction::ShowNobody, "P_Toys_Boy_Animation_4_", "-ipad.png", 20,
     "P_Toys_Boy_Animation_3_12-ipad.png", 1},
    {"BallBoyAnim", &Play::boySprite, Reaction::ShowNobody, "P_Toys_Boy_Animation_2_", "-ipad.png", 9,
     "P_Toys_Boy_Animation_3_12-ipad.png", 2},
    {"CarAnim", &Play::boySprite, Reaction::ShowNobody, "P_Toys_Boy_Animation_3_", "-ipad.png", 12, nullptr, 1},
};

bool Play::init() {
  if (!initCommon()) return false;
  backgroundSprite = addBackground(kPlayroomBackground);

  // The twins, z 4 above the toys. girlBallSprite is a second girl, hidden until the
  // ball reaction shows her a little up and right.
  const SpriteRow twins[] = {
      {&girlSprite, "Toys_Baby_Animation_5_1-ipad.png", {250, 275}, scaleMin, scaleMin, 4, true},
      {&girlBallSprite, "Toys_Baby_Animation_5_1-ipad.png", {320, 320}, scaleMin, scaleMin, 4, false},
      {&boySprite, "P_Toys_Boy_Animation_3_12-ipad.png", {700, 275}, scaleMin, scaleMin, 4, true},
  };
  addSprites(twins);
  addBackNext(Vec2(125, 640), Vec2(855, 640));
  for (int& played : toyPlayed) played = 0;
  AddItems();
  for (Sprite* toy : toySprites) makeTappable({toy});
  schedule([this](float) { CheckTime(); }, 10.0f, "CheckTime");
  return true;
}

void Play::AddItems() {
  // In order of creation: where toys overlap, the later one draws on top. Toy k is
  // toySprites[k - 1]. Toy 2 is the only one not at scaleMin; its factor multiplies in
  // double and narrows to float.
  const float car = float(scaleMin * 0.85);
  const SpriteRow toys[] = {
      {&toySprites[0], "Toys_1_1-ipad.png", {505, 95}, scaleMin, scaleMin, 3},
      {&toySprites[3], "Toys_1_4-ipad.png", {350, 55}, scaleMin, scaleMin, 3},
      {&toySprites[4], "Toys_1_5-ipad.png", {140, 70}, scaleMin, scaleMin, 3},
      {&toySprites[9], "Toys_1_10-ipad.png", {115, 280}, scaleMin, scaleMin, 3},
      {&toySprites[2], "Toys_1_3-ipad.png", {105, 170}, scaleMin, scaleMin, 3},
      {&toySprites[5], "Toys_1_6-ipad.png", {698, 84}, scaleMin, scaleMin, 3},
      {&toySprites[6], "Toys_1_7-ipad.png", {503, 298}, scaleMin, scaleMin, 3},
      {&toySprites[8], "Toys_1_9-ipad.png", {850, 65}, scaleMin, scaleMin, 3},
      {&toySprites[7], "Toys_1_8-ipad.png", {935, 195}, scaleMin, scaleMin, 3},
      {&toySprites[1], "Toys_1_2-ipad.png", {838, 257}, car, car, 3},
  };
  addSprites(toys);
  schedule([this](float) { Sche_Check(); }, 1.5f, "Sche_Check");
}

// The hint. A pulse starts only on a node that has none: the toy (or Next) keeps one
// steady 1.1 × / 0.85 × scaleMin rhythm instead of piling up a new pulse every tick.
void Play::Sche_Check() {
  const float up = float(scaleMin * 1.1);
  const float down = float(scaleMin * 0.85);
  for (int toy : kHintWalk) {
    if (toyPlayed[toy - 1] == 0) {
      pulseIfIdle(toySprites[toy - 1], up, down);
      return;
    }
  }
  pulseIfIdle(nextButton, up, down);
}

void Play::CheckTime() {
  if (!playedSinceCheck) playSound("Crying.mp3");
  playedSinceCheck = false;
}

void Play::SmileSound() { playSound("Laughing.mp3"); }

void Play::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
  storeTouchPoint(touches);
  TouchOnSprite();
}

// Independent tests, in this order: a touch inside two overlapping toys plays both.
void Play::TouchOnSprite() {
  struct ToyTouch {
    int toy;
    const char* sound;
    void (Play::*reaction)();
  };
  static const ToyTouch kTests[] = {
      {1, "ToySound.mp3", &Play::OnFlyBlack},  {4, "sound 82.mp3", &Play::GirlBook},
      {10, "sound 144.mp3", &Play::ToysAnim},  {3, "ToySound.mp3", &Play::BallGirl},
      {5, "sound 82.mp3", &Play::GudiyaAnim},  {6, "ToySound.mp3", &Play::BookBoyAnim},
      {7, "sound 82.mp3", &Play::SnakeAnim},   {8, "sound 144.mp3", &Play::HadPinjarAnim},
      {9, "ToySound.mp3", &Play::BallBoyAnim}, {2, "sound 82.mp3", &Play::CarAnim},
  };
  for (const ToyTouch& test : kTests) {
    Sprite* toy = toySprites[test.toy - 1];
    if (!touched(toy)) continue;
    playedSinceCheck = true;
    scheduleOnce([this](float) { SmileSound(); }, kLaughDelay, "SmileSound");  // one laugh pending at most
    playSound(test.sound);
    toy->setScale(scaleMin);
    toy->stopAllActions();  // ends the hint pulse
    toyPlayed[test.toy - 1] = 1;
    (this->*test.reaction)();
  }
}

void Play::OnFlyBlack() { runReaction(kReactions[0]); }
void Play::GirlBook() { runReaction(kReactions[1]); }
void Play::ToysAnim() { runReaction(kReactions[2]); }
void Play::GudiyaAnim() { runReaction(kReactions[3]); }
void Play::BallGirl() { runReaction(kReactions[4]); }
void Play::BookBoyAnim() { runReaction(kReactions[5]); }
void Play::SnakeAnim() { runReaction(kReactions[6]); }
void Play::HadPinjarAnim() { runReaction(kReactions[7]); }
void Play::BallBoyAnim() { runReaction(kReactions[8]); }
void Play::CarAnim() { runReaction(kReactions[9]); }

// Nothing is reset afterwards: the twin keeps the last frame until its next reaction.
// Only the animated sprite is stopped, so whatever runs on the girl's other, hidden
// sprite goes on unseen; that is harmless, as the reaction that shows it again stops it
// first.
void Play::runReaction(const Reaction& reaction) {
  if (reaction.show == Reaction::ShowGirl) {
    girlSprite->setVisible(true);
    girlBallSprite->setVisible(false);
  } else if (reaction.show == Reaction::ShowGirlBall) {
    girlSprite->setVisible(false);
    girlBallSprite->setVisible(true);
  }
  Sprite* twin = this->*reaction.sprite;
  twin->stopAllActions();

  std::vector<std::string> frames;
  for (int n = 1; n <= reaction.frameCount; ++n)
    frames.push_back(reaction.framePrefix + std::to_string(n) + reaction.frameSuffix);
  if (reaction.closingFrame) frames.push_back(reaction.closingFrame);
  runFrameAnimation(twin, frames, kFrameDelay, "anim2", reaction.plays);
}
