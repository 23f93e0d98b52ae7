// Particle emitter: reading particle descriptions, the simulation, drawing.
//
// Sections: parser cases · description files · emission and lifetime · motion ·
// free and relative space · determinism · auto-removal · the emitter's timer ·
// in the running scene, drawn (headless software renderer).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ParticleSystem.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"
#include "engine/Texture.h"
#include "engine/Trace.h"
#include "EngineFixture.h"

namespace {

using namespace engine;

// ── helpers ──────────────────────────────────────────────────────────────────

std::string plist(const std::string& body) {
  // The body goes in unchanged, so a case can put unpaired or wrongly typed elements inside an
  // otherwise well-formed frame.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body +
         "</dict>\n</plist>\n";
}
// The value is a finished element, not bare text, which lets a case pair a key with a value of the
// wrong type.
std::string key(const std::string& name, const std::string& value) {
  return "<key>" + name + "</key>" + value + "\n";
}
std::string real(const std::string& v) { return "<real>" + v + "</real>"; }
std::string integer(const std::string& v) { return "<integer>" + v + "</integer>"; }
// Added to most parser cases because a description without a texture name draws a warning of its
// own, which would spoil the cases that expect none.
const std::string kTexture = key("textureFileName", "<string>dot.png</string>");

// Looks for a part of a line, so the tests pin the telling words of a message and not its full
// wording. An empty list gives false.
bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& line : lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// Collects the engine's log lines while alive (and keeps them off stderr).
class LogCapture {
 public:
  // The sink is given a raw pointer to this object, so the capture has to stay in place until its
  // destructor has taken the sink back.
  LogCapture() {
    setLogToStderr(false);
    trace::setSink(&LogCapture::sink, this);
  }
  // Clears the sink instead of bringing back an earlier one, so captures are not meant to be
  // nested: the end of the inner one would also cut off the outer one.
  ~LogCapture() {
    trace::setSink(nullptr, nullptr);
    setLogToStderr(true);
  }
  std::vector<std::string> linesWith(const std::string& part) const {
    std::vector<std::string> out;
    for (const std::string& line : lines_)
      if (line.find(part) != std::string::npos) out.push_back(line);
    return out;
  }

 private:
  // A static function, with the object passed through the user pointer. Trace lines of other kinds
  // are skipped, and a line without a kind or text gives an empty string instead of an exception.
  static void sink(const nlohmann::json& line, void* user) {
    if (line.value("kind", "") == "log")
      static_cast<LogCapture*>(user)->lines_.push_back(line.value("text", ""));
  }
  std::vector<std::string> lines_;
};

// Every value inside the ranges the emitter promises, whatever the input was.
void expectSane(const EmitterDef& d) {
  // Used where the input is odd or random and exact values cannot be foreseen. A NaN would fail
  // these comparisons as well, since it compares false with everything.
  EXPECT_GE(d.maxParticles, 0);
  EXPECT_LE(d.maxParticles, kMaxParticlesLimit);
  const float values[] = {d.duration, d.emissionRate, d.sourcePosition.x, d.sourcePosition.y,
                          d.angle, d.angleVariance, d.particleLifespan, d.startSize, d.finishSize,
                          d.startColor.r, d.startColor.a, d.finishColor.a, d.gravity.x, d.gravity.y,
                          d.speed, d.radialAcceleration, d.tangentialAcceleration, d.maxRadius,
                          d.minRadius, d.rotatePerSecond, d.rotationStart, d.rotationEnd};
  for (float v : values) EXPECT_TRUE(std::isfinite(v));
  EXPECT_LE(d.startSize, 4096.0f);
  EXPECT_GE(d.startSize, 0.0f);
  // No lower bound is checked here, because a finish size of -1 is a legal value that means the
  // start size.
  EXPECT_LE(d.finishSize, 4096.0f);
  EXPECT_GE(d.startColor.a, 0.0f);
  EXPECT_LE(d.startColor.a, 1.0f);
  EXPECT_GE(d.particleLifespan, 0.0f);
}

// A plain emitter: one particle every `1/rate` s, motionless, long-lived.
EmitterDef stillDef(float rate = 10.0f, int maxParticles = 100, float lifespan = 10.0f) {
  // The base for most tests below. They change only the fields under test, so that position, size
  // and colour stay put unless a test asks for movement.
  EmitterDef d;
  d.maxParticles = maxParticles;
  d.emissionRate = rate;
  d.particleLifespan = lifespan;
  d.speed = 0.0f;
  d.startSize = 8.0f;
  // Equal start and finish colours stop particles from fading with age, so drawn pixels can be
  // compared with exact colours.
  d.finishColor = d.startColor;
  return d;
}

void step(ParticleSystem* system, int steps, float dt) {
  // Calls update directly, without the scheduler, so a test decides the exact length and number of
  // steps.
  for (int i = 0; i < steps; ++i) system->update(dt);
}

std::vector<float> snapshot(const ParticleSystem* system) {
  // Flattens the live particles, in pool order, into plain numbers. Two runs can then be compared
  // with one exact equality that covers values, order and count.
  std::vector<float> out;
  for (size_t i = 0; i < system->getParticleCount(); ++i) {
    ParticleSystem::ParticleState p = system->getParticle(i);
    for (float v : {p.position.x, p.position.y, p.size, p.rotation, p.color.r, p.color.g, p.color.b,
                    p.color.a, p.timeToLive})
      out.push_back(v);
  }
  return out;
}

// Every test starts and ends with an empty autorelease pool and the test data on the
// search path.
class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file utilities are shared by the whole process, so the earlier search paths are kept
    // here and put back in TearDown.
    savedSearchPaths_ = FileUtils::getInstance().getSearchPaths();
    FileUtils::getInstance().setSearchPaths({TWINDAY_TEST_DATA});
  }
  void TearDown() override {
    // Lets go of the emitters that create functions left in the pool, so that none carries over
    // into the next test.
    drainAutoreleasePool();
    FileUtils::getInstance().setSearchPaths(savedSearchPaths_);
  }

 private:
  std::vector<std::string> savedSearchPaths_;
};

// ── parser cases ─────────────────────────────────────────────────────────────

struct ParseCase {
  const char* name;
  std::string xml;
  // Whether the parse as a whole succeeds. A bad value under a single key is a warning and the
  // parse still succeeds; failure is for input that cannot be read as a particle description.
  bool ok;
  // In the error when !ok; in one of the warnings when ok ("" = no warnings at all).
  std::string message;
  // Null for the failing cases, where there is no definition to look at.
  std::function<void(const EmitterDef&)> check;
};

