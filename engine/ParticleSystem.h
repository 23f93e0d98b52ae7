// ParticleSystem — a particle emitter node described by a `.plist` file.
//
// For: sprays, bursts and sparkles made of many small textured squares, described by
// a particle-designer style property list (an XML plist dictionary) or built from an
// EmitterDef in code. Not for: physics, collisions, or particles that must be
// hit-tested — particles are a picture only.
//
// Simulation runs on the CPU, once per frame, from the emitter's own every-frame
// timer (so it only advances while the node is in the running scene). Every emitter
// draws its particles in one batch of triangles with its blend mode. The random
// stream is std::mt19937 seeded with EmitterDef::seed (default kDefaultParticleSeed);
// the same definition and the same steps give the same particles on every run.
//
// Where particles live:
//   Free (default)     each particle keeps the emitter's transform (position,
//                      rotation, scale) of the moment it was born, so a moving
//                      emitter leaves a trail behind it.
//   Relative, Grouped  particles live in the emitter's own space and move, turn and
//                      scale with it (both behave the same here).
//
// Bad input never fails creation: a missing or malformed description gives an empty
// emitter (isValid() false, draws nothing) and one log line naming the file and the
// problem; a bad value for one key is logged, and the key keeps its default or is
// clamped into range.
//
// Units: points of the emitter's space, seconds, degrees. Emission angles count
// counter-clockwise from +x (90 = straight up, as particle tools draw them); particle
// rotations count clockwise like node rotations. Colours are 0–1. Main thread only.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

namespace engine {

struct Color4F {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;
  constexpr bool operator==(const Color4F&) const = default;
};

enum class EmitterMode { Gravity = 0, Radial = 1 };
enum class ParticlePositionType { Free = 0, Relative = 1, Grouped = 2 };

inline constexpr uint32_t kDefaultParticleSeed = 0x7D1A2026u;
inline constexpr int kMaxParticlesLimit = 10000;

// What an emitter does. "±x" fields are variances: each particle draws a value
// uniformly in [value − x, value + x].
struct EmitterDef {
  int maxParticles = 100;            // pool size, allocated once; 0–kMaxParticlesLimit
  float duration = -1.0f;            // seconds of emission; -1 = forever
  float emissionRate = -1.0f;        // particles per second; -1 = maxParticles / particleLifespan
  EmitterMode mode = EmitterMode::Gravity;
  ParticlePositionType positionType = ParticlePositionType::Free;
  BlendMode blend = BlendMode::Alpha;
  std::string textureName;           // through the texture cache; empty or missing = placeholder

  Vec2 sourcePosition;               // the emitter node's initial position in its parent
  Vec2 sourcePositionVariance;       // birth point = emitter origin ± this (per axis)
  float angle = 90.0f;               // direction of emission, degrees counter-clockwise
  float angleVariance = 0.0f;
  float particleLifespan = 1.0f;     // seconds
  float particleLifespanVariance = 0.0f;

  Color4F startColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color4F startColorVariance{0.0f, 0.0f, 0.0f, 0.0f};
  Color4F finishColor{1.0f, 1.0f, 1.0f, 0.0f};
  Color4F finishColorVariance{0.0f, 0.0f, 0.0f, 0.0f};
  float startSize = 16.0f;           // points, edge of the square
  float startSizeVariance = 0.0f;
  float finishSize = -1.0f;          // -1 = same as the particle's start size
  float finishSizeVariance = 0.0f;
  float rotationStart = 0.0f;        // degrees, clockwise
  float rotationStartVariance = 0.0f;
  float rotationEnd = 0.0f;
  float rotationEndVariance = 0.0f;

  // Gravity mode: particles fly off at `speed` and accelerate.
  Vec2 gravity;                      // points/s²
  float speed = 100.0f;              // points/s
  float speedVariance = 0.0f;
  float radialAcceleration = 0.0f;   // away from the emitter origin, points/s²
  float radialAccelerationVariance = 0.0f;
  float tangentialAcceleration = 0.0f;  // counter-clockwise around the origin, points/s²
  float tangentialAccelerationVariance = 0.0f;

