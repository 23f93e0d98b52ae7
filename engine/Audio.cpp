/*
 * Plays one music track and a fixed number of effect channels through SDL_mixer, and keeps its
 * bookkeeping going when there is no device. init has to come first; it decides hasDevice_, which
 * the other methods consult before they touch the mixer. An effect's name is resolved to a path,
 * decoded once into a cache, copied at another pitch if needed and put on a channel. The cached
 * samples stay until shutdown, which halts playback before it frees them.
 */
#include "engine/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Trace.h"

namespace engine {
namespace {

constexpr int kFrequency = 44100;
// 1024 frames at 44100 Hz are about 23 ms of sound per buffer.
constexpr int kChunkFrames = 1024;
// The limits are factors of the playing speed: 0.25 is two octaves down, 4 is two octaves up.
constexpr float kMinPitch = 0.25f;
constexpr float kMaxPitch = 4.0f;

void traceMusic(const char* op, const std::string& file) {
  trace::event("music", {{"op", op}, {"file", file}});
}

}  // namespace

Audio& Audio::getInstance() {
  static Audio* instance = new Audio();  // never destroyed: shutdown() releases SDL
  return *instance;
}

// insert reports false for a key it already holds, so each key is logged once until initForTesting
// clears the set.
void Audio::logOnce(const std::string& key, const std::string& message) {
  if (reported_.insert(key).second) log("audio: %s", message.c_str());
}

// ---- Device -------------------------------------------------------------------

bool Audio::init() {
  // A repeated call returns the first outcome; a failed start is not tried again until shutdown
  // has reset the flag.
  if (initialised_) return hasDevice_;
  initialised_ = true;
  hasDevice_ = false;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      log("audio: no audio system (%s); sounds are silent", SDL_GetError());
      return false;
    }
    // Recorded so that shutdown quits the subsystem only if it was started here.
    ownsAudioSubsystem_ = true;
  }
  // Silent mode is decided by this call alone: without a device every load fails too.
  if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, kChunkFrames) != 0) {
    log("audio: no audio device (%s); sounds are silent", Mix_GetError());
    // The subsystem stays until shutdown(): quitting it here costs some 100 ms of the
    // start (SDL closes the back-ends it probed) for nothing.
    return false;
  }
  // Mix_Init returns the set of decoders it has. A lack of MP3 is only logged, as other formats
  // still play.
  if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
    log("audio: MP3 decoding is not available (%s)", Mix_GetError());
  int frequency = 0;
  // pitchedChunk needs the format and channel count the device really has to walk through the
  // samples.
  Mix_QuerySpec(&frequency, &deviceFormat_, &deviceChannels_);
  Mix_AllocateChannels(kChannelCount);
  std::fill(channelIds_.begin(), channelIds_.end(), 0u);
  // SDL_mixer does not say which device it opened: it is the one output device playing
  // (SDL numbers opened devices from 2).
  deviceId_ = 0;
  for (SDL_AudioDeviceID id = 2; id < 34 && !deviceId_; ++id)
    if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) deviceId_ = id;
  if (!deviceId_) log("audio: the mixer's device was not found; a hidden game cannot hold its sound");
  // Applies a hold that was asked for before there was a device.
  if (outputHeld_ && deviceId_) SDL_PauseAudioDevice(deviceId_, 1);
  hasDevice_ = true;
  return true;
}

// Sounds are halted, then freed, and only then is the mixer closed. outputHeld_ is left as it is,
// so a later init opens the device in the held state.
void Audio::shutdown() {
  if (hasDevice_) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
  }
  releaseEffects();
  releaseMusic();
  if (hasDevice_) {
    Mix_CloseAudio();
    Mix_Quit();
  }
  if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  ownsAudioSubsystem_ = false;
  hasDevice_ = false;
  initialised_ = false;
  musicState_ = MusicState::Stopped;
  musicAwaited_ = false;
  musicFile_.clear();
  std::fill(channelIds_.begin(), channelIds_.end(), 0u);
}