// Each case parses a text into a fresh definition. The table shows the line the parser draws:
// broken structure is an error, while a bad value falls back to the default or is clamped to the
// nearest limit, with a warning.
TEST_F(ParticleTest, ParserCases) {
  // Fallbacks are compared with a default-built definition, so these cases keep holding when a
  // default changes. The lambdas refer to it, so it has to be declared before the table.
  const EmitterDef defaults;
  // The cut-off case keeps 80 characters: 39 for the XML line, 22 for the plist tag and 7 for the
  // dict tag, each with its line break. That leaves 12, so the text ends inside the first key, at
  // "<key>maxPart".
  const ParseCase cases[] = {
      {"numbers as <real> and <integer>, whitespace around them",
       plist(key("maxParticles", integer("250")) + key("speed", real("\n  42.5  \n")) +
             key("angle", real("+45")) + kTexture),
       true, "",
       [](const EmitterDef& d) {
         // Line breaks and blanks around a number are dropped, and a leading plus sign is
         // accepted: "+45" reads as 45.
         EXPECT_EQ(d.maxParticles, 250);
         EXPECT_FLOAT_EQ(d.speed, 42.5f);
         EXPECT_FLOAT_EQ(d.angle, 45.0f);
         EXPECT_EQ(d.textureName, "dot.png");
       }},
      {"a bare <dict> at the top", "<dict>" + key("maxParticles", integer("7")) + kTexture + "</dict>",
       true, "", [](const EmitterDef& d) { EXPECT_EQ(d.maxParticles, 7); }},
      {"keys of other tools are ignored",
       plist(key("configName", "<string>rain</string>") + key("textureImageData", "<data>AAAA</data>") +
             key("yCoordFlipped", integer("1")) + key("maxParticles", integer("3")) + kTexture),
       true, "", [](const EmitterDef& d) { EXPECT_EQ(d.maxParticles, 3); }},
      {"not XML at all", "this is not a plist", false, "not valid XML", nullptr},
      {"malformed XML (cut off)", plist(key("maxParticles", integer("10"))).substr(0, 80), false,
       "not valid XML", nullptr},
      {"empty document", "", false, "not valid XML", nullptr},
      {"no dictionary at the top", "<plist version=\"1.0\"><array><real>1</real></array></plist>", false,
       "no <plist><dict>", nullptr},
      {"empty dictionary", plist(""), false, "no particle settings", nullptr},
      {"a sprite-sheet plist, not a particle one",
       plist(key("frames", "<dict></dict>") + key("metadata", "<dict></dict>")), false,
       "no particle settings", nullptr},
      {"wrong value type for a number", plist(key("maxParticles", "<string>100</string>") + kTexture),
       true, "maxParticles wants a number, found <string>",
       [&](const EmitterDef& d) { EXPECT_EQ(d.maxParticles, defaults.maxParticles); }},
      {"boolean where a number belongs", plist(key("speed", "<true/>") + kTexture), true,
       "speed wants a number, found <true>",
       [&](const EmitterDef& d) { EXPECT_EQ(d.speed, defaults.speed); }},
      {"wrong value type for the texture", plist(key("textureFileName", real("3"))), true,
       "textureFileName wants a <string>", [](const EmitterDef& d) { EXPECT_EQ(d.textureName, ""); }},
      {"text that is not a number", plist(key("angle", real("12abc")) + kTexture), true,
       "angle is not a number", [&](const EmitterDef& d) { EXPECT_EQ(d.angle, defaults.angle); }},
      {"huge maxParticles", plist(key("maxParticles", integer("50000000")) + kTexture), true,
       "maxParticles is 5e+07; clamped to 10000",
       [](const EmitterDef& d) { EXPECT_EQ(d.maxParticles, kMaxParticlesLimit); }},
      {"negative maxParticles", plist(key("maxParticles", integer("-5")) + kTexture), true,
       "clamped to 0", [](const EmitterDef& d) { EXPECT_EQ(d.maxParticles, 0); }},
      {"NaN", plist(key("speed", real("nan")) + kTexture), true, "speed is not a finite number",
       [&](const EmitterDef& d) { EXPECT_EQ(d.speed, defaults.speed); }},
      {"infinity", plist(key("gravityy", real("-inf")) + kTexture), true, "gravityy is not a finite number",
       [](const EmitterDef& d) { EXPECT_EQ(d.gravity.y, 0.0f); }},
      {"a number past double range", plist(key("particleLifespan", real("1e999")) + kTexture), true,
       "particleLifespan is not a finite number",
       [&](const EmitterDef& d) { EXPECT_EQ(d.particleLifespan, defaults.particleLifespan); }},
      {"a number past float range", plist(key("angle", real("1e300")) + kTexture), true, "angle",
       [&](const EmitterDef& d) { EXPECT_TRUE(std::isfinite(d.angle)); }},
      {"absurd particle size", plist(key("startParticleSize", real("1e9")) + kTexture), true,
       "startParticleSize is 1e+09; clamped to 4096",
       [](const EmitterDef& d) { EXPECT_EQ(d.startSize, 4096.0f); }},
      {"colour above 1", plist(key("startColorRed", real("3")) + kTexture), true,
       "startColorRed is 3; clamped to 1", [](const EmitterDef& d) { EXPECT_EQ(d.startColor.r, 1.0f); }},
      {"negative variance", plist(key("speedVariance", real("-20")) + kTexture), true,
       "speedVariance is -20; clamped to 0", [](const EmitterDef& d) { EXPECT_EQ(d.speedVariance, 0.0f); }},
      {"negative emission rate", plist(key("emissionRate", real("-3")) + kTexture), true,
       "emissionRate is negative", [](const EmitterDef& d) { EXPECT_EQ(d.emissionRate, -1.0f); }},
      {"duration -1 is forever, any negative too", plist(key("duration", real("-7.5")) + kTexture), true, "",
       [](const EmitterDef& d) { EXPECT_EQ(d.duration, -1.0f); }},
      {"finish size -1 is the start size", plist(key("finishParticleSize", real("-1")) + kTexture), true, "",
       [](const EmitterDef& d) { EXPECT_EQ(d.finishSize, -1.0f); }},
      {"blend 770/771 is alpha",
       plist(key("blendFuncSource", integer("770")) + key("blendFuncDestination", integer("771")) + kTexture),
       true, "", [](const EmitterDef& d) { EXPECT_EQ(d.blend, BlendMode::Alpha); }},
      {"blend 1/771 (premultiplied) is alpha",
       plist(key("blendFuncSource", integer("1")) + key("blendFuncDestination", integer("771")) + kTexture),
       true, "", [](const EmitterDef& d) { EXPECT_EQ(d.blend, BlendMode::Alpha); }},
      {"blend 770/1 is additive",
       plist(key("blendFuncSource", integer("770")) + key("blendFuncDestination", integer("1")) + kTexture),
       true, "", [](const EmitterDef& d) { EXPECT_EQ(d.blend, BlendMode::Additive); }},
      {"blend 1/1 is additive",
       plist(key("blendFuncSource", real("1")) + key("blendFuncDestination", real("1")) + kTexture), true, "",
       [](const EmitterDef& d) { EXPECT_EQ(d.blend, BlendMode::Additive); }},
      {"unsupported blend factors fall back to alpha",
       plist(key("blendFuncSource", integer("774")) + key("blendFuncDestination", integer("772")) + kTexture),
       true, "blend factors 774/772 are not supported",
       [](const EmitterDef& d) { EXPECT_EQ(d.blend, BlendMode::Alpha); }},
      {"radial emitter, grouped particles",
       plist(key("emitterType", real("1")) + key("positionType", integer("2")) + kTexture), true, "",
       [](const EmitterDef& d) {
         EXPECT_EQ(d.mode, EmitterMode::Radial);
         EXPECT_EQ(d.positionType, ParticlePositionType::Grouped);
       }},
      {"unknown emitter and position types", plist(key("emitterType", real("4")) + key("positionType", integer("9")) + kTexture),
       true, "positionType 9 is not 0, 1 or 2",
       [](const EmitterDef& d) {
         // Values outside the known types fall back to gravity mode and free particles, and do not
         // make the whole description fail.
         EXPECT_EQ(d.mode, EmitterMode::Gravity);
         EXPECT_EQ(d.positionType, ParticlePositionType::Free);
       }},
      {"a key without a value", plist(kTexture + "<key>speed</key>"), true, "'speed' has no value",
       [&](const EmitterDef& d) { EXPECT_EQ(d.speed, defaults.speed); }},
      {"a value without a key", plist(kTexture + real("5") + key("speed", real("5"))), true,
       "without a <key>", [](const EmitterDef& d) { EXPECT_EQ(d.speed, 5.0f); }},
      {"a key given twice: the last counts", plist(key("speed", real("1")) + key("speed", real("2")) + kTexture),
       true, "speed appears more than once", [](const EmitterDef& d) { EXPECT_EQ(d.speed, 2.0f); }},
      {"no texture named", plist(key("maxParticles", integer("4"))), true, "no textureFileName",
       [](const EmitterDef& d) { EXPECT_EQ(d.textureName, ""); }},
      {"a texture name with control characters", plist(key("textureFileName", "<string>a&#1;b.png</string>")),
       true, "is not a usable file name", [](const EmitterDef& d) { EXPECT_EQ(d.textureName, ""); }},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EmitterDef def;
    def.seed = 12345;  // a sentinel: parsing never touches it
    std::string error;
    std::vector<std::string> warnings;
    // An ASSERT, because the checks that follow depend on which way the parse went. A mismatch
    // ends the test at this case.
    ASSERT_EQ(parseEmitterDef(c.xml, def, error, &warnings), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
      EXPECT_EQ(def.maxParticles, defaults.maxParticles) << "a failed parse leaves the definition alone";
      continue;
    }
    // An empty message demands silence, so a needless warning on good input fails the case too.
    // The text after << is evaluated only on failure, when the list is known to have a first
    // element.
    if (c.message.empty())
      EXPECT_TRUE(warnings.empty()) << warnings.front();
    else
      EXPECT_TRUE(anyContains(warnings, c.message)) << (warnings.empty() ? "no warnings" : warnings.front());
    EXPECT_EQ(def.seed, 12345u);
    expectSane(def);
    if (c.check) c.check(def);
  }
}

