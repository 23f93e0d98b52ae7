// Mutator — a seeded byte-level mutator for fuzzing the parsers that read files.
//
// Same seed, same sequence of inputs, so a failing case replays exactly: the tests
// print the seed and the iteration of any failure. Mutations: flip a byte, insert or
// delete a run, duplicate a chunk, splice in a token that parsers care about, truncate.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

class Mutator {
 public:
  Mutator(uint32_t seed, std::vector<std::string> tokens) : random_(seed), tokens_(std::move(tokens)) {}

  std::string mutate(std::string input) {
    int rounds = 1 + pick(4);
    for (int i = 0; i < rounds; ++i) {
      size_t at = input.empty() ? 0 : pick(input.size());
      switch (pick(6)) {
        case 0:
          if (!input.empty()) input[at] = static_cast<char>(pick(256));
          break;
        case 1:
          input.insert(at, std::string(1 + pick(8), static_cast<char>(pick(256))));
          break;
        case 2:
          input.erase(at, 1 + pick(16));
          break;
        case 3: {
          size_t length = pick(64);
          input.insert(at, input.substr(pick(input.size() + 1), length));
          break;
        }
        case 4:
          if (!tokens_.empty()) input.insert(at, tokens_[pick(tokens_.size())]);
          break;
        default:
          input.resize(at);
          break;
      }
      if (input.size() > (1u << 16)) input.resize(1u << 16);
    }
    return input;
  }

 private:
  size_t pick(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
  std::mt19937 random_;
  std::vector<std::string> tokens_;
};

// Iterations per parser: a short run by default, more with TWINDAY_FUZZ_ITERATIONS.
inline int fuzzIterations() {
  const char* env = std::getenv("TWINDAY_FUZZ_ITERATIONS");
  int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : 1500;
}
