// ParticleSystem — sections:
//   1. Plist keys: the table of supported keys, their ranges and defaults
//   2. Reading values: numbers, strings, clamping
//   3. parseEmitterDef
//   4. Creation (file → definition → emitter)
//   5. Simulation (emit, age, move, auto-remove)
//   6. Drawing (one batch of triangles)
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <SDL.h>
#include <pugixml.hpp>
#include <system_error>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegreesToRadians = kPi / 180.0f;

// Input limits. A description is a few kilobytes; anything far beyond that is not one.
constexpr size_t kMaxDescriptionBytes = size_t{4} << 20;  // 4 MiB, embedded textures included
constexpr size_t kMaxWarnings = 16;                       // then one "and N more" line
constexpr size_t kMaxTextureNameBytes = 512;
// Physical quantities beyond these make no picture a child could see, only overflow.
constexpr float kMaxDistance = 1.0e5f;   // points, points/s, points/s²
constexpr float kMaxDegrees = 1.0e5f;    // degrees, degrees/s
constexpr float kMaxSize = 4096.0f;      // points
constexpr float kMaxSeconds = 3600.0f;   // lifespans
constexpr float kMaxDuration = 1.0e6f;   // emission duration
constexpr float kMaxRate = 1.0e5f;       // particles per second
// A vertex this far outside any target is skipped rather than handed to SDL, whose
// software rasteriser converts coordinates to int.
constexpr float kMaxVertexCoordinate = 1.0e6f;

// ── 1. Plist keys ────────────────────────────────────────────────────────────

// How a key's value is read and checked.
enum class KeyKind {
  Number,        // any finite number, clamped to [min, max]
  Duration,      // negative = forever (-1), else clamped
  SameAsStart,   // negative = same as the start size (-1), else clamped
  Rate,          // negative refused (the rate then follows maxParticles / lifespan)
  MaxParticles,  // count, 0 … kMaxParticlesLimit
  EmitterType,   // 0 gravity, 1 radial
  PositionType,  // 0 free, 1 relative, 2 grouped
  BlendSource,   // GL blend factor enums
  BlendDestination,
  Texture,       // <string>
};

struct KeySpec {
  const char* name;
  KeyKind kind;
  float* (*field)(EmitterDef&);  // Number-like kinds only
  float min;
  float max;
};

// A member path (gravity.x) cannot stand in parentheses after `d.`.
#define TD_FIELD(expr) [](EmitterDef& d) -> float* { return &d.expr; }  // NOLINT(bugprone-macro-parentheses)