bool Audio::initForTesting(bool withDevice) {
  shutdown();
  nextEffectId_ = 1;
  reported_.clear();
  if (withDevice) return init();
  // Marks the start as done, so a later init() returns false instead of opening a device.
  initialised_ = true;
  return false;
}

// ---- Music --------------------------------------------------------------------

void Audio::releaseMusic() {
  if (!music_) return;
  Mix_HaltMusic();
  Mix_FreeMusic(music_);
  music_ = nullptr;
}

void Audio::playBackgroundMusic(const std::string& file, bool loop) {
  traceMusic("play", file);
  releaseMusic();
  musicFile_ = file;
  musicLoops_ = loop;
  musicState_ = MusicState::Stopped;
  // When arriving_ reports the file as still on its way, the state becomes Playing with nothing
  // loaded, and musicArrived starts the track later. Otherwise the state stays Stopped unless the
  // file is found and starts.
  musicAwaited_ = arriving_ && arriving_(file);
  if (musicAwaited_) {
    musicState_ = MusicState::Playing;
    return;
  }
  std::string path = FileUtils::getInstance().fullPathForFilename(file);
  if (path.empty()) return;  // logged by FileUtils
  if (startMusic(path, loop)) musicState_ = MusicState::Playing;
}

// Loads and plays the track at `path` on the device (nothing to do without one).
bool Audio::startMusic(const std::string& path, bool loop) {
  // Counts as a success, so the music state moves on just as it would with a device.
  if (!hasDevice_) return true;
  music_ = Mix_LoadMUS(path.c_str());
  if (!music_) {
    logOnce("music " + path, "cannot decode the music " + path + ": " + Mix_GetError());
    return false;
  }
  // -1 repeats without end, 1 plays the track once.
  if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
    log("audio: cannot play the music %s: %s", path.c_str(), Mix_GetError());
    releaseMusic();
    return false;
  }
  return true;
}

void Audio::musicArrived(const std::string& file) {
  // Drops an arrival that no longer matters, because the music was stopped or another track was
  // asked for in the meantime.
  if (!musicAwaited_ || file != musicFile_) return;
  musicAwaited_ = false;
  if (musicState_ == MusicState::Stopped) return;
  std::string path = FileUtils::getInstance().fullPathForFilename(file);
  if (path.empty() || !startMusic(path, musicLoops_)) {
    musicState_ = MusicState::Stopped;
    return;
  }
  // The pause came while the file was awaited, so the track just started has to be paused now.
  if (musicState_ == MusicState::Paused && hasDevice_) Mix_PauseMusic();
}

void Audio::stopBackgroundMusic() {
  traceMusic("stop", musicFile_);
  releaseMusic();
  musicAwaited_ = false;
  musicState_ = MusicState::Stopped;
}

void Audio::pauseBackgroundMusic() {
  traceMusic("pause", musicFile_);
  if (hasDevice_) Mix_PauseMusic();
  // Only a playing track becomes paused, so a later resume cannot turn stopped music into Playing.
  if (musicState_ == MusicState::Playing) musicState_ = MusicState::Paused;
}

void Audio::resumeBackgroundMusic() {
  traceMusic("resume", musicFile_);
  if (hasDevice_) Mix_ResumeMusic();
  if (musicState_ == MusicState::Paused) musicState_ = MusicState::Playing;
}

bool Audio::isBackgroundMusicPlaying() const {
  // A paused track still counts as "playing" for SDL_mixer.
  if (hasDevice_ && !musicAwaited_) return Mix_PlayingMusic() && !Mix_PausedMusic();
  // Used without a device or while the track is awaited, when the mixer has nothing to report.
  // Without a device, even a track that does not loop counts as playing until it is paused or
  // stopped.
  return musicState_ == MusicState::Playing;
}