  // Radial mode: particles circle their birth point while the radius goes from
  // maxRadius to minRadius over their life.
  float maxRadius = 100.0f;
  float maxRadiusVariance = 0.0f;
  float minRadius = 0.0f;
  float minRadiusVariance = 0.0f;
  float rotatePerSecond = 0.0f;      // degrees/s, counter-clockwise
  float rotatePerSecondVariance = 0.0f;

  uint32_t seed = kDefaultParticleSeed;
};

// Particles per second the definition emits (resolves emissionRate -1).
float effectiveEmissionRate(const EmitterDef& def);

// Fills `out` (starting from its current values) from the text of a particle plist.
// Returns false with a one-sentence `error` when the text is not a usable particle
// description (not XML, no <plist><dict>, no particle keys); `out` is then untouched.
// On success each key that was ignored or corrected adds one sentence to `warnings`.
// Bounded work and memory for any input; never throws.
bool parseEmitterDef(const std::string& xml, EmitterDef& out, std::string& error,
                     std::vector<std::string>* warnings = nullptr);

class ParticleSystem : public Node {
 public:
  // From a particle description found through FileUtils (its texture is looked for
  // next to it first, then through the search path). Never null: a missing or
  // malformed file gives an empty emitter and one log line; each corrected key
  // logs one line. Auto-released, like every node.
  static ParticleSystem* create(const std::string& plistName);
  // From a definition made in code. Fields out of range are clamped and logged (named
  // by their plist keys); `name` is what getPictureName() and those lines show.
  static ParticleSystem* createWithDef(const EmitterDef& def, const std::string& name = {});
  ~ParticleSystem() override;

  // False for the empty emitter left by a missing or malformed description.
  bool isValid() const { return valid_; }
  const EmitterDef& getDef() const { return def_; }

  // One simulation step: ages and moves the living particles, then emits.
  // Called every frame by the emitter's timer; tests may call it directly.
  void update(float dt);

  // Stops emitting; living particles play out.
  void stopSystem();
  // Drops every particle and starts over exactly as a new emitter would (same seed).
  void resetSystem();
  // Emitting (its duration is not over and it was not stopped).
  bool isActive() const { return active_; }
  size_t getParticleCount() const { return count_; }

  // Once emission has ended and the last particle died, the emitter removes itself
  // from its parent with clean-up. Default false.
  void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
  bool isAutoRemoveOnFinish() const { return autoRemove_; }

  BlendMode getBlendMode() const { return def_.blend; }
  // The texture particles show; null until a renderer exists (it loads on first draw).
  Texture* getTexture() const { return texture_.get(); }

  // A living particle as drawn: position in the space it lives in (the parent's for
  // Free, the emitter's otherwise), edge size, rotation, colour before node opacity.
  struct ParticleState {
    Vec2 position;
    float size;
    float rotation;
    Color4F color;
    float timeToLive;
  };
  ParticleState getParticle(size_t index) const;

  void onEnter() override;
  const char* getTypeName() const override { return "ParticleSystem"; }
  std::string getPictureName() const override { return name_; }

 protected:
  ParticleSystem();  // out of line, as is the destructor: SDL_Vertex is complete only there
  void draw(Renderer& renderer, const AffineTransform& transform) override;

 private:
  struct Particle {
    Vec2 pos;              // emitter space (the emitter as it was at birth, for Free)
    Vec2 velocity;         // gravity mode
    float radialAccel;
    float tangentialAccel;
    Vec2 centre;           // radial mode
    float angle;           // radians
    float degreesPerSecond;
    float radius;
    float deltaRadius;
    Color4F color;
    Color4F deltaColor;
    float size;
    float deltaSize;
    float rotation;
    float deltaRotation;
    float timeToLive;
    AffineTransform birth;  // emitter → parent at birth (Free)
  };

  void initWithDef(const EmitterDef& def, const std::string& name, bool valid);
  void loadTexture();
  void emitParticle(const AffineTransform& birth);
  float random11();  // uniform in [-1, 1]

  EmitterDef def_;
  std::string name_;
  bool valid_ = false;
  bool active_ = false;
  bool autoRemove_ = false;
  bool textureLoaded_ = false;
  float rate_ = 0.0f;
  double elapsed_ = 0.0;
  double emitCounter_ = 0.0;
  size_t count_ = 0;
  std::vector<Particle> particles_;  // pool of maxParticles, allocated once
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  RefPtr<Texture> texture_;
  std::mt19937 rng_;
};

}  // namespace engine