// Names must match the file's spelling exactly and be unique, since findKey returns the first
// match. A row's position is also its slot in parseEmitterDef's seen array. Variances have a
// minimum of 0; for Duration, SameAsStart and Rate a negative value is dealt with before the range
// is applied.
const KeySpec kKeys[] = {
    {"maxParticles", KeyKind::MaxParticles, nullptr, 0, 0},
    {"duration", KeyKind::Duration, TD_FIELD(duration), 0, kMaxDuration},
    {"emissionRate", KeyKind::Rate, TD_FIELD(emissionRate), 0, kMaxRate},
    {"emitterType", KeyKind::EmitterType, nullptr, 0, 0},
    {"positionType", KeyKind::PositionType, nullptr, 0, 0},
    {"blendFuncSource", KeyKind::BlendSource, nullptr, 0, 0},
    {"blendFuncDestination", KeyKind::BlendDestination, nullptr, 0, 0},
    {"textureFileName", KeyKind::Texture, nullptr, 0, 0},

    {"sourcePositionx", KeyKind::Number, TD_FIELD(sourcePosition.x), -kMaxDistance, kMaxDistance},
    {"sourcePositiony", KeyKind::Number, TD_FIELD(sourcePosition.y), -kMaxDistance, kMaxDistance},
    {"sourcePositionVariancex", KeyKind::Number, TD_FIELD(sourcePositionVariance.x), 0, kMaxDistance},
    {"sourcePositionVariancey", KeyKind::Number, TD_FIELD(sourcePositionVariance.y), 0, kMaxDistance},
    {"angle", KeyKind::Number, TD_FIELD(angle), -kMaxDegrees, kMaxDegrees},
    {"angleVariance", KeyKind::Number, TD_FIELD(angleVariance), 0, kMaxDegrees},
    {"particleLifespan", KeyKind::Number, TD_FIELD(particleLifespan), 0, kMaxSeconds},
    {"particleLifespanVariance", KeyKind::Number, TD_FIELD(particleLifespanVariance), 0, kMaxSeconds},

    {"startColorRed", KeyKind::Number, TD_FIELD(startColor.r), 0, 1},
    {"startColorGreen", KeyKind::Number, TD_FIELD(startColor.g), 0, 1},
    {"startColorBlue", KeyKind::Number, TD_FIELD(startColor.b), 0, 1},
    {"startColorAlpha", KeyKind::Number, TD_FIELD(startColor.a), 0, 1},
    {"startColorVarianceRed", KeyKind::Number, TD_FIELD(startColorVariance.r), 0, 1},
    {"startColorVarianceGreen", KeyKind::Number, TD_FIELD(startColorVariance.g), 0, 1},
    {"startColorVarianceBlue", KeyKind::Number, TD_FIELD(startColorVariance.b), 0, 1},
    {"startColorVarianceAlpha", KeyKind::Number, TD_FIELD(startColorVariance.a), 0, 1},
    {"finishColorRed", KeyKind::Number, TD_FIELD(finishColor.r), 0, 1},
    {"finishColorGreen", KeyKind::Number, TD_FIELD(finishColor.g), 0, 1},
    {"finishColorBlue", KeyKind::Number, TD_FIELD(finishColor.b), 0, 1},
    {"finishColorAlpha", KeyKind::Number, TD_FIELD(finishColor.a), 0, 1},
    {"finishColorVarianceRed", KeyKind::Number, TD_FIELD(finishColorVariance.r), 0, 1},
    {"finishColorVarianceGreen", KeyKind::Number, TD_FIELD(finishColorVariance.g), 0, 1},
    {"finishColorVarianceBlue", KeyKind::Number, TD_FIELD(finishColorVariance.b), 0, 1},
    {"finishColorVarianceAlpha", KeyKind::Number, TD_FIELD(finishColorVariance.a), 0, 1},

    {"startParticleSize", KeyKind::Number, TD_FIELD(startSize), 0, kMaxSize},
    {"startParticleSizeVariance", KeyKind::Number, TD_FIELD(startSizeVariance), 0, kMaxSize},
    {"finishParticleSize", KeyKind::SameAsStart, TD_FIELD(finishSize), 0, kMaxSize},
    {"finishParticleSizeVariance", KeyKind::Number, TD_FIELD(finishSizeVariance), 0, kMaxSize},
    {"rotationStart", KeyKind::Number, TD_FIELD(rotationStart), -kMaxDegrees, kMaxDegrees},
    {"rotationStartVariance", KeyKind::Number, TD_FIELD(rotationStartVariance), 0, kMaxDegrees},
    {"rotationEnd", KeyKind::Number, TD_FIELD(rotationEnd), -kMaxDegrees, kMaxDegrees},
    {"rotationEndVariance", KeyKind::Number, TD_FIELD(rotationEndVariance), 0, kMaxDegrees},

    {"gravityx", KeyKind::Number, TD_FIELD(gravity.x), -kMaxDistance, kMaxDistance},
    {"gravityy", KeyKind::Number, TD_FIELD(gravity.y), -kMaxDistance, kMaxDistance},
    {"speed", KeyKind::Number, TD_FIELD(speed), -kMaxDistance, kMaxDistance},
    {"speedVariance", KeyKind::Number, TD_FIELD(speedVariance), 0, kMaxDistance},
    {"radialAcceleration", KeyKind::Number, TD_FIELD(radialAcceleration), -kMaxDistance, kMaxDistance},
    {"radialAccelVariance", KeyKind::Number, TD_FIELD(radialAccelerationVariance), 0, kMaxDistance},
    {"tangentialAcceleration", KeyKind::Number, TD_FIELD(tangentialAcceleration), -kMaxDistance, kMaxDistance},
    {"tangentialAccelVariance", KeyKind::Number, TD_FIELD(tangentialAccelerationVariance), 0, kMaxDistance},

    {"maxRadius", KeyKind::Number, TD_FIELD(maxRadius), 0, kMaxDistance},
    {"maxRadiusVariance", KeyKind::Number, TD_FIELD(maxRadiusVariance), 0, kMaxDistance},
    {"minRadius", KeyKind::Number, TD_FIELD(minRadius), 0, kMaxDistance},
    {"minRadiusVariance", KeyKind::Number, TD_FIELD(minRadiusVariance), 0, kMaxDistance},
    {"rotatePerSecond", KeyKind::Number, TD_FIELD(rotatePerSecond), -kMaxDegrees, kMaxDegrees},
    {"rotatePerSecondVariance", KeyKind::Number, TD_FIELD(rotatePerSecondVariance), 0, kMaxDegrees},
};

#undef TD_FIELD

constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

// Case-sensitive; null for an unknown name. The result points into kKeys itself, which lets
// parseEmitterDef subtract kKeys to get the row's index.
const KeySpec* findKey(const char* name) {
  for (const KeySpec& spec : kKeys)
    if (std::strcmp(spec.name, name) == 0) return &spec;
  return nullptr;
}

// GL blend factors as particle tools write them.
constexpr int kGlOne = 1;
constexpr int kGlSrcAlpha = 770;
constexpr int kGlOneMinusSrcAlpha = 771;

// ── 2. Reading values ────────────────────────────────────────────────────────

// Collects warnings up to kMaxWarnings, then counts the rest.
class Warnings {
 public:
  // A null list is allowed and drops the warnings. Otherwise the list must outlive this object,
  // whose destructor still writes to it.
  explicit Warnings(std::vector<std::string>* out) : out_(out) {}
  // The closing line is added only here, so the list is complete once this object has gone out of
  // scope. It comes on top of the limit: 20 problems give 16 texts and "and 4 more problems like
  // these".
  ~Warnings() {
    if (out_ && dropped_ > 0)
      out_->push_back("and " + std::to_string(dropped_) + " more problems like these");
  }
  void add(std::string text) {
    if (!out_) return;
    // Compares the size of the whole list, so entries that were there before count towards the
    // limit too.
    if (out_->size() < kMaxWarnings)
      out_->push_back(std::move(text));
    else
      ++dropped_;
  }

 private:
  std::vector<std::string>* out_;
  size_t dropped_ = 0;
};

// A short, printable rendering of untrusted text for a log line.
std::string quote(std::string_view text) {
  constexpr size_t kMax = 40;
  std::string out = "'";
  for (size_t i = 0; i < text.size() && i < kMax; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Control characters could break up a log line, and cutting at kMax could split a UTF-8
    // character. Each byte of such a character becomes its own question mark, so no half character
    // is left.
    out += (c < 0x20 || c == 0x7f || c >= 0x80) ? '?' : static_cast<char>(c);
  }
  if (text.size() > kMax) out += "...";
  return out + "'";
}

