// Monkey — random touches, drags and button presses across the scenes.
//
// The same seed gives the same run (the game runs on the virtual clock), so a failing
// seed replays exactly: the report ends with the command line that repeats it (seed,
// events, view size, host or not). With the Java host the trace is the same except the
// names the host gives the photos it keeps, which carry the wall-clock time.
// Events, drawn from one seeded generator:
//   tap            a press and release at a random design point
//   drag           press, a straight move over 0.05–1 s, release
//   button         a tap on the centre of a random visible button (Back, Next, Home …
//                  at any moment)
//   button-in-step a touch that starts something timed (a tap or the start of a drag),
//                  then a random visible button within 0–0.4 s, while the step runs —
//                  during a drag the button is pressed by a second finger
//   two fingers    two touches down at once, moved, lifted in the other order
// Each event is followed by 0–0.6 s of game time.
// The report names the seed and the peak counts of nodes, actions and timers (over
// the whole run and over its second half, so a count that keeps growing shows up),
// what is alive at the end and the process's peak memory (VmHWM).
// Main thread only; design points on the 1024 × 768 canvas.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace engine {

struct MonkeyReport {
  unsigned long seed = 0;
  long events = 0;  // events played
  size_t peakNodes = 0;
  size_t peakActions = 0;
  size_t peakTimers = 0;
  // Peaks over the second half of the events only: bounded counts stay near the
  // whole-run peaks; a leak makes the whole-run peak come from the end.
  size_t lateNodes = 0;
  size_t lateActions = 0;
  size_t lateTimers = 0;
  // Alive when the last event ended.
  size_t endNodes = 0;
  size_t endActions = 0;
  size_t endTimers = 0;
  // Memory from /proc/self/status (0 when unknown): resident at the halfway event and
  // at the end (VmRSS), and the peak (VmHWM). Bounded memory: the end is near the half.
  long halfRssKb = 0;
  long endRssKb = 0;
  long peakRssKb = 0;
  long buttonPresses = 0;
  bool completed = false;  // false when the run ended early (window closed)
  std::string text;        // the report as printed by the launcher, ending in a newline
};

MonkeyReport runMonkey(unsigned long seed, long events, const std::function<bool()>& frame);

// The process's resident memory in kB now (VmRSS) and at its peak (VmHWM); 0 when
// /proc is not there.
long residentKb();
long peakResidentKb();

}  // namespace engine
