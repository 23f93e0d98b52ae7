// Audio: background music state, effects and their trace, with SDL's dummy audio
// device and in silent mode (no device), which must behave the same to game code.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>

#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "service_test_support.h"

namespace {

using engine::Audio;
using engine::FileUtils;
using twinday_test::makeWav;
using twinday_test::TempDir;
using twinday_test::TraceRecorder;
using twinday_test::writeBytes;

// Shared set-up for the audio tests: sound files are written to a temporary folder that becomes
// the only search path, so tests name them as plain assets. Audio is a singleton, so its state
// would leak from test to test; TearDown shuts it down for that reason. SetUp does not start the
// audio itself: a derived fixture or the test body calls start(), which lets a test choose the
// mode, start twice or not start at all.
class AudioTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 means "do not overwrite", so a driver already chosen in the environment
    // wins.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);  // ctest sets it; a direct run may not
    writeBytes(dir / "sound 2.wav", makeWav(22050));
    writeBytes(dir / "click.wav", makeWav(4410));
    writeBytes(dir / "water.wav", makeWav(11025, 22050, 220.0));
    writeBytes(dir / "broken.wav", "RIFF\x10\0\0\0WAVEjunkjunkjunk");
    FileUtils::getInstance().setSearchPaths({dir.path()});
  }
  void TearDown() override {
    audio.shutdown();
    FileUtils::getInstance().setSearchPaths({});
  }
  // Opens the audio with or without a device and checks that the wanted mode was really reached.
  // The trace is cleared last, so that whatever was recorded during opening does not count in the
  // tests' exact log and event counts.
  void start(bool withDevice) {
    audio.initForTesting(withDevice);
    ASSERT_EQ(audio.hasDevice(), withDevice)
        << "the dummy audio driver should open: " << trace.logsText();
    trace.clear();
  }
  // Mix_Playing(-1) counts the busy channels of the mixer and includes paused ones. It says
  // something only with an open device, so tests that run in both modes ask hasDevice() first.
  static int playingEffects() { return Mix_Playing(-1); }
  // Gives the one busy channel, -1 when none is busy and -2 when several are: with 3 and 5 busy,
  // found goes from -1 to 3 to -2. Callers assert a result of at least 0, which rejects both cases
  // before the channel is used.
  static int onlyPlayingChannel() {
    int found = -1;
    for (int channel = 0; channel < Audio::kChannelCount; ++channel)
      if (Mix_Playing(channel)) found = found == -1 ? channel : -2;
    return found;
  }

  Audio& audio = Audio::getInstance();
  TempDir dir;
  TraceRecorder trace;
};

// ---- Both modes -----------------------------------------------------------------

struct Mode {
  const char* name;
  bool withDevice;
};
// GoogleTest finds this by argument-dependent lookup and shows the mode's name in messages instead
// of the raw bytes of the struct.
void PrintTo(const Mode& m, std::ostream* os) { *os << m.name; }
// The names end up in the test names, so they may hold only letters, digits and underscores and
// must differ from each other.
const Mode kModes[] = {{"DummyDevice", true}, {"Silent", false}};

// Runs each of its tests once per mode. Checks that ask SDL_mixer directly are guarded, as only
// the device mode has channels to look at.
class AudioModeTest : public AudioTestBase, public ::testing::WithParamInterface<Mode> {
 protected:
  void SetUp() override {
    AudioTestBase::SetUp();
    start(GetParam().withDevice);
  }
};

// One call in a running sequence: the steps share one Audio, so each starts from the state the
// step before left, and their order matters.
struct MusicStep {
  const char* what;
  std::function<void(Audio&)> run;
  bool playingAfter;
};