// %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", 123456789 gives
// "1.23457e+08". Such texts fit well inside the buffer.
std::string formatNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Returns a view into the caller's text, not a copy, so that text must stay alive. Text made only
// of blanks gives an empty view.
std::string_view trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// The failures are kept apart so that readKeyNumber can word a fitting warning for each.
enum class NumberResult { Ok, WrongType, NotANumber, NotFinite };

// Reads <real> or <integer> text, locale-independent; the whole text must be a number.
NumberResult readNumber(const pugi::xml_node& value, double& out) {
  std::string_view tag = value.name();
  if (tag != "real" && tag != "integer") return NumberResult::WrongType;
  std::string_view text = trim(value.child_value());
  // from_chars does not accept a leading plus sign, so it is taken off for both branches.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return NumberResult::NotANumber;
  double number = 0.0;
#if defined(__cpp_lib_to_chars)
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec == std::errc::result_out_of_range) return NumberResult::NotFinite;
  // The check on end refuses trailing text: "12px" is not read as 12.
  if (ec != std::errc() || end != text.data() + text.size()) return NumberResult::NotANumber;
#else
  // The browser build's C++ library has no from_chars for doubles; its strtod always
  // works in the "C" locale. Leading blanks and hex forms, which from_chars refuses,
  // are refused here too.
  std::string copy(text);
  // After the plus sign is dropped a blank can be in front again, as in "+ 5"; strtod would skip
  // it and accept the number. front() needs the empty check above.
  if (std::isspace(static_cast<unsigned char>(copy.front())) || copy.find_first_of("xXpP") != std::string::npos)
    return NumberResult::NotANumber;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would be
  // taken for a new one.
  errno = 0;
  char* end = nullptr;
  number = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return NumberResult::NotANumber;
  if (errno == ERANGE) return NumberResult::NotFinite;
#endif
  // Both parsers accept "inf" and "nan" as well-formed numbers, so these are caught here.
  if (!std::isfinite(number)) return NumberResult::NotFinite;
  out = number;
  return NumberResult::Ok;
}

std::string describeElement(const pugi::xml_node& value) {
  std::string name = value.name();
  if (name.size() > 20) name = name.substr(0, 20) + "...";
  return "<" + name + ">";
}

// Clamps a number-like field into its range; says so when it had to.
void clampField(const KeySpec& spec, EmitterDef& def, Warnings& warnings) {
  // Needs a row with a field; sanitize skips the others. The order of the checks matters:
  // non-finite values first, then the negatives with a meaning of their own, then the plain range.
  float* field = spec.field(def);
  float value = *field;
  // Has to precede the comparisons: NaN is neither below nor above a limit and would pass them
  // unchanged. The replacement is the field's value in a freshly made EmitterDef.
  if (!std::isfinite(value)) {
    EmitterDef defaults;
    float fallback = *spec.field(defaults);
    warnings.add(std::string(spec.name) + " is not a finite number; using " + formatNumber(fallback));
    *field = fallback;
    return;
  }
  // Any negative duration means the same, so -0.5 becomes -1 without a warning.
  if (spec.kind == KeyKind::Duration && value < 0.0f) {
    *field = -1.0f;  // forever
    return;
  }
  if (spec.kind == KeyKind::SameAsStart && value < 0.0f) {
    *field = -1.0f;  // same as the start size
    return;
  }
  if (spec.kind == KeyKind::Rate && value < 0.0f) {
    // -1 is the ordinary way to say that no rate was given and passes silently; -5 has the same
    // effect but is reported.
    if (value != -1.0f)
      warnings.add(std::string(spec.name) + " is negative (" + formatNumber(value) +
                   "); using maxParticles / particleLifespan");
    *field = -1.0f;
    return;
  }
  // A startColorRed of 1.5 becomes 1 with a warning; a value on a limit stays and is not reported.
  float clamped = std::clamp(value, spec.min, spec.max);
  if (clamped != value) {
    warnings.add(std::string(spec.name) + " is " + formatNumber(value) + "; clamped to " +
                 formatNumber(clamped));
    *field = clamped;
  }
}

// Brings every field of a definition into range (definitions built in code too).
void sanitize(EmitterDef& def, Warnings& warnings) {
  // Covers the float fields through the table; maxParticles and the enums have no field pointer
  // and are checked one by one below. A new float row is therefore covered without further code.
  for (const KeySpec& spec : kKeys)
    if (spec.field) clampField(spec, def, warnings);
  // initWithDef sizes the pool from this value after a cast to size_t, where a negative count
  // would turn into an enormous one.
  if (def.maxParticles < 0 || def.maxParticles > kMaxParticlesLimit) {
    int clamped = std::clamp(def.maxParticles, 0, kMaxParticlesLimit);
    warnings.add("maxParticles is " + std::to_string(def.maxParticles) + "; clamped to " +
                 std::to_string(clamped));
    def.maxParticles = clamped;
  }
  // An enum class can hold a value outside its names when it was made by a cast, so a definition
  // built in code is checked as well.
  if (def.mode != EmitterMode::Gravity && def.mode != EmitterMode::Radial) {
    warnings.add("emitterType is not 0 (gravity) or 1 (radial); using gravity");
    def.mode = EmitterMode::Gravity;
  }
  if (def.positionType != ParticlePositionType::Free &&
      def.positionType != ParticlePositionType::Relative &&
      def.positionType != ParticlePositionType::Grouped) {
    warnings.add("positionType is not 0, 1 or 2; using free");
    def.positionType = ParticlePositionType::Free;
  }
  if (def.blend != BlendMode::Alpha && def.blend != BlendMode::Additive) def.blend = BlendMode::Alpha;
}