// The value is kept for init as well. Pausing the device stops the mixing, so music and effects go
// on from the same place afterwards.
void Audio::setOutputHeld(bool held) {
  outputHeld_ = held;
  if (hasDevice_ && deviceId_) SDL_PauseAudioDevice(deviceId_, held ? 1 : 0);
}

// ---- Effects ------------------------------------------------------------------

void Audio::releaseEffects() {
  // The mixer does not own the samples of a pitched copy, so they are freed separately, after
  // their chunk.
  for (auto& [key, pitched] : pitched_) {
    Mix_FreeChunk(pitched.chunk);
    SDL_free(pitched.samples);
  }
  pitched_.clear();
  for (auto& [path, chunk] : chunks_)
    if (chunk) Mix_FreeChunk(chunk);
  chunks_.clear();
}

// Null entries stand for files that failed to decode and are not counted.
size_t Audio::getCachedEffectCount() const {
  return static_cast<size_t>(
      std::count_if(chunks_.begin(), chunks_.end(), [](const auto& e) { return e.second; }));
}

// A failure is cached as null too, so a broken file is not decoded again at each play.
Mix_Chunk* Audio::decodedChunk(const std::string& path) {
  auto it = chunks_.find(path);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());  // also decodes MP3 and OGG
  if (!chunk) logOnce("sound " + path, "cannot decode the sound " + path + ": " + Mix_GetError());
  chunks_[path] = chunk;
  return chunk;
}

Mix_Chunk* Audio::pitchedChunk(const std::string& path, Mix_Chunk* source, float pitch) {
  // The pitch is rounded to thousandths: 1.2504 becomes 1250 and shares its copy with 1.25. At
  // 1000 the source itself is used.
  const int key = static_cast<int>(std::lround(pitch * 1000.0f));
  if (key == 1000) return source;
  auto found = pitched_.find({path, key});
  if (found != pitched_.end()) return found->second.chunk;
  if (deviceFormat_ != AUDIO_S16SYS || deviceChannels_ < 1) {
    logOnce("pitch format", "pitch needs 16-bit samples from the device; playing at pitch 1");
    return source;
  }
  // Linear interpolation over interleaved 16-bit frames; the copy is len / pitch long.
  const double step = key / 1000.0;
  const int channels = deviceChannels_;
  const auto* in = reinterpret_cast<const Sint16*>(source->abuf);
  const size_t inFrames = source->alen / (sizeof(Sint16) * channels);
  // Interpolation needs two frames, and with 0 frames the subtraction below would wrap around.
  if (inFrames < 2) return source;
  // 5 source frames at pitch 2 give 4 / 2 + 1 = 3 frames, read at positions 0, 2 and 4; at pitch
  // 0.5 they give 9.
  const size_t outFrames = static_cast<size_t>((inFrames - 1) / step) + 1;
  auto* out = static_cast<Sint16*>(SDL_malloc(outFrames * channels * sizeof(Sint16)));
  if (!out) {
    logOnce("pitch " + path, "out of memory for a pitched copy of " + path);
    return source;
  }
  for (size_t frame = 0; frame < outFrames; ++frame) {
    double position = frame * step;
    size_t first = std::min(static_cast<size_t>(position), inFrames - 1);
    size_t second = std::min(first + 1, inFrames - 1);
    // At position 2.5, t is 0.5 and the result lies halfway between frames 2 and 3. It stays
    // between the two samples, so it fits 16 bits.
    double t = position - first;
    for (int c = 0; c < channels; ++c) {
      double a = in[first * channels + c];
      double b = in[second * channels + c];
      out[frame * channels + c] = static_cast<Sint16>(std::lround(a + (b - a) * t));
    }
  }
  auto* bytes = reinterpret_cast<Uint8*>(out);
  // The chunk points at these bytes without copying them, so they must live as long as it does;
  // pitched_ keeps both together.
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(bytes, static_cast<Uint32>(outFrames * channels * sizeof(Sint16)));
  if (!chunk) {
    SDL_free(out);
    logOnce("pitch " + path, "cannot make a pitched copy of " + path + ": " + Mix_GetError());
    return source;
  }
  chunk->volume = source->volume;
  pitched_[{path, key}] = PitchedChunk{chunk, bytes};
  return chunk;
}