// Repeats a wrongly typed key 5000 times. Without a cap the warnings would grow with the input;
// with it there are at most 20, one of them saying that there were more.
TEST_F(ParticleTest, ParserWarningsAreBounded) {
  std::string body = kTexture;
  for (int i = 0; i < 5000; ++i) body += key("speed", "<string>fast</string>");
  EmitterDef def;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(parseEmitterDef(plist(body), def, error, &warnings));
  EXPECT_LE(warnings.size(), 20u);
  EXPECT_TRUE(anyContains(warnings, "more problems"));
}

TEST_F(ParticleTest, ParserBoundsItsWork) {
  // 5 << 20 is 5,242,880 characters of filler in an XML comment. The text is well formed, so its
  // size is the only reason to refuse it.
  std::string huge = plist(kTexture + "<!--" + std::string(size_t{5} << 20, 'x') + "-->");
  EmitterDef def;
  std::string error;
  EXPECT_FALSE(parseEmitterDef(huge, def, error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;

  // Deep nesting inside a value: read without recursion, the value is just wrong.
  std::string deep;
  // With recursion this would take a stack frame for each of the 200,000 levels. The text is about
  // 1.4 million characters, so it passes the size limit and really reaches the parser.
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  for (int i = 0; i < 200000; ++i) deep += "</a>";
  std::vector<std::string> warnings;
  // The nested value counts as one wrong value under one key, so the parse succeeds with a warning
  // that names the outermost tag.
  EXPECT_TRUE(parseEmitterDef(plist(kTexture + key("speed", deep)), def, error, &warnings)) << error;
  EXPECT_TRUE(anyContains(warnings, "speed wants a number, found <a>"));
}

// Garbage made from a real description: cut, overwritten, spliced. Whatever comes
// out is either a clear failure or a definition inside the promised ranges.
TEST_F(ParticleTest, ParserSurvivesMangledDescriptions) {
  std::string valid;
  ASSERT_TRUE(FileUtils::getInstance().readFile(TWINDAY_TEST_DATA "/particles/spray.plist", valid));
  // A fixed seed makes the rounds repeatable, so a round that fails can be run again.
  std::mt19937 rng(20261223u);
  // Characters that matter to the parser: markup signs, digits, signs and exponents, letters of
  // nan, inf and tag names, white space, a control character and a byte that is not valid UTF-8.
  const char alphabet[] = "<>/&;\"'=!?-[]0123456789.eE+-nainf \n\tkeyrealdict\x01\xff";
  int succeeded = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = valid;
    int edits = 1 + static_cast<int>(rng() % 8);
    // An edit may leave nothing of the text, and the draw below takes a remainder by its size. The
    // check for empty text keeps that from being a division by zero.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      size_t at = rng() % text.size();
      switch (rng() % 4) {
        case 0: text.resize(at); break;
        // sizeof also counts the string's closing null character; the - 1 keeps it out of the
        // draw.
        case 1: text[at] = alphabet[rng() % (sizeof alphabet - 1)]; break;
        // Copies up to 63 characters from elsewhere in the text to this place, which yields
        // repeated keys and tags that no longer pair up. substr stops at the end of the text by
        // itself.
        case 2: text.insert(at, text.substr(rng() % text.size(), rng() % 64)); break;
        case 3: text.erase(at, rng() % 16); break;
      }
    }
    EmitterDef def;
    std::string error;
    std::vector<std::string> warnings;
    // Both outcomes are fine for mangled input. What counts is that success gives values in range
    // and failure gives a reason.
    if (parseEmitterDef(text, def, error, &warnings)) {
      ++succeeded;
      expectSane(def);
      // The emitter built from whatever came out runs and stays within its pool.
      RefPtr<ParticleSystem> system(ParticleSystem::createWithDef(def));
      step(system.get(), 5, 0.1f);
      EXPECT_LE(system->getParticleCount(), static_cast<size_t>(def.maxParticles));
    } else {
      EXPECT_FALSE(error.empty());
    }
    // Stops at the first failing round and prints its input. Later rounds would add thousands of
    // lines without making the cause clearer.
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "round " << round << " input:\n" << text;
      break;
    }
  }
  // Guards the test itself: if nearly every edit broke the XML, the checks on successful parses
  // would hardly run and the test would still pass.
  EXPECT_GT(succeeded, 100) << "the mangling should leave many descriptions readable";
}

// ── description files ────────────────────────────────────────────────────────

TEST_F(ParticleTest, EveryKeyOfADescriptionFileIsRead) {
  // Has to exist before the emitter is created, because the description is read, and any problem
  // logged, during creation.
  LogCapture logs;
  RefPtr<ParticleSystem> system(ParticleSystem::create("particles/spray.plist"));
  EXPECT_TRUE(logs.linesWith("ParticleSystem").empty()) << logs.linesWith("ParticleSystem").front();
  ASSERT_TRUE(system->isValid());
  const EmitterDef& d = system->getDef();
  // In the fixture file a setting and its variance have different values, as do the parts of each
  // colour, so a key stored in the wrong one of a pair would show up here.
  EXPECT_EQ(d.maxParticles, 40);
  EXPECT_EQ(d.angle, 270.0f);
  EXPECT_EQ(d.angleVariance, 12.0f);
  EXPECT_EQ(d.duration, -1.0f);
  EXPECT_EQ(d.blend, BlendMode::Additive);
  // The extra parentheses keep the commas inside the braces from being taken as separators between
  // the macro's arguments.
  EXPECT_EQ(d.startColor, (Color4F{0.5f, 0.75f, 1.0f, 0.9f}));
  EXPECT_EQ(d.startColorVariance, (Color4F{0.01f, 0.02f, 0.03f, 0.04f}));
  EXPECT_EQ(d.finishColor, (Color4F{0.25f, 0.5f, 0.875f, 0.0f}));
  EXPECT_EQ(d.finishColorVariance, (Color4F{0.05f, 0.06f, 0.07f, 0.08f}));
  EXPECT_EQ(d.startSize, 12.0f);
  EXPECT_EQ(d.startSizeVariance, 3.0f);
  EXPECT_EQ(d.finishSize, 4.0f);
  EXPECT_EQ(d.finishSizeVariance, 1.0f);
  EXPECT_EQ(d.sourcePosition, Vec2(160, 240));
  EXPECT_EQ(d.sourcePositionVariance, Vec2(6, 2));
  EXPECT_EQ(d.rotationStart, 10.0f);
  EXPECT_EQ(d.rotationStartVariance, 5.0f);
  EXPECT_EQ(d.rotationEnd, 90.0f);
  EXPECT_EQ(d.rotationEndVariance, 15.0f);
  EXPECT_EQ(d.mode, EmitterMode::Gravity);
  EXPECT_EQ(d.gravity, Vec2(-3, -400));
  EXPECT_EQ(d.speed, 220.0f);
  EXPECT_EQ(d.speedVariance, 30.0f);
  EXPECT_EQ(d.radialAcceleration, -7.0f);
  EXPECT_EQ(d.radialAccelerationVariance, 1.5f);
  EXPECT_EQ(d.tangentialAcceleration, 8.0f);
  EXPECT_EQ(d.tangentialAccelerationVariance, 2.5f);
  EXPECT_EQ(d.particleLifespan, 0.8f);
  EXPECT_EQ(d.particleLifespanVariance, 0.2f);
  EXPECT_EQ(d.maxRadius, 50.0f);
  EXPECT_EQ(d.maxRadiusVariance, 4.0f);
  EXPECT_EQ(d.minRadius, 5.0f);
  EXPECT_EQ(d.minRadiusVariance, 1.0f);
  EXPECT_EQ(d.rotatePerSecond, 45.0f);
  EXPECT_EQ(d.rotatePerSecondVariance, 9.0f);
  EXPECT_EQ(d.emissionRate, 50.0f);
  EXPECT_EQ(d.positionType, ParticlePositionType::Free);
  // Named relative to the description's folder, found next to it.
  EXPECT_EQ(d.textureName, "particles/dot.png");
  // The source position is where the emitter starts; the game moves it from there.
  EXPECT_EQ(system->getPosition(), Vec2(160, 240));
  EXPECT_EQ(std::string(system->getTypeName()), "ParticleSystem");
  EXPECT_EQ(system->getPictureName(), "particles/spray.plist");
}

