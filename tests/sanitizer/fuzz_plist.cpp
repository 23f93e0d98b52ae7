// libFuzzer target: the particle-description parser (engine::parseEmitterDef). Any
// input gives a definition (with warnings for what was corrected) or a one-sentence
// error, in bounded time and memory; never a crash or sanitizer report.
// Built with -DTWINDAY_FUZZERS=ON under clang; see docs/reliability.md.
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/ParticleSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::setLogToStderr(false), true);
  (void)quiet;
  engine::EmitterDef def;
  std::string error;
  std::vector<std::string> warnings;
  if (!engine::parseEmitterDef(std::string(reinterpret_cast<const char*>(data), size), def, error, &warnings)) {
    if (error.empty()) std::abort();  // a refusal always says why
  } else {
    // What the parser accepted is what the emitter will simulate: a pool within its
    // limit and numbers the simulation can use.
    if (def.maxParticles < 0 || def.maxParticles > engine::kMaxParticlesLimit) std::abort();
    for (float value : {def.duration, def.emissionRate, def.particleLifespan, def.particleLifespanVariance,
                        def.startSize, def.finishSize, def.speed, def.angle, def.maxRadius, def.rotatePerSecond,
                        def.gravity.x, def.gravity.y, engine::effectiveEmissionRate(def)})
      if (!std::isfinite(value)) std::abort();
  }
  return 0;
}