Mix_Chunk* Audio::chunkFor(const std::string& path, float pitch) {
  Mix_Chunk* source = decodedChunk(path);
  return source ? pitchedChunk(path, source, pitch) : nullptr;
}

// Takes the first silent channel, or else cuts off the sound that has played longest.
// Mix_GroupOldest gives -1 if none is playing any more, as when a sound ends just after the loop;
// channel 0 is used then.
int Audio::freeChannel() {
  for (int channel = 0; channel < kChannelCount; ++channel)
    if (!Mix_Playing(channel)) return channel;
  int oldest = Mix_GroupOldest(-1);
  if (oldest < 0) oldest = 0;
  Mix_HaltChannel(oldest);
  return oldest;
}

unsigned Audio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                           float gain) {
  std::string path = FileUtils::getInstance().fullPathForFilename(file);
  // An id is used up for each file found, even if it then stays silent, so the numbering is the
  // same with and without a device. 0 means not found.
  const unsigned id = path.empty() ? 0 : nextEffectId_++;
  trace::event("effect", {{"file", file}, {"loop", loop}, {"id", id}});
  if (!id) return 0;  // logged by FileUtils

  // Checked before the clamp, because std::clamp lets NaN through.
  if (!std::isfinite(pitch) || pitch <= 0.0f) {
    logOnce("bad pitch", "bad pitch " + std::to_string(pitch) + "; using 1");
    pitch = 1.0f;
  }
  if (!std::isfinite(pan)) {
    logOnce("bad pan", "bad pan " + std::to_string(pan) + "; using 0");
    pan = 0.0f;
  }
  if (!std::isfinite(gain)) {
    logOnce("bad gain", "bad gain " + std::to_string(gain) + "; using 1");
    gain = 1.0f;
  }
  pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
  pan = std::clamp(pan, -1.0f, 1.0f);
  gain = std::clamp(gain, 0.0f, 1.0f);
  if (!hasDevice_) return id;

  Mix_Chunk* chunk = chunkFor(path, pitch);
  if (!chunk) return id;  // undecodable: logged once, silent
  const int channel = freeChannel();
  // Volume and panning are set before the channel starts, so its first buffer already
  // has them.
  Mix_Volume(channel, static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)));
  // The side panned to stays at full level and the other drops: pan 0.5 gives left 128 and right
  // 255.
  const Uint8 left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - pan)));
  const Uint8 right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + pan)));
  Mix_SetPanning(channel, left, right);
  // Here the number counts extra repeats, so 0 plays the sound once.
  if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
    log("audio: cannot play %s: %s", path.c_str(), Mix_GetError());
    return id;
  }
  // Replaces the id of the channel's earlier effect, so stopping that old id cannot cut off the
  // new sound.
  channelIds_[channel] = id;
  return id;
}

bool Audio::preloadEffect(const std::string& file) {
  std::string path = FileUtils::getInstance().fullPathForFilename(file);
  // Without a device nothing is decoded, so the answer is false even for a file that exists.
  if (path.empty() || !hasDevice_) return false;
  return decodedChunk(path) != nullptr;
}

// Ids of effects that ended by themselves stay in the table until their channel is used again;
// halting such a silent channel changes nothing.
void Audio::stopEffect(unsigned id) {
  if (!hasDevice_ || id == 0) return;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    if (channelIds_[channel] == id) {
      Mix_HaltChannel(channel);
      channelIds_[channel] = 0;
    }
  }
}

void Audio::stopAllEffects() {
  trace::event("effects-stopped");
  // -1 addresses all effect channels; the music is not one of them and plays on.
  if (hasDevice_) Mix_HaltChannel(-1);
  std::fill(channelIds_.begin(), channelIds_.end(), 0u);
}

}  // namespace engine