// A file to load and what should come of it. The problem text is null for valid files, where the
// loop moves on before reading it.
struct FileCase {
  const char* name;
  const char* file;
  bool valid;
  const char* problem;  // in the one log line of an empty emitter
};

// A description that cannot be used still gives a usable object, not null, so a caller can add it
// to a scene without checking. The failure shows in isValid and in the log.
TEST_F(ParticleTest, BadDescriptionFilesGiveAnEmptyEmitterAndOneLine) {
  const FileCase cases[] = {
      {"valid file", "particles/spray.plist", true, nullptr},
      {"missing texture is still a valid description", "particles/missing_texture.plist", true, nullptr},
      {"missing file", "particles/no_such.plist", false, "is missing"},
      {"malformed XML", "particles/malformed.plist", false, "is not valid XML"},
      {"empty dictionary", "particles/empty_dict.plist", false, "has no particle settings"},
      {"a picture, not a description", "particles/dot.png", false, "is not valid XML"},
      {"a name that leaves the asset folders", "../particles/spray.plist", false, "is missing"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture logs;
    RefPtr<ParticleSystem> system(ParticleSystem::create(c.file));
    ASSERT_NE(system.get(), nullptr);
    EXPECT_EQ(system->isValid(), c.valid);
    // The name asked for is kept even when the file gave nothing.
    EXPECT_EQ(system->getPictureName(), c.file);
    // Runs 1.5 s before the log is read. An emitter that repeated its complaint on each update
    // would then have more than the one line allowed below.
    step(system.get(), 30, 0.05f);
    if (c.valid) {
      EXPECT_TRUE(system->isActive());
      EXPECT_GT(system->getParticleCount(), 0u);
      continue;
    }
    std::vector<std::string> lines = logs.linesWith("ParticleSystem");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.file), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.problem), std::string::npos) << lines[0];
    EXPECT_FALSE(system->isActive());
    EXPECT_EQ(system->getParticleCount(), 0u);
  }
}

// A definition built in code goes through the same limits as one read from a file: too many
// particles are clamped, and a size that is not a number returns to the default. The name passed
// in marks the log lines.
TEST_F(ParticleTest, CorrectedKeysAreLoggedWithTheFileName) {
  LogCapture logs;
  EmitterDef def;
  def.maxParticles = 99999;
  def.startSize = std::nanf("");
  RefPtr<ParticleSystem> system(ParticleSystem::createWithDef(def, "code-built"));
  EXPECT_EQ(system->getDef().maxParticles, kMaxParticlesLimit);
  EXPECT_EQ(system->getDef().startSize, EmitterDef{}.startSize);
  std::vector<std::string> lines = logs.linesWith("code-built");
  // One line for each corrected field, so the untouched fields must not be reported.
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_TRUE(anyContains(lines, "maxParticles is 99999; clamped to 10000"));
}

// ── emission and lifetime ────────────────────────────────────────────────────

struct CountCase {
  const char* name;
  EmitterDef def;
  float dt;
  int steps;
  // Both bounds are equal where the count is exact. In the steady state 10 a second × 0.43 s is
  // 4.3, so 4 or 5 are alive depending on where the last step falls.
  size_t minCount;
  size_t maxCount;
};

TEST_F(ParticleTest, ParticleCountOverTime) {
  EmitterDef derived = stillDef(-1.0f, 50, 2.0f);  // 50 / 2 s = 25 a second
  // 1000 a second for 0.1 s would be 100 births, more than the pool holds, so the expected count
  // is the pool's 30.
  EmitterDef burst = stillDef(1000.0f, 30, 10.0f);
  burst.duration = 0.1f;
  // Total times end a little past a birth, so rounding cannot tip the count: 21 steps of 0.05 s
  // are 1.05 s, or ten births and half an interval. The derived rate runs 51 · 0.02 = 1.02 s, and
  // 25 a second makes 25.
  const CountCase cases[] = {
      {"10 a second for 1.05 s", stillDef(10.0f), 0.05f, 21, 10, 10},
      {"the same at 60 frames a second for 2.01 s", stillDef(10.0f), 1.0f / 60.0f, 121, 20, 20},
      {"60 a second at 60 frames a second: one each frame", stillDef(60.0f), 1.0f / 60.0f, 90, 90, 90},
      {"rate from maxParticles / lifespan", derived, 0.02f, 51, 25, 25},
      {"the pool caps the count", stillDef(100.0f, 5, 10.0f), 0.05f, 40, 5, 5},
      {"a long frame emits what it covers", stillDef(10.0f), 0.55f, 1, 5, 5},
      {"steady state is rate × lifespan", stillDef(10.0f, 100, 0.43f), 0.05f, 200, 4, 5},
      {"a burst gives its particles within its duration", burst, 1.0f / 60.0f, 30, 30, 30},
      {"no emission rate, no particles", stillDef(0.0f), 0.05f, 40, 0, 0},
      {"an empty pool", stillDef(10.0f, 0, 1.0f), 0.05f, 40, 0, 0},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    RefPtr<ParticleSystem> system(ParticleSystem::createWithDef(c.def));
    step(system.get(), c.steps, c.dt);
    EXPECT_GE(system->getParticleCount(), c.minCount);
    EXPECT_LE(system->getParticleCount(), c.maxCount);
  }
}