// Reads the number of a key, or says in a warning why it could not.
bool readKeyNumber(const pugi::xml_node& value, const char* key, double& out, Warnings& warnings) {
  // The output is written only on success, so callers must look at the result before using the
  // number. The three failures return false after adding a warning.
  switch (readNumber(value, out)) {
    case NumberResult::Ok:
      return true;
    case NumberResult::WrongType:
      warnings.add(std::string(key) + " wants a number, found " + describeElement(value) + "; ignored");
      return false;
    case NumberResult::NotANumber:
      warnings.add(std::string(key) + " is not a number (" + quote(value.child_value()) + "); ignored");
      return false;
    case NumberResult::NotFinite:
      warnings.add(std::string(key) + " is not a finite number (" + quote(value.child_value()) + "); ignored");
      return false;
  }
  return false;
}

// ── 3. parseEmitterDef ───────────────────────────────────────────────────────

// Applies the value of one known key; a value it cannot use leaves the field alone.
void applyKey(const KeySpec& spec, const pugi::xml_node& value, EmitterDef& def, int& blendSource,
              int& blendDestination, Warnings& warnings) {
  double number = 0.0;
  switch (spec.kind) {
    case KeyKind::Texture: {
      if (std::string_view(value.name()) != "string") {
        warnings.add("textureFileName wants a <string>, found " + describeElement(value) + "; ignored");
        return;
      }
      std::string_view name = trim(value.child_value());
      // The cast lets bytes from 0x80 up through, so UTF-8 names work; with a signed char they
      // would be negative and fail the comparison.
      bool printable = std::all_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
      });
      // An empty name passes this test and empties textureName, which later leads to the
      // placeholder picture.
      if (name.size() > kMaxTextureNameBytes || !printable) {
        warnings.add("textureFileName " + quote(name) + " is not a usable file name; ignored");
        return;
      }
      def.textureName = std::string(name);
      return;
    }
    case KeyKind::MaxParticles:
      if (!readKeyNumber(value, spec.name, number, warnings)) return;
      // Tested while still a double, since converting a number beyond the range of int is
      // undefined. 1e12 is clamped to the limit here and does not reach the cast below.
      if (number < 0 || number > kMaxParticlesLimit) {
        int clamped = number < 0 ? 0 : kMaxParticlesLimit;
        warnings.add("maxParticles is " + formatNumber(number) + "; clamped to " + std::to_string(clamped));
        def.maxParticles = clamped;
        return;
      }
      def.maxParticles = static_cast<int>(number);  // a fractional count rounds down
      return;
    case KeyKind::EmitterType:
      if (!readKeyNumber(value, spec.name, number, warnings)) return;
      if (number == 0 || number == 1) {
        def.mode = number == 0 ? EmitterMode::Gravity : EmitterMode::Radial;
      } else {
        warnings.add("emitterType " + formatNumber(number) + " is not 0 (gravity) or 1 (radial); ignored");
      }
      return;
    case KeyKind::PositionType:
      if (!readKeyNumber(value, spec.name, number, warnings)) return;
      // Compared before the cast, so 1.5 is ignored rather than cut down to 1.
      if (number == 0 || number == 1 || number == 2) {
        def.positionType = static_cast<ParticlePositionType>(static_cast<int>(number));
      } else {
        warnings.add("positionType " + formatNumber(number) + " is not 0, 1 or 2; ignored");
      }
      return;
    case KeyKind::BlendSource:
    case KeyKind::BlendDestination:
      if (!readKeyNumber(value, spec.name, number, warnings)) return;
      // Only whole numbers from 0 to 65535 go on, which makes the cast to int exact. Whether the
      // factor is a supported one is decided later by blendFromFactors.
      if (number < 0 || number > 0xFFFF || number != std::floor(number)) {
        warnings.add(std::string(spec.name) + " " + formatNumber(number) + " is not a blend factor; ignored");
        return;
      }
      (spec.kind == KeyKind::BlendSource ? blendSource : blendDestination) = static_cast<int>(number);
      return;
    case KeyKind::Number:
    case KeyKind::Duration:
    case KeyKind::SameAsStart:
    case KeyKind::Rate:
      // Range checks come afterwards, in sanitize(), for files and code alike.
      if (readKeyNumber(value, spec.name, number, warnings)) {
        // A float ends near 3.4e38 and converting a larger double is undefined, so such a value is
        // dropped. A smaller excess is stored and clamped later: a speed of 1e20 ends as
        // kMaxDistance.
        if (std::fabs(number) > 3.0e38) {
          warnings.add(std::string(spec.name) + " " + formatNumber(number) + " is out of range; ignored");
          return;
        }
        *spec.field(def) = static_cast<float>(number);
      }
      return;
  }
}

// Only the destination factor decides; the source appears just in the warning. 770/1 and 1/1 give
// Additive, 1/771 gives Alpha, and 770/0 gives Alpha with a warning.
BlendMode blendFromFactors(int source, int destination, Warnings& warnings) {
  if (destination == kGlOne) return BlendMode::Additive;  // SRC_ALPHA/ONE or ONE/ONE: glow
  if (destination == kGlOneMinusSrcAlpha) return BlendMode::Alpha;
  warnings.add("blend factors " + std::to_string(source) + "/" + std::to_string(destination) +
               " are not supported; using alpha blending (" + std::to_string(kGlSrcAlpha) + "/" +
               std::to_string(kGlOneMinusSrcAlpha) + ")");
  return BlendMode::Alpha;
}

}  // namespace

