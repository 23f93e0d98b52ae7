// Audio — background music and sound effects on SDL_mixer.
//
// For: one background-music track (play looping or once, pause, resume where it
// paused, is-playing) and fire-and-forget effects (once or looping, with pitch, pan
// and gain; stop one, stop all). Files are asset names resolved through
// FileUtils::fullPathForFilename; effect sounds are decoded once per file and cached.
// Not for: streaming voices, 3D sound, per-effect callbacks.
//
// Silent mode: when no device can be opened (Mix_OpenAudio fails) the reason is logged
// once and every call still works: the music keeps the same play/pause/resume state it
// would have with a device, effects get ids, and the trace is the same. Trace events:
// `effect` {file, loop, id}, `effects-stopped` {}, `music` {op, file} with op "play",
// "pause", "resume" or "stop". Effect ids count up from 1 per init() and are given to
// every effect whose file exists, whether or not a device plays it; 0 means the file
// could not be found (logged once per name by FileUtils). A file that exists but cannot
// be decoded is logged once and stays silent (it keeps its id: without a device the
// decoder cannot tell, and game logic must not depend on the device). Likewise, in
// silent mode a track that would fail to decode, or a track played once, counts as
// playing until it is paused, stopped or replaced.
//
// Pitch: SDL_mixer has none, so a pitch other than 1 plays a copy of the effect
// resampled by linear interpolation (faster and higher, or slower and lower, as on a
// turntable), made once per (file, pitch to 1/1000) and cached. Pitch is clamped to
// 0.25–4. Pan: −1 full left, 0 centre, +1 full right. Gain: 0–1 (channel volume).
// Files on their way: a platform that fetches some files after the game has started
// (the browser fetches the menu's music after the first frame) says which with
// setArrivingCheck. A track asked for whose file is on its way counts as playing (or
// paused) as it would with the file, and starts from its beginning, in the state the
// game left it, once musicArrived(file) says the file is here (or logs, and leaves no
// track, when it never came).
// Threading: main thread only (SDL_mixer mixes on its own thread; nothing here is
// called from it). 32 effect channels; when all are busy the oldest effect gives way.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class Audio {
 public:
  static constexpr int kChannelCount = 32;
  static Audio& getInstance();

  // Opens the audio device. Returns false when none could be opened (logged once); the
  // engine then runs silently. Before init() and after shutdown() it is silent too.
  bool init();
  void shutdown();
  bool hasDevice() const { return hasDevice_; }
  // Tests: shutdown(), forget ids and reported files, then init() with a device or
  // enter silent mode without trying one. Returns hasDevice().
  bool initForTesting(bool withDevice);

  // ---- Background music ----------------------------------------------------
  // Starts `file` from its beginning (looping forever when `loop`), replacing any
  // track. A missing or undecodable file is logged and leaves no track playing.
  void playBackgroundMusic(const std::string& file, bool loop = true);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  // Continues a paused track from where it was paused; does nothing otherwise.
  void resumeBackgroundMusic();
  // True while a track plays; false while it is paused, after it stopped or ended.
  bool isBackgroundMusicPlaying() const;
  // Files fetched after the start: true for one not here yet that will come.
  void setArrivingCheck(std::function<bool(const std::string&)> arriving) { arriving_ = std::move(arriving); }
  // The platform is done fetching `file` (it is here, or did not come).
  void musicArrived(const std::string& file);

  // ---- The whole output ----------------------------------------------------
  // Holds the device's output (the game is hidden) and lets it go on where it was: the
  // music and every effect stop where they are and continue together, and nothing the
  // game asked for changes (no trace event; the music still counts as playing).
  void setOutputHeld(bool held);
  bool isOutputHeld() const { return outputHeld_; }

  // ---- Effects -------------------------------------------------------------
  // Plays an effect; returns its id, or 0 when the file cannot be found. Numbers out of
  // range are clamped; NaN (or a pitch <= 0) becomes the neutral value, logged once.
  unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                      float pan = 0.0f, float gain = 1.0f);
  // Decodes and caches an effect ahead of its first use. False when it cannot be
  // found or decoded (always false in silent mode).
  bool preloadEffect(const std::string& file);
  void stopEffect(unsigned id);
  // Stops every effect, looping or not; the music goes on.
  void stopAllEffects();
  // Decoded effect files held (a pitched copy is not counted).
  size_t getCachedEffectCount() const;

 private:
  enum class MusicState { Stopped, Playing, Paused };
  struct PitchedChunk {
    Mix_Chunk* chunk = nullptr;
    unsigned char* samples = nullptr;  // owned: Mix_QuickLoad_RAW does not free it
  };

  Audio() = default;
  Mix_Chunk* chunkFor(const std::string& path, float pitch);
  Mix_Chunk* decodedChunk(const std::string& path);
  Mix_Chunk* pitchedChunk(const std::string& path, Mix_Chunk* source, float pitch);
  int freeChannel();
  void releaseMusic();
  bool startMusic(const std::string& path, bool loop);
  void releaseEffects();
  void logOnce(const std::string& key, const std::string& message);

  bool initialised_ = false;
  bool hasDevice_ = false;
  bool ownsAudioSubsystem_ = false;
  unsigned deviceId_ = 0;  // the output SDL_mixer opened (0: none found)
  bool outputHeld_ = false;
  int deviceChannels_ = 2;
  unsigned short deviceFormat_ = 0;

  MusicState musicState_ = MusicState::Stopped;
  std::string musicFile_;  // the name the game asked for, as traced
  Mix_Music* music_ = nullptr;
  bool musicLoops_ = true;
  bool musicAwaited_ = false;  // the track's file is on its way
  std::function<bool(const std::string&)> arriving_;

  unsigned nextEffectId_ = 1;
  std::vector<unsigned> channelIds_ = std::vector<unsigned>(kChannelCount, 0);
  std::map<std::string, Mix_Chunk*> chunks_;  // by full path; null: could not decode
  std::map<std::pair<std::string, int>, PitchedChunk> pitched_;  // (path, pitch × 1000)
  std::set<std::string> reported_;
};

}  // namespace engine