TEST_F(ParticleTest, DurationEndsEmissionAndParticlesPlayOut) {
  // A life of 1.03 s ends between two steps, so rounding does not decide which step removes a
  // particle. The first one, born at 0.1 s, is due at 1.13 s and the second at 1.23 s, which
  // leaves four at 1.2 s.
  EmitterDef def = stillDef(10.0f, 100, 1.03f);
  def.duration = 0.55f;
  RefPtr<ParticleSystem> system(ParticleSystem::createWithDef(def));
  step(system.get(), 10, 0.05f);  // 0.5 s
  EXPECT_TRUE(system->isActive());
  EXPECT_EQ(system->getParticleCount(), 5u);
  step(system.get(), 2, 0.05f);  // 0.6 s: past the duration
  EXPECT_FALSE(system->isActive());
  EXPECT_EQ(system->getParticleCount(), 5u) << "the duration ended with half an interval left";
  step(system.get(), 12, 0.05f);  // 1.2 s: the first one (born at 0.1 s) died
  EXPECT_EQ(system->getParticleCount(), 4u);
  step(system.get(), 20, 0.05f);  // 2.2 s: the last one (born at 0.5 s) is gone
  EXPECT_EQ(system->getParticleCount(), 0u);
  EXPECT_FALSE(system->isActive());
}

TEST_F(ParticleTest, StopAndReset) {
  RefPtr<ParticleSystem> system(ParticleSystem::createWithDef(stillDef(10.0f, 100, 1.02f)));
  // 0.55 s at 10 a second: births at 0.1 to 0.5 s, with half an interval left over.
  step(system.get(), 11, 0.05f);
  ASSERT_EQ(system->getParticleCount(), 5u);
  system->stopSystem();
  EXPECT_FALSE(system->isActive());
  step(system.get(), 14, 0.05f);  // 1.25 s: the ones born at 0.1 s and 0.2 s died
  EXPECT_EQ(system->getParticleCount(), 3u) << "stopping lets the living play out, emits no more";
  // Now at 2.25 s, well after the last particle's end at 1.52 s.
  step(system.get(), 20, 0.05f);
  EXPECT_EQ(system->getParticleCount(), 0u);
  system->resetSystem();
  EXPECT_TRUE(system->isActive());
  EXPECT_EQ(system->getParticleCount(), 0u);
  // The same 11 steps have to give the same five particles. Time left over from the first run, if
  // it were kept, could bring a sixth.
  step(system.get(), 11, 0.05f);
  EXPECT_EQ(system->getParticleCount(), 5u);
}

// The first three steps must do nothing, and the next two must leave the emitter within its pool
// and its positions finite, even with extreme speed and gravity.
TEST_F(ParticleTest, StrangeStepsChangeNothingOrStayBounded) {
  EmitterDef def = stillDef(100000.0f, 64, 1.0f);
  def.speed = 100000.0f;
  def.gravity = Vec2(100000.0f, -100000.0f);
  RefPtr<ParticleSystem> system(ParticleSystem::createWithDef(def));
  // NaN compares false with everything, so a plain test for dt <= 0 would let it through and it
  // would spread into the positions.
  system->update(std::nanf(""));
  system->update(-1.0f);
  system->update(0.0f);
  EXPECT_EQ(system->getParticleCount(), 0u);
  // Taken at face value, 1e30 squared times this gravity is far beyond the float limit of about
  // 3.4e38 and would turn positions into infinity or NaN.
  system->update(1e30f);
  system->update(std::numeric_limits<float>::infinity());
  system->update(1.0f / 60.0f);
  EXPECT_LE(system->getParticleCount(), 64u);
  for (size_t i = 0; i < system->getParticleCount(); ++i)
    EXPECT_TRUE(std::isfinite(system->getParticle(i).position.y));
}

// ── motion ───────────────────────────────────────────────────────────────────

struct MotionCase {
  const char* name;
  std::function<void(EmitterDef&)> setup;
  int moves;  // steps after the one that emits the particle
  float dt;
  Vec2 expected;
  // Set per case. Stepping gravity at 60 frames a second misses the exact 12.5 by about 0.42, so
  // that case allows 1; straight flight at constant speed needs only room for rounding.
  float tolerance;
};

// Follows a single particle from its birth and compares where it ends with the path worked out by
// hand. Straight flight covers 100 · 10 · 0.05 = 50 points.
TEST_F(ParticleTest, ParticlesMoveAsDescribed) {
  const MotionCase cases[] = {
      {"angle 90 flies straight up", [](EmitterDef& d) { d.angle = 90; d.speed = 100; }, 10, 0.05f, {0, 50}, 1e-3f},
      {"angle 0 flies right", [](EmitterDef& d) { d.angle = 0; d.speed = 100; }, 10, 0.05f, {50, 0}, 1e-3f},
      {"angle 180 flies left", [](EmitterDef& d) { d.angle = 180; d.speed = 40; }, 10, 0.05f, {-20, 0}, 1e-3f},
      {"gravity pulls (½·g·t²)", [](EmitterDef& d) { d.speed = 0; d.gravity = {0, -100}; }, 30, 1.0f / 60.0f,
       {0, -12.5f}, 1.0f},
      {"radial mode circles counter-clockwise",
       [](EmitterDef& d) {
         d.mode = EmitterMode::Radial;
         d.angle = 0;
         // Equal radii leave only the turning: 20 steps of 0.05 s are 1 s, so 90 degrees a second
         // takes the particle from (40, 0) to (0, 40).
         d.maxRadius = d.minRadius = 40;
         d.rotatePerSecond = 90;
       },
       20, 0.05f, {0, 40}, 1e-2f},
      {"radial mode goes from maxRadius to minRadius over the life",
       [](EmitterDef& d) {
         d.mode = EmitterMode::Radial;
         d.angle = 0;
         d.maxRadius = 40;
         d.minRadius = 0;
         // The run covers 1 s of this 2 s life, so the radius is halfway from 40 to 0.
         d.particleLifespan = 2.0f;
       },
       20, 0.05f, {20, 0}, 1e-2f},
  };
  for (const MotionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One birth interval is exactly one step, so the first update emits, and the pool of one
    // prevents a second particle that could be mistaken for the first.
    EmitterDef def = stillDef(1.0f / c.dt, 1, 10.0f);
    // Applied after the base values, so a case can replace any of them, as the last one does with
    // the lifespan.
    c.setup(def);
    RefPtr<ParticleSystem> system(ParticleSystem::createWithDef(def));
    // The particle is born at the end of this step and has not moved yet. Its path therefore
    // covers exactly the steps that follow.
    system->update(c.dt);
    ASSERT_EQ(system->getParticleCount(), 1u);
    step(system.get(), c.moves, c.dt);
    Vec2 p = system->getParticle(0).position;
    EXPECT_NEAR(p.x, c.expected.x, c.tolerance);
    EXPECT_NEAR(p.y, c.expected.y, c.tolerance);
  }
}

