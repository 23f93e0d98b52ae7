// Music — the game's one background track and the rule that starts it.
//
// The sound setting "SoundOn" (bool, default false) decides it: on, "sound 2.mp3" plays
// looping, left alone when it already plays; off, the track is loaded and paused at
// once, so that turning the sound on resumes it. The main menu applies the rule on every
// visit; a game started in a later scene applies it at launch, as the menu it did not
// show would have. Effects play whatever the setting says. Main thread only.
#pragma once

inline constexpr const char* kSoundSetting = "SoundOn";

// Brings the music in line with the sound setting; returns the setting.
bool startMusicAsSet();
