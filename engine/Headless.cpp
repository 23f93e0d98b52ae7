/*
 * Holds the flag in a plain bool, with no locking.
 */
#include "engine/Headless.h"

namespace engine {
namespace {
bool headlessMode = false;
}

void setHeadless(bool headless) { headlessMode = headless; }
bool isHeadless() { return headlessMode; }

}  // namespace engine
