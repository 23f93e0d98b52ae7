// The desktop host's TakeCamera, called through the bridge: the capture file is copied
// into "<pictures>/Twin Day" under a new timestamped name, never over an earlier photo,
// and every failure is reported back instead of thrown; the game hears "kept" only when
// the copy is stored.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/HostAnswer.h"
#include "app/InterfaceJNI.h"
#include "bridge/BridgeHarness.h"

namespace bridge_test {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every entry of a folder, temp files included, so leftovers are seen.
std::vector<fs::path> entries(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

// A capture of PNG bytes would do no better: the host copies bytes, it does not decode.
const std::string kFirstShot = "\x89PNG first capture";
const std::string kSecondShot = "\x89PNG second capture, a different picture";

class TakeCamera : public testing::Test {
 protected:
  using Lines = std::vector<std::string>;

  void SetUp() override {
    ASSERT_TRUE(ensureJavaHost());
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    root = scratchDir() / "camera" / info->name();
    fs::remove_all(root);
    fs::create_directories(writable());
    fs::create_directories(pictures());
    setJavaProperty("twinday.writableDir", writable().string());
    setJavaProperty("twinday.photosDir", pictures().string());
  }
  void TearDown() override { EXPECT_FALSE(mainEnv()->ExceptionCheck()); }

  fs::path writable() const { return root / "writable"; }
  fs::path pictures() const { return root / "pictures"; }
  fs::path photoFolder() const { return pictures() / "Twin Day"; }
  fs::path capture() const { return writable() / "screeshot.png"; }

  // Calls the bridge's TakeCamera and returns the host's report; `answer` holds what
  // the host answered the game (kept or not), as a caller waiting for it hears it.
  std::string takeCamera() {
    answer.reset();
    app::awaitHostAnswer("TakeCamera", [this](bool done) { answer = done; });
    Lines lines = record(&InterfaceJNI::TakeCamera);
    EXPECT_FALSE(lines.empty());
    if (!lines.empty()) {
      EXPECT_EQ(lines.back(), "Finish");
    }
    if (lastHostDid().size() != 1) {
      ADD_FAILURE() << "expected one report from TakeCamera";
      return {};
    }
    return lastHostDid()[0].value("detail", "");
  }

  fs::path root;
  std::optional<bool> answer;
};

const std::regex kPhotoName(R"(TwinDay_\d{8}_\d{6}(-\d+)?\.png)");

TEST_F(TakeCamera, StoresACopyInTheTwinDayFolder) {
  writeFile(capture(), kFirstShot);
  std::string detail = takeCamera();

  auto stored = entries(photoFolder());
  ASSERT_EQ(stored.size(), 1u) << detail;
  EXPECT_TRUE(std::regex_match(stored[0].filename().string(), kPhotoName)) << stored[0];
  EXPECT_EQ(readFile(stored[0]), kFirstShot);
  EXPECT_EQ(detail, "stored " + stored[0].string());
  EXPECT_EQ(answer, std::optional<bool>(true)) << "the game hears that the copy is kept";
  EXPECT_EQ(readFile(capture()), kFirstShot) << "the capture file stays for the certificate";
}

TEST_F(TakeCamera, TwiceStoresTwoPhotosAndKeepsTheFirst) {
  writeFile(capture(), kFirstShot);
  std::string first = takeCamera();
  writeFile(capture(), kSecondShot);
  std::string second = takeCamera();

  auto stored = entries(photoFolder());
  ASSERT_EQ(stored.size(), 2u) << first << "\n" << second;
  EXPECT_NE(first, second);
  EXPECT_EQ(readFile(fs::path(first.substr(std::string("stored ").size()))), kFirstShot);
  EXPECT_EQ(readFile(fs::path(second.substr(std::string("stored ").size()))), kSecondShot);
}

// Photos already holding this and the next few seconds' names: the new one must get a
// numbered name and leave all of them untouched.
TEST_F(TakeCamera, TakenNameGetsANumberInstead) {
  fs::create_directories(photoFolder());
  std::set<std::string> decoys;
  std::time_t now = std::time(nullptr);
  for (std::time_t t = now - 1; t <= now + 5; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    char name[64];
    std::strftime(name, sizeof name, "TwinDay_%Y%m%d_%H%M%S", &local);
    decoys.insert(name);
    writeFile(photoFolder() / (std::string(name) + ".png"), "an earlier photo");
  }
  writeFile(capture(), kFirstShot);
  std::string detail = takeCamera();

  auto stored = entries(photoFolder());
  ASSERT_EQ(stored.size(), decoys.size() + 1) << detail;
  for (const fs::path& photo : stored) {
    std::string stem = photo.stem().string();
    if (decoys.count(stem)) {
      EXPECT_EQ(readFile(photo), "an earlier photo") << photo;
    } else {
      EXPECT_TRUE(decoys.count(stem.substr(0, stem.size() - 2))) << photo;
      EXPECT_EQ(stem.substr(stem.size() - 2), "-2") << photo;
      EXPECT_EQ(readFile(photo), kFirstShot);
    }
  }
}

// A photo is a new file of the user's: 0666 less the umask, like the game's own files
// (the host used to force 0644 whatever the umask said).
TEST_F(TakeCamera, APhotoGetsThePermissionsTheUmaskGives) {
  const struct {
    mode_t umask;
    fs::perms expected;
  } cases[] = {
      {077, fs::perms::owner_read | fs::perms::owner_write},
      {027, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
      {022, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.umask);
    writeFile(capture(), kFirstShot);
    mode_t saved = umask(c.umask);
    std::string detail = takeCamera();
    umask(saved);
    ASSERT_EQ(detail.rfind("stored ", 0), 0u) << detail;
    fs::path photo = detail.substr(std::string("stored ").size());
    EXPECT_EQ(fs::status(photo).permissions(), c.expected) << photo;
  }
}

// Each failure is reported, leaves no file behind, and the next good call works.
struct Failure {
  const char* name;
  void (*arrange)(const fs::path& writable, const fs::path& pictures);
  const char* reportHas;
};

void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.name; }

class TakeCameraFailure : public TakeCamera, public testing::WithParamInterface<Failure> {};

const Failure kFailures[] = {
    {"NoCaptureFile", [](const fs::path&, const fs::path&) {}, "no capture file at "},
    {"CaptureIsAFolder",
     [](const fs::path& writable, const fs::path&) {
       fs::create_directories(writable / "screeshot.png");
     },
     "no capture file at "},
    {"WritableDirUnknown",
     [](const fs::path& writable, const fs::path&) {
       writeFile(writable / "screeshot.png", kFirstShot);
       clearJavaProperty("twinday.writableDir");
     },
     "writable directory is not known"},
    {"PicturesFolderIsAFile",
     [](const fs::path& writable, const fs::path& pictures) {
       writeFile(writable / "screeshot.png", kFirstShot);
       fs::remove_all(pictures);
       writeFile(pictures, "not a folder");
     },
     "Not a directory"},
    // The game always says where; the host has no rule of its own to disagree with.
    {"PicturesFolderNotGiven",
     [](const fs::path& writable, const fs::path&) {
       writeFile(writable / "screeshot.png", kFirstShot);
       clearJavaProperty("twinday.photosDir");
     },
     "the pictures folder is not known"},
    {"TwinDayFolderIsAFile",
     [](const fs::path& writable, const fs::path& pictures) {
       writeFile(writable / "screeshot.png", kFirstShot);
       writeFile(pictures / "Twin Day", "not a folder");
     },
     "FileAlreadyExistsException"},
};

TEST_P(TakeCameraFailure, IsReportedAndTheNextCallWorks) {
  GetParam().arrange(writable(), pictures());
  std::string detail = takeCamera();
  EXPECT_EQ(detail.rfind("failed: ", 0), 0u) << detail;
  EXPECT_NE(detail.find(GetParam().reportHas), std::string::npos) << detail;
  EXPECT_EQ(answer, std::optional<bool>(false)) << "the game hears that nothing was kept";
  if (fs::is_directory(photoFolder())) {
    EXPECT_EQ(entries(photoFolder()), std::vector<fs::path>{});
  }

  // Put things right: the host must not have been left broken.
  fs::remove_all(root);
  fs::create_directories(writable());
  writeFile(capture(), kSecondShot);
  setJavaProperty("twinday.writableDir", writable().string());
  setJavaProperty("twinday.photosDir", pictures().string());
  detail = takeCamera();
  EXPECT_EQ(detail.rfind("stored ", 0), 0u) << detail;
  EXPECT_EQ(answer, std::optional<bool>(true));
}

INSTANTIATE_TEST_SUITE_P(Host, TakeCameraFailure, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<Failure>& test) { return test.param.name; });

}  // namespace
}  // namespace bridge_test