TEST_P(AudioModeTest, MusicIsPlayingIsFalseWhilePausedAndTrueAfterResume) {
  const MusicStep steps[] = {
      {"nothing loaded yet", [](Audio&) {}, false},
      {"resume with nothing loaded", [](Audio& a) { a.resumeBackgroundMusic(); }, false},
      {"pause with nothing loaded", [](Audio& a) { a.pauseBackgroundMusic(); }, false},
      {"play looping", [](Audio& a) { a.playBackgroundMusic("sound 2.wav", true); }, true},
      {"pause", [](Audio& a) { a.pauseBackgroundMusic(); }, false},
      {"pause again", [](Audio& a) { a.pauseBackgroundMusic(); }, false},
      {"resume", [](Audio& a) { a.resumeBackgroundMusic(); }, true},
      {"resume again", [](Audio& a) { a.resumeBackgroundMusic(); }, true},
      {"play while playing restarts", [](Audio& a) { a.playBackgroundMusic("sound 2.wav"); }, true},
      // The main menu with sound off: load the track and pause it at once.
      {"play then pause at once",
       [](Audio& a) {
         a.playBackgroundMusic("sound 2.wav", true);
         a.pauseBackgroundMusic();
       },
       false},
      {"play while paused", [](Audio& a) { a.playBackgroundMusic("sound 2.wav"); }, true},
      {"stop", [](Audio& a) { a.stopBackgroundMusic(); }, false},
      {"resume after stop", [](Audio& a) { a.resumeBackgroundMusic(); }, false},
      {"play a missing track", [](Audio& a) { a.playBackgroundMusic("nope.mp3"); }, false},
      {"resume a missing track", [](Audio& a) { a.resumeBackgroundMusic(); }, false},
  };
  for (const MusicStep& step : steps) {
    step.run(audio);
    EXPECT_EQ(audio.isBackgroundMusicPlaying(), step.playingAfter) << step.what;
  }
  // Resuming or pausing with nothing loaded must stay quiet, and so must resuming the track that
  // could not be found; otherwise the count would exceed one.
  EXPECT_EQ(trace.logs().size(), 1u) << "only the missing track is logged:\n" << trace.logsText();
}

// A track whose file the platform fetches after the start: it counts as the game left
// it while the file is away, and the device plays it (or holds it paused) once it came.
struct ArrivalCase {
  const char* what;
  // What the game does between asking for the track and the arrival of its file.
  std::function<void(Audio&)> whileAway;
  bool fileComes;
  bool playingAfter;
  bool loadedAfter;  // the device has the track (playing or paused)
};

// Each case asks for a track that is still away, acts on it, then lets the file come and announces
// it with musicArrived(). The last call the game made in between must decide the outcome: a
// stopped track stays stopped, a paused one is loaded but held.
TEST_P(AudioModeTest, MusicOnItsWayStartsWhenItsFileArrives) {
  const ArrivalCase cases[] = {
      {"played", [](Audio&) {}, true, true, true},
      {"played then paused (sound off)", [](Audio& a) { a.pauseBackgroundMusic(); }, true, false, true},
      {"paused then resumed",
       [](Audio& a) {
         a.pauseBackgroundMusic();
         a.resumeBackgroundMusic();
       },
       true, true, true},
      {"stopped", [](Audio& a) { a.stopBackgroundMusic(); }, true, false, false},
      {"another track played", [](Audio& a) { a.playBackgroundMusic("sound 2.wav"); }, true, true, true},
      {"the file never came", [](Audio&) {}, false, false, false},
  };
  const bool device = GetParam().withDevice;
  for (const ArrivalCase& c : cases) {
    // The case before may have written the file; each case has to begin without it.
    std::filesystem::remove(dir / "late.wav");
    bool away = true;
    // The check reads `away` by reference, so clearing the flag below changes its answer without
    // setting a new check.
    audio.setArrivingCheck([&away](const std::string& file) { return away && file == "late.wav"; });
    audio.stopBackgroundMusic();
    trace.clear();
    audio.playBackgroundMusic("late.wav", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying()) << c.what << ": counts as playing while away";
    c.whileAway(audio);
    // The file has to exist and the check has to stop reporting it as away before the arrival is
    // announced.
    if (c.fileComes) writeBytes(dir / "late.wav", makeWav(22050));
    away = false;
    audio.musicArrived("late.wav");
    EXPECT_EQ(audio.isBackgroundMusicPlaying(), c.playingAfter) << c.what;
    if (device) {
      // Mix_PlayingMusic() is non-zero for paused music too, so "played then paused" expects a
      // loaded track here although isBackgroundMusicPlaying() is false. For "another track played"
      // the loaded track is "sound 2.wav".
      EXPECT_EQ(Mix_PlayingMusic() != 0, c.loadedAfter) << c.what;
    }
    // A wait that ends with the file is no error; only the file that never came is logged, once.
    EXPECT_EQ(trace.logs().size(), c.fileComes ? 0u : 1u) << c.what << ":\n" << trace.logsText();
  }
  // The check refers to a variable of the loop body and the singleton outlives this test, so it
  // must not stay installed.
  audio.setArrivingCheck(nullptr);
}

