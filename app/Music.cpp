/*
 * Brings the shared audio engine in line with the stored setting, which is read afresh on every
 * call.
 */
#include "app/Music.h"

#include "engine/Audio.h"
#include "engine/Settings.h"

namespace {
constexpr const char* kMusic = "sound 2.mp3";
}

bool startMusicAsSet() {
  engine::Audio& audio = engine::Audio::getInstance();
  if (engine::Settings::getInstance().getBoolForKey(kSoundSetting, false)) {
    if (!audio.isBackgroundMusicPlaying()) audio.playBackgroundMusic(kMusic, true);
    return true;
  }
  audio.playBackgroundMusic(kMusic, true);
  // Pausing must follow the play call, which starts the track.
  audio.pauseBackgroundMusic();
  return false;
}
