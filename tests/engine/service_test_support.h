// Helpers shared by the tests of the engine's services (files, settings, audio,
// message box): a temporary folder that cleans up after itself, a recorder of trace
// events (log lines included), and a generator of small WAV files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Trace.h"

namespace twinday_test {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it.
class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/twinday-test-XXXXXX";
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed for " << pattern;
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder without a trailing slash, or a path inside it.
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Names directly inside `sub` (the folder itself by default), sorted.
  std::vector<std::string> list(const std::string& sub = {}) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(sub.empty() ? path_ : *this / sub, ec))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write test file " << path;
}

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Records every trace event while alive (the engine's log lines arrive as `log`).
class TraceRecorder {
 public:
  TraceRecorder() { engine::trace::setSink(&TraceRecorder::record, this); }
  ~TraceRecorder() { engine::trace::setSink(nullptr, nullptr); }
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;

  void clear() { events_.clear(); }
  const std::vector<nlohmann::json>& events() const { return events_; }

  // Events of one kind with the clock fields removed, so runs can be compared.
  std::vector<nlohmann::json> ofKind(const std::string& kind) const {
    std::vector<nlohmann::json> out;
    for (const auto& e : events_)
      if (e["kind"] == kind) out.push_back(withoutClock(e));
    return out;
  }
  // Every event but log lines, clock fields removed.
  std::vector<nlohmann::json> withoutLogs() const {
    std::vector<nlohmann::json> out;
    for (const auto& e : events_)
      if (e["kind"] != "log") out.push_back(withoutClock(e));
    return out;
  }
  std::vector<std::string> logs() const {
    std::vector<std::string> out;
    for (const auto& e : events_)
      if (e["kind"] == "log") out.push_back(e["text"].get<std::string>());
    return out;
  }
  std::string logsText() const {
    std::string text;
    for (const auto& line : logs()) text += "  " + line + "\n";
    return text;
  }

 private:
  static nlohmann::json withoutClock(nlohmann::json e) {
    e.erase("t");
    e.erase("frame");
    return e;
  }
  static void record(const nlohmann::json& line, void* user) {
    static_cast<TraceRecorder*>(user)->events_.push_back(line);
  }
  std::vector<nlohmann::json> events_;
};

// A mono 16-bit PCM WAV of a sine tone.
inline std::string makeWav(int frames, int rate = 22050, double hz = 440.0) {
  std::string out;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff); };
  auto u16 = [&](uint16_t v) { out += char(v & 0xff); out += char(v >> 8); };
  const uint32_t dataBytes = static_cast<uint32_t>(frames) * 2;
  out += "RIFF"; u32(36 + dataBytes); out += "WAVE";
  out += "fmt "; u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
  out += "data"; u32(dataBytes);
  for (int i = 0; i < frames; ++i)
    u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * i / rate))));
  return out;
}

}  // namespace twinday_test