// Pausing before any track was played is still traced, with an empty file name.
TEST_P(AudioModeTest, MusicCallsAreTracedWithTheTrackName) {
  audio.pauseBackgroundMusic();
  audio.playBackgroundMusic("sound 2.wav", true);
  audio.pauseBackgroundMusic();
  audio.resumeBackgroundMusic();
  const std::vector<nlohmann::json> expected = {
      {{"kind", "music"}, {"op", "pause"}, {"file", ""}},
      {{"kind", "music"}, {"op", "play"}, {"file", "sound 2.wav"}},
      {{"kind", "music"}, {"op", "pause"}, {"file", "sound 2.wav"}},
      {{"kind", "music"}, {"op", "resume"}, {"file", "sound 2.wav"}},
  };
  EXPECT_EQ(trace.ofKind("music"), expected);
}

// Ids count up from 1 after a start. A missing file gives 0 and uses up no number, so the effect
// after it gets 3, not 4. The whole events are compared, so pitch, pan and gain must not appear in
// them.
TEST_P(AudioModeTest, EffectsGetIdsAndAreTraced) {
  const unsigned first = audio.playEffect("click.wav");
  const unsigned second = audio.playEffect("water.wav", true);
  const unsigned missing = audio.playEffect("Water_1.mp3", true);
  const unsigned third = audio.playEffect("click.wav", false, 1.0f, -1.0f, 0.5f);
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(second, 2u);
  EXPECT_EQ(missing, 0u);
  EXPECT_EQ(third, 3u);
  const std::vector<nlohmann::json> expected = {
      {{"kind", "effect"}, {"file", "click.wav"}, {"loop", false}, {"id", 1}},
      {{"kind", "effect"}, {"file", "water.wav"}, {"loop", true}, {"id", 2}},
      {{"kind", "effect"}, {"file", "Water_1.mp3"}, {"loop", true}, {"id", 0}},
      {{"kind", "effect"}, {"file", "click.wav"}, {"loop", false}, {"id", 3}},
  };
  EXPECT_EQ(trace.ofKind("effect"), expected);
}

TEST_P(AudioModeTest, MissingEffectIsLoggedOnceAndSilent) {
  EXPECT_EQ(audio.playEffect("missing.mp3"), 0u);
  EXPECT_EQ(audio.playEffect("missing.mp3", true), 0u);
  ASSERT_EQ(trace.logs().size(), 1u) << trace.logsText();
  EXPECT_NE(trace.logs()[0].find("missing.mp3"), std::string::npos);
  if (audio.hasDevice()) {
    EXPECT_EQ(playingEffects(), 0);
  }
}

TEST_P(AudioModeTest, StopAllEffectsStopsLoopsAndLeavesTheMusic) {
  audio.playBackgroundMusic("sound 2.wav", true);
  // Both effects loop, so neither can end by itself before it is counted.
  audio.playEffect("water.wav", true);
  audio.playEffect("click.wav", true);
  if (audio.hasDevice()) {
    EXPECT_EQ(playingEffects(), 2);
  }
  audio.stopAllEffects();
  if (audio.hasDevice()) {
    EXPECT_EQ(playingEffects(), 0);
  }
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());
  const std::vector<nlohmann::json> expected = {{{"kind", "effects-stopped"}}};
  EXPECT_EQ(trace.ofKind("effects-stopped"), expected);
}

