// Script — the automation language: one command a line, parsed once into commands that
// ScriptPlayer plays.
//
// One command a line, '#' starts a comment:
//   wait S                      run S virtual seconds
//   tap X Y                     press and release at a design point
//   down X Y | move X Y | up X Y
//   cancel X Y                  the system takes the touch away (instead of "up")
//   drag X1 Y1 X2 Y2 [S]        press, move in a straight line over S s (0.5), release
//   tap @picture.png[#n]        the centre of the n-th (from 1) visible node showing it
//   drag @picture.png X Y [S]   from that centre to a design point
//   shot FILE.png               save the next drawn frame (paths: from the working folder)
//   dump FILE.json              write the scene graph
//   quit                        end the run
// Design points are on the 1024 × 768 canvas (origin bottom-left), scaled to the view
// per axis; a point may lie off the canvas by up to 1,000,000 either way, and a time is
// 0 to 86,400 seconds. A bad line stops parsing with "line N: …" (the launcher exits
// with status 2; the script's own bytes in the message are escaped).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ScriptCommand {
  int line = 0;
  std::string verb;
  std::vector<double> numbers;  // coordinates and seconds
  std::string text;             // picture or file name
  int index = 1;                // the n of @picture#n
};

// `text` with every byte outside printable ASCII written as \xNN, for messages that
// quote what a user gave.
std::string escapeBytes(std::string_view text);

// "line N: what", `what` escaped: how every fault of a script is told.
std::string scriptLineError(int line, const std::string& what);

// The largest script the launcher reads: some 300,000 lines, far more than a day of
// play (the walk of the day is 150 lines).
constexpr size_t kMaxScriptBytes = size_t{8} << 20;  // 8 MiB

// Parses a whole script. False with "line N: reason" in `error`.
bool parseScript(const std::string& source, std::vector<ScriptCommand>& out, std::string& error);

}  // namespace engine
