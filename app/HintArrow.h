// HintArrow — the bobbing arrow that shows the child what to touch next.
//
// runHintArrow() starts the arrow's two-frame flicker ("Arrow_1_1-ipad.png" and
// "Arrow_1_2-ipad.png", 0.2 s each, cached as "animation1") and a bob from its current
// position by `offset` and back, 0.7 s each way, both forever. It stops nothing:
// callers stop the arrow's actions and place it first. runHintArrowSideways() only
// adds the sideways bob (the arrow keeps whichever frame it shows).
#pragma once

#include "engine/Geometry.h"
#include "engine/Sprite.h"

void runHintArrow(engine::Sprite* arrow, engine::Vec2 offset);
void runHintArrowSideways(engine::Sprite* arrow, engine::Vec2 offset);