float effectiveEmissionRate(const EmitterDef& def) {
  // Zero is a real rate and means no emission; only a negative one falls through to the derived
  // rate.
  if (def.emissionRate >= 0.0f) return std::min(def.emissionRate, kMaxRate);
  // Prevents a division by zero, and written this way it also catches a NaN lifespan.
  if (!(def.particleLifespan > 0.0f) || def.maxParticles <= 0) return 0.0f;
  // 100 particles living 2 s give 50 a second, about as many as die once the pool has filled.
  return std::min(static_cast<float>(def.maxParticles) / def.particleLifespan, kMaxRate);
}

// `out` supplies the starting values as well as receiving the result, so keys absent from the text
// keep what the caller had there. On failure it stays unchanged and `error` holds a phrase such as
// "is not valid XML", to be put after the file's name. Warnings are appended to the caller's list
// and only on success.
bool parseEmitterDef(const std::string& xml, EmitterDef& out, std::string& error,
                     std::vector<std::string>* warningsOut) {
  if (xml.size() > kMaxDescriptionBytes) {
    error = "is " + std::to_string(xml.size()) + " bytes, too large for a particle description";
    return false;
  }
  pugi::xml_document doc;
  // No entity expansion beyond the predefined ones: pugixml never reads DTDs.
  pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default);
  if (!parsed) {
    error = std::string("is not valid XML (") + parsed.description() + " at byte " +
            std::to_string(parsed.offset) + ")";
    return false;
  }
  pugi::xml_node root = doc.document_element();
  pugi::xml_node dict;
  if (std::string_view(root.name()) == "plist") {
    // Takes the first child that is an element, passing over text and other nodes that are not
    // elements.
    dict = root.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
  } else {
    dict = root;  // a bare <dict> is accepted too
  }
  if (!dict || std::string_view(dict.name()) != "dict") {
    error = "has no <plist><dict> at the top";
    return false;
  }

  // Work is done on a copy, which keeps `out` untouched if the text turns out to hold no known
  // key.
  EmitterDef def = out;
  std::vector<std::string> collected;
  bool seen[kKeyCount] = {};
  size_t known = 0;
  // Stand in for a factor that is not given: a file with only a source of 1 is judged as 1/771 and
  // blends with alpha.
  int blendSource = kGlSrcAlpha, blendDestination = kGlOneMinusSrcAlpha;
  bool blendGiven = false;
  {
    // The block around this object ends before `collected` is handed on, so that its destructor
    // can still add the "and N more" line.
    Warnings warnings(&collected);
    pugi::xml_node node = dict.first_child();
    auto nextElement = [](pugi::xml_node n) {
      while (n && n.type() != pugi::node_element) n = n.next_sibling();
      return n;
    };
    for (node = nextElement(node); node; node = nextElement(node.next_sibling())) {
      // A plist dictionary is a flat run of key and value elements. A value met where a key is due
      // is skipped alone, so the pairs after it are still read.
      if (std::string_view(node.name()) != "key") {
        warnings.add("a " + describeElement(node) + " without a <key> before it; ignored");
        continue;
      }
      std::string_view keyName = trim(node.child_value());
      pugi::xml_node value = nextElement(node.next_sibling());
      // The following key is left for the next turn: in a "angle" key followed directly by a
      // "speed" key and its number, only "angle" is reported and "speed" is still read.
      if (!value || std::string_view(value.name()) == "key") {
        warnings.add("key " + quote(keyName) + " has no value; ignored");
        continue;
      }
      // Done before the lookup, so the value of an unknown key is skipped too and not reported as
      // one without a key.
      node = value;  // the loop moves on past the value
      const KeySpec* spec = findKey(std::string(keyName).c_str());
      if (!spec) continue;  // keys of other tools and editors' extras
      size_t index = static_cast<size_t>(spec - kKeys);
      if (seen[index]) warnings.add(std::string(spec->name) + " appears more than once; the last one counts");
      // Counts distinct keys, whether or not their values are usable. A text whose one known key
      // has a bad value therefore still succeeds, with that field unchanged.
      if (!seen[index]) ++known;
      seen[index] = true;
      if (spec->kind == KeyKind::BlendSource || spec->kind == KeyKind::BlendDestination) blendGiven = true;
      applyKey(*spec, value, def, blendSource, blendDestination, warnings);
    }
    if (known == 0) {
      error = "has no particle settings (none of the keys a particle description has)";
      return false;
    }
    // Waits for the end of the loop because the two factors are separate keys and may come in
    // either order. With neither given, the blend mode from `out` stays.
    if (blendGiven) def.blend = blendFromFactors(blendSource, blendDestination, warnings);
    if (!seen[static_cast<size_t>(findKey("textureFileName") - kKeys)] || def.textureName.empty())
      warnings.add("no textureFileName; particles show the placeholder picture");
    // Runs after the last key so that each field is clamped once, with its final value.
    sanitize(def, warnings);
  }
  out = std::move(def);
  if (warningsOut)
    for (std::string& w : collected) warningsOut->push_back(std::move(w));
  return true;
}

// ── 4. Creation ──────────────────────────────────────────────────────────────

namespace {

// Reads a description found through the search path. False with `problem` set.
bool readDescription(const std::string& name, std::string& text, std::string& path, std::string& problem) {
  FileUtils& files = FileUtils::getInstance();
  path = files.fullPathForFilename(name);
  if (path.empty()) {
    problem = "is missing";
    return false;
  }
  std::error_code ec;
  // Asking for the size first avoids reading a huge file. If the size cannot be had, the limit
  // passed to readFile still holds.
  auto bytes = std::filesystem::file_size(path, ec);
  if (!ec && bytes > kMaxDescriptionBytes) {
    problem = "is " + std::to_string(bytes) + " bytes, too large for a particle description";
    return false;
  }
  if (!files.readFile(path, text, kMaxDescriptionBytes)) {
    problem = "cannot be read (" + files.getLastError() + ")";
    return false;
  }
  return true;
}

}  // namespace

