// Monkey — random touches, drags and button presses across the scenes.
//
// The same seed gives the same run (the game runs on the virtual clock). Events are
// taps and drags at random design points, presses of a random visible button (Back,
// Next, Home … at any moment), and two-finger touches. The report names the seed and
// the peak counts of nodes, actions and timers, so a growing count shows up.
#pragma once

#include <functional>
#include <string>

namespace engine {

struct MonkeyReport {
  long events = 0;
  size_t peakNodes = 0;
  size_t peakActions = 0;
  size_t peakTimers = 0;
  bool completed = false;  // false when the run ended early (window closed)
  std::string text;
};

MonkeyReport runMonkey(unsigned long seed, long events, const std::function<bool()>& frame);

}  // namespace engine