// Nine bad values, NaN or out of range, give three log lines in all: one per kind of value, not
// per call. The effects loop so that all three are still there to be counted.
TEST_P(AudioModeTest, BadNumbersAreLoggedOnceAndTheEffectStillPlays) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_NE(audio.playEffect("click.wav", true, nan, nan, nan), 0u);
  EXPECT_NE(audio.playEffect("click.wav", true, -1.0f, 5.0f, 7.0f), 0u);
  EXPECT_NE(audio.playEffect("click.wav", true, nan, nan, nan), 0u);
  EXPECT_EQ(trace.logs().size(), 3u) << "pitch, pan and gain, once each:\n" << trace.logsText();
  if (audio.hasDevice()) {
    EXPECT_EQ(playingEffects(), 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, AudioModeTest, ::testing::ValuesIn(kModes),
                         [](const auto& test) { return std::string(test.param.name); });

// Uses the base fixture because it starts both modes itself, one after the other.
TEST_F(AudioTestBase, TheTraceIsTheSameWithAndWithoutADevice) {
  // A walk through the main menu and the bath, as the game does it.
  auto session = [&](bool withDevice) {
    start(withDevice);
    audio.playBackgroundMusic("sound 2.wav", true);
    audio.pauseBackgroundMusic();
    if (!audio.isBackgroundMusicPlaying()) audio.resumeBackgroundMusic();
    audio.playEffect("click.wav");
    audio.playEffect("water.wav", true);
    audio.playEffect("Water_1.mp3");
    audio.stopAllEffects();
    audio.playEffect("click.wav");
    // Effect 2 is the looping water, already stopped by stopAllEffects(), and this call adds no
    // event. The ten entries are play, pause, resume, three effects, effects-stopped, one more
    // effect, pause, and the final state added below.
    audio.stopEffect(2);
    audio.pauseBackgroundMusic();
    std::vector<nlohmann::json> events = trace.withoutLogs();
    events.push_back({{"playing at the end", audio.isBackgroundMusicPlaying()}});
    audio.shutdown();
    return events;
  };
  const auto withDevice = session(true);
  const auto silent = session(false);
  EXPECT_EQ(withDevice.size(), 10u);
  EXPECT_EQ(withDevice, silent);
}

// ---- With the dummy device ------------------------------------------------------

class AudioDeviceTest : public AudioTestBase {
 protected:
  void SetUp() override {
    AudioTestBase::SetUp();
    start(true);
  }
};

// The call with pitch 2 leaves the count at 1: a resampled copy is not counted as another cached
// effect.
TEST_F(AudioDeviceTest, EffectsAreDecodedOncePerFile) {
  audio.playEffect("click.wav");
  audio.playEffect("click.wav", true);
  audio.playEffect("click.wav", false, 2.0f);
  EXPECT_EQ(audio.getCachedEffectCount(), 1u);
  EXPECT_TRUE(audio.preloadEffect("water.wav"));
  EXPECT_EQ(audio.getCachedEffectCount(), 2u);
  EXPECT_FALSE(audio.preloadEffect("missing.wav"));
}

TEST_F(AudioDeviceTest, PitchPlaysAResampledCopy) {
  audio.playEffect("water.wav", true);
  const int channel = onlyPlayingChannel();
  ASSERT_GE(channel, 0);
  // The length is copied out while the channel still plays, so no chunk pointer is needed after
  // the stop.
  const double baseBytes = Mix_GetChunk(channel)->alen;
  audio.stopAllEffects();

  struct Case {
    float pitch;
    double lengthFactor;  // of the copy, against the original
  };
  // The length is the original divided by the pitch, so pitch 2 halves it. Pitch 10 gives a
  // quarter and 0.01 gives four times the length, which puts the limits at 4 and 0.25.
  const Case cases[] = {{1.0f, 1.0}, {2.0f, 0.5}, {0.5f, 2.0}, {1.5f, 1 / 1.5},
                        {10.0f, 0.25}, {0.01f, 4.0}};  // the last two are clamped
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    audio.playEffect("water.wav", true, c.pitch);
    const int ch = onlyPlayingChannel();
    ASSERT_GE(ch, 0);
    const Mix_Chunk* chunk = Mix_GetChunk(ch);
    // Within a few frames of the exact length (4 bytes a stereo frame).
    EXPECT_NEAR(chunk->alen, baseBytes * c.lengthFactor, 16.0);
    audio.stopAllEffects();
  }
}

TEST_F(AudioDeviceTest, GainSetsTheChannelVolume) {
  struct Case {
    float gain;
    int volume;
  };
  // Gain is limited to 0 to 1 before scaling: 3 gives full volume and -1 gives silence.
  const Case cases[] = {{1.0f, MIX_MAX_VOLUME}, {0.5f, MIX_MAX_VOLUME / 2}, {0.0f, 0},
                        {3.0f, MIX_MAX_VOLUME}, {-1.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain);
    audio.playEffect("water.wav", true, 1.0f, 0.0f, c.gain);
    const int channel = onlyPlayingChannel();
    ASSERT_GE(channel, 0);
    // A volume of -1 only asks for the current value and changes nothing.
    EXPECT_EQ(Mix_Volume(channel, -1), c.volume);
    audio.stopAllEffects();
  }
}