// Does not return null: on failure the problem is logged and the caller gets an emitter with no
// pool, no texture and no emission, which can be added to the scene like any other.
ParticleSystem* ParticleSystem::create(const std::string& plistName) {
  auto* system = new ParticleSystem();
  system->autorelease();
  std::string text, path, problem;
  EmitterDef def;
  std::vector<std::string> warnings;
  // The parser runs only if the file could be read, and whichever step fails has filled in
  // `problem`.
  if (!readDescription(plistName, text, path, problem) || !parseEmitterDef(text, def, problem, &warnings)) {
    log("ParticleSystem: %s %s; the emitter stays empty", plistName.c_str(), problem.c_str());
    EmitterDef empty;
    empty.maxParticles = 0;
    system->initWithDef(empty, plistName, false);
    return system;
  }
  for (const std::string& warning : warnings)
    log("ParticleSystem: %s: %s", plistName.c_str(), warning.c_str());
  // Particle tools name the texture relative to the description's folder.
  // A texture next to the description wins; otherwise the name goes through the
  // search path as it is.
  size_t slash = plistName.rfind('/');
  // For "fx/star.plist" naming "dot.png", the test looks for dot.png in the folder where the plist
  // was found; if it is there, the name becomes "fx/dot.png". The folder is taken from plistName
  // rather than the full path, so the name stays relative to the search path.
  if (!def.textureName.empty() && slash != std::string::npos &&
      FileUtils::isFileExist(path.substr(0, path.rfind('/') + 1) + def.textureName))
    def.textureName = plistName.substr(0, slash + 1) + def.textureName;
  system->initWithDef(def, plistName, true);
  return system;
}

ParticleSystem* ParticleSystem::createWithDef(const EmitterDef& def, const std::string& name) {
  auto* system = new ParticleSystem();
  system->autorelease();
  // The corrections go into a copy; the caller's definition is not altered.
  EmitterDef checked = def;
  std::vector<std::string> problems;
  {
    Warnings warnings(&problems);
    sanitize(checked, warnings);
  }
  for (const std::string& problem : problems)
    log("ParticleSystem: %s: %s", name.empty() ? "definition" : name.c_str(), problem.c_str());
  system->initWithDef(checked, name, true);
  return system;
}

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

// Members are set before the calls, since resetSystem and loadTexture read def_, name_ and valid_.
// The count must already be in range, which both create functions see to.
void ParticleSystem::initWithDef(const EmitterDef& def, const std::string& name, bool valid) {
  def_ = def;
  name_ = name;
  valid_ = valid;
  rate_ = effectiveEmissionRate(def_);
  // The source position moves the node itself, so particles start around (0, 0) in the emitter's
  // own space. A later setPosition replaces it.
  setPosition(def_.sourcePosition);
  // The pool and the draw buffers are sized once; nothing grows while particles fly.
  size_t capacity = static_cast<size_t>(def_.maxParticles);
  particles_.assign(capacity, Particle{});
  vertices_.assign(capacity * 4, SDL_Vertex{});
  indices_.resize(capacity * 6);
  for (size_t i = 0; i < capacity; ++i) {
    const int base = static_cast<int>(i * 4);
    // Two triangles sharing a diagonal: the second quad, base 4, gets 4, 5, 6 and 4, 6, 7. The
    // pattern does not depend on the particles, so it is filled once and draw only rewrites
    // vertices.
    const int quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    std::copy(quad, quad + 6, indices_.begin() + static_cast<std::ptrdiff_t>(i * 6));
  }
  resetSystem();
  loadTexture();
}

void ParticleSystem::loadTexture() {
  if (textureLoaded_ || !valid_ || def_.maxParticles == 0) return;
  // Textures live on the renderer; before it exists (logic tests) try again at draw time.
  if (!Renderer::current()) return;
  if (def_.textureName.empty())
    texture_ = Texture::createPlaceholder(name_.empty() ? "particle" : name_);
  else
    texture_ = TextureCache::getInstance().addImage(def_.textureName);
  // Set even if no texture came back, so a missing picture is not looked up again at each draw;
  // draw then simply returns.
  textureLoaded_ = true;
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  // A node taken out without clean-up keeps its timer, and entering again must not ask for a
  // second one. After a clean-up the timer is gone and is made anew here.
  if (!isScheduled("particles")) schedule([this](float dt) { update(dt); }, 0.0f, "particles");
}

// ── 5. Simulation ────────────────────────────────────────────────────────────

float ParticleSystem::random11() {
  // Our own mapping of the 32-bit stream (std::uniform_real_distribution differs
  // between standard libraries): 24 bits → [-1, 1].
  return static_cast<float>(rng_() >> 8) * (2.0f / 16777215.0f) - 1.0f;
}

// Ends emission only: particles already born live on in update, and an emitter set to remove
// itself leaves once the last has died.
void ParticleSystem::stopSystem() {
  active_ = false;
  emitCounter_ = 0.0;
}

// Starts over with an empty pool. Old particles are not wiped, just left beyond count_, and
// reseeding makes the random stream repeat from its start. An invalid or empty emitter stays
// inactive.
void ParticleSystem::resetSystem() {
  count_ = 0;
  elapsed_ = 0.0;
  emitCounter_ = 0.0;
  rng_.seed(def_.seed);
  active_ = valid_ && def_.maxParticles > 0;
}

