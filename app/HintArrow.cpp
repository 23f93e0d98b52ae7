/*
 * Runs the arrow's flicker and bob as separate endless actions on one sprite.
 */
#include "app/HintArrow.h"

#include "app/GameLayer.h"
#include "engine/Action.h"

using namespace engine;

namespace {
void bob(Sprite* arrow, Vec2 offset) {
  // Both moves aim at points fixed here, so repeated bobs do not drift.
  Vec2 home = arrow->getPosition();
  arrow->runAction(RepeatForever::create(
      Sequence::create({MoveTo::create(0.7f, home + offset), MoveTo::create(0.7f, home)})));
}
}  // namespace

void runHintArrow(Sprite* arrow, Vec2 offset) {
  runFrameAnimation(arrow, {"Arrow_1_1-ipad.png", "Arrow_1_2-ipad.png"}, 0.2f, "animation1", kPlayForever);
  bob(arrow, offset);
}

void runHintArrowSideways(Sprite* arrow, Vec2 offset) { bob(arrow, offset); }