TEST_F(ParticleTest, ColourSizeAndRotationGoFromStartToFinish) {
  struct Case {
    const char* name;
    float finishSize;
    float expectedSize;
  } cases[] = {{"finish size given", 30.0f, 20.0f}, {"finish size -1 keeps the start size", -1.0f, 10.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmitterDef def = stillDef(20.0f, 1, 2.0f);
    def.startSize = 10.0f;
    // A given size blends like the colours: halfway from 10 to 30 is 20. With -1 the target is the
    // start size, so the result stays 10 and does not drift towards -1.
    def.finishSize = c.finishSize;
    def.startColor = {1, 0, 0, 1};
    def.finishColor = {0, 0, 1, 0};
    def.rotationStart = 0.0f;
    def.rotationEnd = 180.0f;
    RefPtr<ParticleSystem> system(ParticleSystem::createWithDef(def));
    system->update(0.05f);
    // 20 · 0.05 s is 1 s of a 2 s life, so every value should be midway: red and blue at 0.5,
    // rotation at 90, and 1 s left to live.
    step(system.get(), 20, 0.05f);  // half the life
    ParticleSystem::ParticleState p = system->getParticle(0);
    EXPECT_NEAR(p.size, c.expectedSize, 1e-3f);
    EXPECT_NEAR(p.color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.b, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(p.rotation, 90.0f, 1e-2f);
    EXPECT_NEAR(p.timeToLive, 1.0f, 1e-4f);
  }
}

TEST_F(ParticleTest, VariancesStayWithinTheirRanges) {
  // 200 a second for 3 s offers 600 births, enough to nearly fill the pool of 500 while the 10 s
  // life keeps any from dying.
  EmitterDef def = stillDef(200.0f, 500, 10.0f);
  def.sourcePositionVariance = {30, 5};
  // A variance reaches to both sides of its value: 10 ± 4 allows 6 to 14, and red at 0.5 ± 0.25
  // allows 0.25 to 0.75.
  def.startSize = 10;
  def.startSizeVariance = 4;
  def.startColor = {0.5f, 0.5f, 0.5f, 1};
  def.startColorVariance = {0.25f, 0, 0, 0};
  // The finish colour sits in the middle of the start range, so ageing pulls red towards 0.5 and
  // not out of the range.
  def.finishColor = def.startColor;
  RefPtr<ParticleSystem> system(ParticleSystem::createWithDef(def));
  step(system.get(), 60, 0.05f);
  ASSERT_GT(system->getParticleCount(), 400u);
  // Starting values outside any possible position, so the first particle replaces both.
  float minX = 1e9f, maxX = -1e9f;
  for (size_t i = 0; i < system->getParticleCount(); ++i) {
    ParticleSystem::ParticleState p = system->getParticle(i);
    EXPECT_LE(std::fabs(p.position.x), 30.0f);
    EXPECT_LE(std::fabs(p.position.y), 5.0f);
    EXPECT_GE(p.size, 6.0f);
    EXPECT_LE(p.size, 14.0f);
    EXPECT_GE(p.color.r, 0.25f);
    EXPECT_LE(p.color.r, 0.75f);
    minX = std::min(minX, p.position.x);
    maxX = std::max(maxX, p.position.x);
  }
  // The bounds above would also hold if every particle were born in the centre. An even spread
  // over ±30 puts one birth in six below -20, so among hundreds some must land there.
  EXPECT_LT(minX, -20.0f) << "births should spread over the whole range";
  EXPECT_GT(maxX, 20.0f);
}

// ── free and relative space ──────────────────────────────────────────────────

TEST_F(ParticleTest, AFreeEmitterLeavesATrailARelativeOneCarriesItsParticles) {
  struct Case {
    const char* name;
    ParticlePositionType type;
    bool trail;
  } cases[] = {{"free (the default)", ParticlePositionType::Free, true},
               {"relative", ParticlePositionType::Relative, false},
               {"grouped", ParticlePositionType::Grouped, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmitterDef def = stillDef(20.0f, 100, 10.0f);
    def.positionType = c.type;
    RefPtr<Node> parent(Node::create());
    // A raw pointer is enough here, because the parent keeps the emitter once it has been added.
    ParticleSystem* system = ParticleSystem::createWithDef(def);
    parent->addChild(system);
    for (int i = 1; i <= 10; ++i) {
      system->setPosition(10.0f * i, 5.0f);  // the shower moves, then the frame's update
      // 20 a second times 0.05 s is one birth per update. Nothing dies within this half second, so
      // index i is the particle born at x = 10 · (i + 1).
      system->update(0.05f);
    }
    ASSERT_EQ(system->getParticleCount(), 10u);
    for (size_t i = 0; i < 10; ++i) {
      Vec2 p = system->getParticle(i).position;
      if (c.trail) {
        // Free particles are in the parent's space, where the emitter was at birth.
        EXPECT_FLOAT_EQ(p.x, 10.0f * static_cast<float>(i + 1));
        EXPECT_FLOAT_EQ(p.y, 5.0f);
      } else {
        EXPECT_EQ(p, Vec2(0, 0)) << "in the emitter's space they go where it goes";
      }
    }
  }
}

// Scale and position are taken over by a free particle at birth. Later changes to the emitter must
// not bend a path already begun.
TEST_F(ParticleTest, AFreeParticleKeepsTheScaleItWasBornWith) {
  EmitterDef def = stillDef(20.0f, 1, 10.0f);
  def.angle = 0.0f;
  def.speed = 100.0f;
  RefPtr<ParticleSystem> system(ParticleSystem::createWithDef(def));
  system->setPosition(300, 200);
  system->setScale(2.0f);  // as the bath scales its spray by scaleMin
  system->update(0.05f);
  // Both changes come after the birth. If they reached the particle, it would end near the origin
  // and not at (400, 200).
  system->setScale(1.0f);
  system->setPosition(0, 0);
  // 100 points a second for 0.5 s is 50, and the scale of 2 at birth makes it 100, so x goes from
  // 300 to 400.
  step(system.get(), 10, 0.05f);  // 0.5 s at 100 points/s, doubled
  Vec2 p = system->getParticle(0).position;
  EXPECT_NEAR(p.x, 400.0f, 1e-2f);
  EXPECT_NEAR(p.y, 200.0f, 1e-2f);
}

// ── determinism ──────────────────────────────────────────────────────────────

EmitterDef lively() {
  // Gives many settings a variance, so that most of a particle's values depend on random draws and
  // a difference in their order or number would show.
  EmitterDef d;
  d.maxParticles = 300;
  d.particleLifespan = 1.2f;
  d.particleLifespanVariance = 0.4f;
  d.angleVariance = 60;
  d.speed = 150;
  d.speedVariance = 50;
  d.gravity = {10, -300};
  d.radialAcceleration = 20;
  d.radialAccelerationVariance = 10;
  d.tangentialAccelerationVariance = 30;
  d.sourcePositionVariance = {10, 4};
  d.startSizeVariance = 6;
  d.finishSize = 2;
  d.rotationEndVariance = 180;
  d.startColorVariance = {0.2f, 0.2f, 0.2f, 0.1f};
  return d;
}

// Moves the emitter along a path that depends only on the frame number. Two runs of equal length
// therefore get equal input, and differences can come only from the emitter itself.
std::vector<float> run(ParticleSystem* system, int frames) {
  for (int i = 0; i < frames; ++i) {
    system->setPosition(100.0f + 3.0f * static_cast<float>(i), 400.0f - static_cast<float>(i));
    system->update(1.0f / 60.0f);
  }
  return snapshot(system);
}

TEST_F(ParticleTest, SameDefinitionSameStepsSameParticles) {
  RefPtr<ParticleSystem> a(ParticleSystem::createWithDef(lively()));
  RefPtr<ParticleSystem> b(ParticleSystem::createWithDef(lively()));
  std::vector<float> first = run(a.get(), 120);
  // Without particles both snapshots would be empty and equal, and the comparison would prove
  // nothing.
  ASSERT_GT(a->getParticleCount(), 100u);
  // Compared exactly, without a tolerance: the same seed and the same steps must repeat the same
  // arithmetic.
  EXPECT_EQ(first, run(b.get(), 120));

  EmitterDef other = lively();
  other.seed = 7;
  RefPtr<ParticleSystem> c(ParticleSystem::createWithDef(other));
  EXPECT_NE(first, run(c.get(), 120)) << "the seed decides the particles";

  // For the rerun to match, a reset has to restart the random sequence and the emission clock as
  // well as empty the pool.
  a->resetSystem();
  EXPECT_EQ(run(a.get(), 120), first) << "a reset starts over like a new emitter";
}

// ── auto-removal ─────────────────────────────────────────────────────────────

struct RemoveCase {
  const char* name;
  // In seconds; a negative value means that emission goes on until it is stopped.
  float duration;
  bool autoRemove;
  bool stopEarly;
  bool removed;
};

TEST_F(ParticleTest, AutoRemovalAfterTheLastParticleDies) {
  const RemoveCase cases[] = {
      {"duration over, auto-remove on", 0.5f, true, false, true},
      {"duration over, auto-remove off", 0.5f, false, false, false},
      {"stopped, auto-remove on", -1.0f, true, true, true},
      {"forever, auto-remove on", -1.0f, true, false, false},
  };
  for (const RemoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // As above, a life of 0.43 s ends between two steps of 0.05 s, so the step of the last death
    // is not left to rounding.
    EmitterDef def = stillDef(10.0f, 100, 0.43f);
    def.duration = c.duration;
    RefPtr<Node> parent(Node::create());
    // This reference keeps the emitter alive after its parent has let it go, so the loop can still
    // ask for its parent and call update once more.
    RefPtr<ParticleSystem> system(ParticleSystem::createWithDef(def));
    system->setAutoRemoveOnFinish(c.autoRemove);
    parent->addChild(system.get(), 300);
    // -1 means it has not happened yet. The two step numbers are compared afterwards to show that
    // removal came with the last death.
    int removedAt = -1, lastAliveAt = -1;
    // 60 steps are 3 s. The removable cases stop emitting by about 0.5 s and are empty 0.43 s
    // later, so a case still attached at the end really stays.
    for (int i = 0; i < 60 && removedAt < 0; ++i) {
      if (c.stopEarly && i == 10) system->stopSystem();
      system->update(0.05f);
      if (system->getParticleCount() > 0) lastAliveAt = i;
      if (!system->getParent()) removedAt = i;
    }
    EXPECT_EQ(removedAt >= 0, c.removed);
    if (c.removed) {
      EXPECT_GT(lastAliveAt, 0);
      EXPECT_EQ(removedAt, lastAliveAt + 1) << "removed in the step the last particle died, not before";
      EXPECT_EQ(parent->getChildrenCount(), 0u);
      system->update(0.05f);  // a late call on the removed emitter is harmless
    } else {
      EXPECT_EQ(system->getParent(), parent.get());
    }
  }
}

// The counterpart of the test above without a reference of its own: removal drops the last owner
// while the emitter's own update is still running.
TEST_F(ParticleTest, AutoRemovalReleasesTheEmitter) {
  EmitterDef def = stillDef(10.0f, 100, 0.2f);
  def.duration = 0.3f;
  RefPtr<Node> parent(Node::create());
  ParticleSystem* system = ParticleSystem::createWithDef(def);
  system->setAutoRemoveOnFinish(true);
  parent->addChild(system);
  drainAutoreleasePool();  // only the parent holds the emitter now
  // Confirms that the parent is the only owner. A further hidden reference would keep the emitter
  // alive and the test would no longer reach its release.
  ASSERT_EQ(system->getReferenceCount(), 1);
  // The loop asks the parent and not the emitter, since the emitter must not be relied on once it
  // has removed itself.
  for (int i = 0; i < 40 && parent->getChildrenCount() > 0; ++i) system->update(0.05f);
  EXPECT_EQ(parent->getChildrenCount(), 0u);
  drainAutoreleasePool();  // the emitter goes here; the sanitizer build checks nothing touches it
}

// ── the emitter's timer ──────────────────────────────────────────────────────

TEST_F(ParticleTest, TheEmitterRunsOnlyWhileItsNodeRuns) {
  Scheduler& scheduler = Scheduler::getInstance();
  RefPtr<Node> parent(Node::create());
  ParticleSystem* system = ParticleSystem::createWithDef(stillDef(10.0f));
  parent->addChild(system, 300);
  for (int i = 0; i < 5; ++i) scheduler.update(0.05f);
  EXPECT_EQ(system->getParticleCount(), 0u) << "not running yet";

  parent->onEnter();
  // 21 steps make 1.05 s, so ten births, as in the count table.
  for (int i = 0; i < 21; ++i) scheduler.update(0.05f);
  EXPECT_EQ(system->getParticleCount(), 10u);

  parent->onExit();
  for (int i = 0; i < 20; ++i) scheduler.update(0.05f);
  EXPECT_EQ(system->getParticleCount(), 10u) << "paused while off the running scene";

  parent->onEnter();  // entering again must not add a second timer
  // One more second adds ten. A second timer would add twenty and bring the count to 30.
  for (int i = 0; i < 20; ++i) scheduler.update(0.05f);
  EXPECT_EQ(system->getParticleCount(), 20u);

  // Leaving the scene only pauses the timer, as shown above; the clean-up is what removes it.
  // Without it the timer would stay in the scheduler that later tests share.
  parent->onExit();
  parent->cleanup();
  EXPECT_FALSE(system->isScheduled("particles"));
}

TEST_F(ParticleTest, AutoRemovalFromTheTimer) {
  Scheduler& scheduler = Scheduler::getInstance();
  RefPtr<Node> parent(Node::create());
  EmitterDef def = stillDef(30.0f, 50, 0.3f);
  def.duration = 0.2f;
  ParticleSystem* system = ParticleSystem::createWithDef(def);
  system->setAutoRemoveOnFinish(true);
  parent->addChild(system, 300);
  drainAutoreleasePool();
  parent->onEnter();
  // Here the emitter removes itself inside the scheduler's own pass, so the scheduler has to cope
  // with a timer that disappears while it is being called.
  for (int i = 0; i < 120 && parent->getChildrenCount() > 0; ++i) scheduler.update(1.0f / 60.0f);
  EXPECT_EQ(parent->getChildrenCount(), 0u);
  // Drained before the further ticks, so that a timer left behind would call into an object that
  // is already gone.
  drainAutoreleasePool();
  for (int i = 0; i < 5; ++i) scheduler.update(1.0f / 60.0f);  // its timer is gone with it
  parent->onExit();
  parent->cleanup();
}

// ── in the running scene, drawn (headless software renderer) ─────────────────

// The shared engine fixture (runner, renderer, leak checks in TearDown) with our
// particle fixtures on the search path.
class ParticleSceneTest : public engine_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function. Without this check the
    // scene would be started on a fixture that is not ready.
    if (HasFatalFailure()) return;
    FileUtils::getInstance().setSearchPaths({TWINDAY_TEST_DATA});
    scene_ = startScene();
  }
  // A fresh holder in the running scene, so each case starts from nothing.
  Node* holder() {
    // Clean-up also ends the timers and actions of the previous case, whose emitter would
    // otherwise go on running and add to the draw calls counted.
    if (holder_) holder_->removeFromParentAndCleanup(true);
    holder_ = Node::create();
    scene_->addChild(holder_);
    return holder_;
  }
  // Neither pointer owns its node. The holder is kept by the scene it was added to.
  engine::Scene* scene_ = nullptr;
  Node* holder_ = nullptr;
};

using engine_test::kBlack;
using engine_test::kBlue;
using engine_test::kRed;
using engine_test::kWhite;

// The definition is motionless, so all particles lie on top of one another at the emitter and
// single pixels tell where they were drawn.
TEST_F(ParticleSceneTest, TheRunnerStepsAndDrawsTheEmitterInOneBatch) {
  EmitterDef def = stillDef(1000.0f, 30, 10.0f);
  def.textureName = "particles/dot.png";
  Node* root = holder();
  ParticleSystem* system = ParticleSystem::createWithDef(def);
  system->setPosition(16, 48);
  root->addChild(system, 300);
  steps(1);  // its first update comes in the first frame after it entered
  // 1000 / 60 is 16.67, and only whole particles are born. The pool of 30 is not the limit yet.
  EXPECT_EQ(system->getParticleCount(), 16u) << "1000 a second for one frame of 1/60 s";
  ASSERT_NE(system->getTexture(), nullptr);
  EXPECT_FALSE(system->getTexture()->isPlaceholder());

  engine_test::Picture frame = drawFrame();
  EXPECT_EQ(renderer.getDrawCalls(), 1) << "all particles of an emitter go in one call";
  EXPECT_EQ(frame.atGL(16, 48), kWhite) << "the particle, 8 points wide, at the emitter";
  EXPECT_EQ(frame.atGL(16, 16), kBlack) << "y is up: nothing at the mirrored place";
  EXPECT_EQ(frame.atGL(48, 48), kBlack);

  // Free particles live in the parent's space: moving the parent moves them.
  root->setPosition(20, -30);
  // Drawn again without a step, so only the parent's move can change the picture: (16 + 20, 48 -
  // 30) is (36, 18).
  frame = drawFrame();
  EXPECT_EQ(frame.atGL(36, 18), kWhite);
  EXPECT_EQ(frame.atGL(16, 48), kBlack);
}

// "halves.png" is red on top, blue below: where red ends up shows how a particle is
// turned, and whether the picture is upright.
TEST_F(ParticleSceneTest, ParticlesTurnClockwiseAndWithTheSpaceTheyLiveIn) {
  struct Case {
    const char* name;
    ParticlePositionType type;
    float particleRotation;
    float emitterRotationAtBirth;
    float emitterRotationAfter;
    // The particle is 16 points wide, so each colour reaches 8 points from the centre. Looking 5
    // points away stays clear of both the seam and the edge.
    Vec2 redAt;  // offsets from the emitter, y up
    Vec2 blueAt;
  } cases[] = {
      {"upright", ParticlePositionType::Free, 0, 0, 0, {0, 5}, {0, -5}},
      {"turned 90 degrees clockwise", ParticlePositionType::Free, 90, 0, 0, {5, 0}, {-5, 0}},
      {"turned -90 degrees", ParticlePositionType::Free, -90, 0, 0, {-5, 0}, {5, 0}},
      {"free: keeps the emitter's turn at birth", ParticlePositionType::Free, 0, 90, 0, {5, 0}, {-5, 0}},
      {"relative: turns back with the emitter", ParticlePositionType::Relative, 0, 90, 0, {0, 5}, {0, -5}},
      {"relative: turned emitter", ParticlePositionType::Relative, 0, 0, 90, {5, 0}, {-5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmitterDef def = stillDef(1000.0f, 1, 10.0f);
    def.textureName = "particles/halves.png";
    def.startSize = 16;
    def.positionType = c.type;
    // Equal start and end rotation, so the particle does not turn with age and the angle is the
    // same in whichever frame is drawn.
    def.rotationStart = def.rotationEnd = c.particleRotation;
    ParticleSystem* system = ParticleSystem::createWithDef(def);
    system->setPosition(64, 64);
    // Set before the emitter enters the scene, so the particle is born under this rotation.
    system->setRotation(c.emitterRotationAtBirth);
    holder()->addChild(system);
    steps(2);
    ASSERT_EQ(system->getParticleCount(), 1u);
    // Changed after the birth and with no further step before drawing. A free particle keeps its
    // 90 degrees, with red on the right, while a relative one follows the emitter back to 0, with
    // red on top.
    system->setRotation(c.emitterRotationAfter);
    engine_test::Picture frame = drawFrame();
    EXPECT_EQ(frame.atGL(64 + c.redAt.x, 64 + c.redAt.y), kRed);
    EXPECT_EQ(frame.atGL(64 + c.blueAt.x, 64 + c.blueAt.y), kBlue);
  }
}

// Several ways for an emitter to be in the scene and show nothing. They should be noticed before
// anything is sent to the renderer, so the number of draw calls is checked as well as the pixel.
TEST_F(ParticleSceneTest, NothingToDraw) {
  struct Case {
    const char* name;
    std::function<ParticleSystem*()> make;
  } cases[] = {
      {"an empty emitter from a missing file", [] { return ParticleSystem::create("particles/no_such.plist"); }},
      {"a transparent emitter",
       [] {
         ParticleSystem* s = ParticleSystem::createWithDef(stillDef(1000.0f, 10, 10.0f));
         s->setOpacity(0);
         return s;
       }},
      {"a hidden emitter",
       [] {
         ParticleSystem* s = ParticleSystem::createWithDef(stillDef(1000.0f, 10, 10.0f));
         s->setVisible(false);
         return s;
       }},
      {"particles of size 0",
       [] {
         EmitterDef d = stillDef(1000.0f, 10, 10.0f);
         // The particles exist and are counted as alive, but have no area.
         d.startSize = 0;
         return ParticleSystem::createWithDef(d);
       }},
      {"an emitter scaled to nothing",
       [] {
         ParticleSystem* s = ParticleSystem::createWithDef(stillDef(1000.0f, 10, 10.0f));
         s->setScale(0.0f);
         return s;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleSystem* system = c.make();
    system->setPosition(32, 32);
    holder()->addChild(system);
    steps(2);
    engine_test::Picture frame = drawFrame();
    EXPECT_EQ(renderer.getDrawCalls(), 0);
    EXPECT_EQ(frame.atGL(32, 32), kBlack);
  }
}

// A picture that cannot be found, or was never named, must stay noticeable on screen and not make
// the emitter silently vanish.
TEST_F(ParticleSceneTest, AMissingTextureShowsThePlaceholder) {
  struct Case {
    const char* name;
    std::function<ParticleSystem*()> make;
  } cases[] = {
      {"texture file missing", [] { return ParticleSystem::create("particles/missing_texture.plist"); }},
      {"no texture named", [] { return ParticleSystem::createWithDef(stillDef(1000.0f, 10, 10.0f)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleSystem* system = c.make();
    system->setPosition(32, 32);
    holder()->addChild(system);
    // Half a second of frames, which gives the emitter read from the file time to have particles
    // by the time it is drawn.
    steps(30);
    // An ASSERT, because the next line uses the pointer.
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_TRUE(system->getTexture()->isPlaceholder());
    drawFrame();
    EXPECT_EQ(renderer.getDrawCalls(), 1) << "the placeholder is visible";
  }
}

// The dress-up scene's star burst: added at z 300, then a delay of 1 s and a
// remove-self with clean-up; and the bath's spray, hidden, removed and re-created.
TEST_F(ParticleSceneTest, BurstsAndSpraysComeAndGoWithTheScene) {
  Node* layer = holder();
  ParticleSystem* burst = ParticleSystem::create("particles/spray.plist");
  layer->addChild(burst, 300);
  burst->setPosition(100, 100);
  burst->runAction(Sequence::create({DelayTime::create(1.0f), RemoveSelf::create(true)}));
  // 30 frames are 0.5 s, so the delay is still running. The 40 that follow bring it to about 1.17
  // s, past the delay, and from then on the burst pointer is not used again.
  steps(30);
  EXPECT_GT(burst->getParticleCount(), 0u);
  steps(40);
  EXPECT_EQ(layer->getChildrenCount(), 0u) << "removed itself after 1 s";

  ParticleSystem* spray = nullptr;
  for (int take = 0; take < 3; ++take) {
    // The old spray is taken out with its timer before a new one is made, so three takes leave one
    // child and not three.
    if (spray) spray->removeFromParentAndCleanup(true);
    spray = ParticleSystem::create("particles/spray.plist");
    layer->addChild(spray, 300);
    spray->setScale(0.75f);
    spray->setVisible(true);
    for (int move = 0; move < 20; ++move) {
      spray->setPosition(200.0f + 4.0f * move, 120.0f);
      steps(1);
    }
    EXPECT_GT(spray->getParticleCount(), 0u);
    spray->setVisible(false);  // the shower is put back; the spray stays until taken again
    // The frames go on while the spray is hidden, so the next take removes an emitter that has
    // kept running unseen.
    steps(5);
  }
  EXPECT_EQ(layer->getChildrenCount(), 1u);
  // The scene goes; TearDown checks that no timer or action of the emitters is left.
}

}  // namespace