// Writes into the first free slot, so the caller must have checked that count_ is below the pool's
// size. Each random11 call advances one shared stream; adding, dropping or moving a call changes
// the picture a given seed makes.
void ParticleSystem::emitParticle(const AffineTransform& birth) {
  Particle& p = particles_[count_];
  float life = def_.particleLifespan + def_.particleLifespanVariance * random11();
  // The divisions by life below depend on this. With a lifespan of 1 and a variance of 2, life can
  // fall to -1; such a particle takes no slot, but update still charges its interval.
  if (!(life > 0.0f)) return;  // born dead: never shown
  ++count_;
  p.timeToLive = life;
  p.birth = birth;
  Vec2 offset(def_.sourcePositionVariance.x * random11(), def_.sourcePositionVariance.y * random11());

  auto channel = [this](float value, float variance) {
    // Clamped because the variance can leave the range: 0.9 with a variance of 0.3 can reach 1.2.
    // As both ends are in range, the fade between them is too, apart from rounding.
    return std::clamp(value + variance * random11(), 0.0f, 1.0f);
  };
  Color4F start{channel(def_.startColor.r, def_.startColorVariance.r),
                channel(def_.startColor.g, def_.startColorVariance.g),
                channel(def_.startColor.b, def_.startColorVariance.b),
                channel(def_.startColor.a, def_.startColorVariance.a)};
  Color4F end{channel(def_.finishColor.r, def_.finishColorVariance.r),
              channel(def_.finishColor.g, def_.finishColorVariance.g),
              channel(def_.finishColor.b, def_.finishColorVariance.b),
              channel(def_.finishColor.a, def_.finishColorVariance.a)};
  p.color = start;
  // Rates are per second of this particle's own life: red going from 1 to 0 over 2 s gets -0.5.
  p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                  (end.a - start.a) / life};

  float startSize = std::max(0.0f, def_.startSize + def_.startSizeVariance * random11());
  // A negative finish size keeps the particle at its start size, with a deltaSize of 0. The finish
  // variance is then ignored and no random number is drawn for it.
  float endSize = def_.finishSize < 0.0f
                      ? startSize
                      : std::max(0.0f, def_.finishSize + def_.finishSizeVariance * random11());
  p.size = startSize;
  p.deltaSize = (endSize - startSize) / life;

  float startRotation = def_.rotationStart + def_.rotationStartVariance * random11();
  float endRotation = def_.rotationEnd + def_.rotationEndVariance * random11();
  p.rotation = startRotation;
  p.deltaRotation = (endRotation - startRotation) / life;

  float angle = (def_.angle + def_.angleVariance * random11()) * kDegreesToRadians;
  // Each mode fills only its own fields, and since slots are reused the others may hold leftovers.
  // update branches on the same mode and does not read those.
  if (def_.mode == EmitterMode::Gravity) {
    float speed = def_.speed + def_.speedVariance * random11();
    p.pos = offset;
    p.velocity = Vec2(std::cos(angle), std::sin(angle)) * speed;
    p.radialAccel = def_.radialAcceleration + def_.radialAccelerationVariance * random11();
    p.tangentialAccel = def_.tangentialAcceleration + def_.tangentialAccelerationVariance * random11();
  } else {
    // The radius runs from maxRadius at birth to minRadius at death: 100 to 0 over 2 s is -50
    // points a second.
    float startRadius = std::max(0.0f, def_.maxRadius + def_.maxRadiusVariance * random11());
    float endRadius = std::max(0.0f, def_.minRadius + def_.minRadiusVariance * random11());
    p.centre = offset;
    p.angle = angle;
    p.radius = startRadius;
    p.deltaRadius = (endRadius - startRadius) / life;
    p.degreesPerSecond = def_.rotatePerSecond + def_.rotatePerSecondVariance * random11();
    // Set here too because a new particle is drawn before its first update, at its place of birth.
    p.pos = offset + Vec2(std::cos(angle), std::sin(angle)) * startRadius;
  }
}