TEST_F(AudioDeviceTest, StopEffectStopsOnlyThatOne) {
  const unsigned water = audio.playEffect("water.wav", true);
  audio.playEffect("click.wav", true);
  audio.stopEffect(water);
  EXPECT_EQ(playingEffects(), 1);
  // Stopping an effect that is already gone, or id 0, which playEffect() returns for a missing
  // file, must not touch the other one.
  audio.stopEffect(water);
  audio.stopEffect(0);
  EXPECT_EQ(playingEffects(), 1);
}

TEST_F(AudioDeviceTest, MoreEffectsThanChannelsLetTheOldestGiveWay) {
  std::set<unsigned> ids;
  // Looping keeps every channel busy, so the last eight calls find none free and must still get
  // valid ids of their own.
  for (int i = 0; i < Audio::kChannelCount + 8; ++i) ids.insert(audio.playEffect("click.wav", true));
  EXPECT_EQ(ids.size(), static_cast<size_t>(Audio::kChannelCount + 8));
  EXPECT_EQ(ids.count(0), 0u);
  EXPECT_EQ(playingEffects(), Audio::kChannelCount);
  EXPECT_TRUE(trace.logs().empty()) << trace.logsText();
}

// Unlike a missing file, a file that exists but cannot be decoded still gets a non-zero id. Effect
// and music each log it once, although the effect is played twice.
TEST_F(AudioDeviceTest, UndecodableSoundIsLoggedOnceAndSilent) {
  EXPECT_NE(audio.playEffect("broken.wav"), 0u);
  EXPECT_NE(audio.playEffect("broken.wav"), 0u);
  EXPECT_EQ(playingEffects(), 0);
  audio.playBackgroundMusic("broken.wav");
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
  ASSERT_EQ(trace.logs().size(), 2u) << "one for the effect, one for the music:\n"
                                     << trace.logsText();
  EXPECT_NE(trace.logs()[0].find("broken.wav"), std::string::npos);
}

// Without a started Audio, calls still keep the music state and hand out ids. The first pass runs
// after a plain shutdown(), then init() and shutdown() are called, and the second pass repeats the
// same calls.
TEST_F(AudioTestBase, EverythingWorksBeforeInitAndAfterShutdown) {
  audio.shutdown();
  for (const char* phase : {"before init", "after shutdown"}) {
    SCOPED_TRACE(phase);
    audio.playBackgroundMusic("sound 2.wav", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_NE(audio.playEffect("click.wav"), 0u);
    audio.stopAllEffects();
    if (std::string(phase) == "before init") {
      ASSERT_TRUE(audio.init());
      audio.shutdown();
    }
  }
}

}  // namespace

namespace {

// The effect does not loop, so it would end during the delay if the output were not held; one busy
// channel afterwards shows that it was stopped midway. The trace is cleared once both sounds have
// started, so anything in it at the end comes from holding or letting go.
TEST_F(AudioDeviceTest, AHeldOutputStopsEverySoundWhereItIsAndGoesOnAfter) {
  audio.playBackgroundMusic("sound 2.wav");
  ASSERT_NE(audio.playEffect("click.wav"), 0u);
  trace.clear();
  audio.setOutputHeld(true);
  SDL_Delay(500);  // far longer than the effect
  EXPECT_EQ(playingEffects(), 1) << "the effect went on while the output was held";
  EXPECT_TRUE(audio.isBackgroundMusicPlaying()) << "holding the output is no pause the game asked for";
  audio.setOutputHeld(false);
  // Polls every 20 ms for at most 2 seconds and leaves as soon as the effect has ended, so a slow
  // machine gets time without slowing the usual run.
  for (int waited = 0; waited < 2000 && playingEffects() > 0; waited += 20) SDL_Delay(20);
  EXPECT_EQ(playingEffects(), 0) << "the effect did not go on once the output was let go";
  EXPECT_TRUE(trace.events().empty()) << "holding the output changed the trace";
}

}  // namespace