void ParticleSystem::update(float dt) {
  if (!(dt > 0.0f)) return;  // zero, negative and NaN steps change nothing
  // Keeps an infinite step from turning positions and the emission counter infinite or NaN.
  dt = std::min(dt, kMaxSeconds);

  // Age and move the living particles; the dead drop out, the rest keep birth order
  // (oldest drawn first, so new particles stay on top without flicker).
  size_t alive = 0;
  for (size_t i = 0; i < count_; ++i) {
    Particle& p = particles_[i];
    // Aged before it is moved, so a particle whose time runs out in this step is dropped without
    // another position.
    p.timeToLive -= dt;
    if (p.timeToLive <= 0.0f) continue;
    if (def_.mode == EmitterMode::Gravity) {
      float length = p.pos.length();
      // Exactly at the centre there is no outward direction, and dividing by the length would give
      // NaN; only gravity acts then. At (3, 4) the length is 5, radial is (0.6, 0.8) and
      // tangential is that turned a quarter left, (-0.8, 0.6).
      Vec2 radial = length > 0.0f ? p.pos * (1.0f / length) : Vec2();
      Vec2 tangential(-radial.y, radial.x);
      Vec2 acceleration = radial * p.radialAccel + tangential * p.tangentialAccel + def_.gravity;
      // Velocity first, then position with the new velocity: from rest, a pull of -100 over 0.1 s
      // gives -10 and moves the particle by -1 in the same step. Swapping the two lines changes
      // the paths.
      p.velocity = p.velocity + acceleration * dt;
      p.pos = p.pos + p.velocity * dt;
    } else {
      p.angle += p.degreesPerSecond * kDegreesToRadians * dt;
      // Stops at the centre; a negative radius would put the particle on the opposite side.
      p.radius = std::max(0.0f, p.radius + p.deltaRadius * dt);
      p.pos = p.centre + Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
    // Closes the gaps left by the dead. If the second of four dies, the third moves to slot 1 and
    // the fourth to slot 2. alive does not pass i, so only slots already dealt with are
    // overwritten.
    if (alive != i) particles_[alive] = p;
    ++alive;
  }
  count_ = alive;

  // Emit: only the part of this step that lies inside the duration counts.
  if (active_) {
    double budget = dt;
    // With a duration of 1 s, 0.95 s elapsed and a step of 0.1 s, only 0.05 s may emit. A negative
    // duration leaves the whole step.
    if (def_.duration >= 0.0f) budget = std::clamp(static_cast<double>(def_.duration) - elapsed_, 0.0, budget);
    elapsed_ += dt;
    if (rate_ > 0.0f && count_ < particles_.size()) {
      const double interval = 1.0 / rate_;
      emitCounter_ += budget;
      // One transform serves all particles born in this step. Free particles keep it, so they stay
      // where they were born while the emitter moves on.
      const AffineTransform birth = getNodeToParentTransform();
      // The tolerance keeps 60 particles a second at 1/60 s frames from losing one.
      while (count_ < particles_.size() && emitCounter_ + 1e-7 >= interval) {
        emitParticle(birth);
        emitCounter_ -= interval;
      }
      // A full pool builds no backlog to burst out later.
      emitCounter_ = std::min(emitCounter_, interval);
    }
    // Checked after emitting, so the last partial step still produces its particles.
    if (def_.duration >= 0.0f && elapsed_ >= def_.duration) active_ = false;
  }

  // Finished: leave the parent now that nothing here is being iterated. The pool
  // keeps this node alive to the end of the frame, so whoever called us (the
  // scheduler, a test) may still touch it.
  if (autoRemove_ && !active_ && count_ == 0 && getParent()) {
    // The parent's reference may be the last one. This extra one carries the node through the
    // removal and autorelease gives it back later. The clean-up also ends the "particles" timer.
    retain();
    removeFromParentAndCleanup(true);
    autorelease();
  }
}

ParticleSystem::ParticleState ParticleSystem::getParticle(size_t index) const {
  // Slots from count_ on hold dead or unused particles, so asking for one gives a default state
  // instead.
  if (index >= count_) return {};
  const Particle& p = particles_[index];
  // Free particles are reported in the parent's space, the others in the emitter's own, so the two
  // kinds of position cannot be compared directly.
  Vec2 position = def_.positionType == ParticlePositionType::Free ? p.birth.apply(p.pos) : p.pos;
  return {position, p.size, p.rotation, p.color, p.timeToLive};
}

// ── 6. Drawing ───────────────────────────────────────────────────────────────

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& transform) {
  if (count_ == 0) return;
  loadTexture();
  if (!texture_) return;

  // `transform` maps the emitter's space to the target; free particles need the
  // parent's space → target, which is `transform` without our own part.
  const bool free = def_.positionType == ParticlePositionType::Free;
  AffineTransform parentToTarget;
  if (free) {
    AffineTransform own = getNodeToParentTransform();
    if (own.a * own.d - own.b * own.c == 0.0f) return;  // scaled to nothing
    parentToTarget = transform * own.inverse();
  }
  const float opacity = static_cast<float>(getOpacity()) / 255.0f;
  auto byte = [](float value) { return static_cast<Uint8>(std::floor(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f)); };
  auto usable = [](Vec2 v) {
    return std::fabs(v.x) <= kMaxVertexCoordinate && std::fabs(v.y) <= kMaxVertexCoordinate;
  };
  // Corners in the order of the index pattern: top-left, top-right, bottom-right,
  // bottom-left (y up), with the texture's top row at v = 0.
  static constexpr float kCornerX[4] = {-1, 1, 1, -1};
  static constexpr float kCornerY[4] = {1, 1, -1, -1};
  static constexpr float kU[4] = {0, 1, 1, 0};
  static constexpr float kV[4] = {0, 0, 1, 1};

  size_t quads = 0;
  for (size_t i = 0; i < count_; ++i) {
    const Particle& p = particles_[i];
    float half = p.size * 0.5f;
    if (!(half > 0.0f)) continue;
    SDL_Color colour{byte(p.color.r), byte(p.color.g), byte(p.color.b), byte(p.color.a * opacity)};
    if (colour.a == 0) continue;
    const AffineTransform m = free ? parentToTarget * p.birth : transform;
    // Clockwise on screen with y up.
    float cs = 1.0f, sn = 0.0f;
    if (p.rotation != 0.0f) {
      float radians = -p.rotation * kDegreesToRadians;
      cs = std::cos(radians);
      sn = std::sin(radians);
    }
    SDL_Vertex* quad = &vertices_[quads * 4];
    bool ok = true;
    for (int k = 0; k < 4; ++k) {
      float x = kCornerX[k] * half, y = kCornerY[k] * half;
      Vec2 target = m.apply({p.pos.x + x * cs - y * sn, p.pos.y + x * sn + y * cs});
      ok = ok && usable(target);  // also false for NaN
      quad[k] = SDL_Vertex{{target.x, target.y}, colour, {kU[k], kV[k]}};
    }
    if (ok) ++quads;
  }
  if (quads == 0) return;
  renderer.drawTriangles(texture_.get(), vertices_.data(), static_cast<int>(quads * 4), indices_.data(),
                         static_cast<int>(quads * 6), def_.blend);
}

}  // namespace engine
