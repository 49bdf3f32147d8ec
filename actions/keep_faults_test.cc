// Nothing lost when a step of keeping fails: the keep itself, the writing of the new file, its
// placing, and the putting back of the original, each failing with a full disk, a read-only file
// or a file in use. The failed unattended run rolls back; every original is then in place, or,
// where it could not be put back, under its kept name with its bytes and date, and the roll-back
// says which.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cctype>
#include <string>
#include <vector>

#include "actions/install_run.h"
#include "actions/roll_back.h"
#include "core/exit_codes.h"
#include "core/install_context.h"
#include "platform/env.h"
#include "testing/faulty_files.h"
#include "testing/host_files.h"
#include "testing/installer.h"
#include "testing/machine_snapshot.h"
#include "testing/recording_ui.h"
#include "testing/zip.h"

namespace quarix {
namespace {

using quarix::testing::InstallerMachine;
using quarix::testing::MakeZip;

enum class Step { kKeep, kWrite, kWriteMidway, kPlace, kPutBackOnce, kPutBackAlways };

bool InKeepFolder(const std::string& path) { return path.find("QUARIX.KPT") != std::string::npos; }
bool IsNewData(const std::string& path) {
  return path.size() > 4 && path.compare(path.size() - 4, 4, ".NEW") == 0;
}

// Fails one step of keeping with `error`.
class FaultEnv : public platform::EnvWrapper {
 public:
  FaultEnv(Step step, platform::ApiRet error) : step_(step), error_(error) {}

  platform::ApiRet OpenFile(const std::string& path, const char* mode,
                            platform::File* file) override {
    if (step_ == Step::kWrite && IsNewData(path) &&
        std::string(mode).find('w') != std::string::npos) {
      return Fail();
    }
    return EnvWrapper::OpenFile(path, mode, file);
  }
  platform::ApiRet MoveFile(const std::string& from, const std::string& to) override {
    if (step_ == Step::kKeep && !InKeepFolder(from) && InKeepFolder(to)) return Fail();
    if (step_ == Step::kPlace && IsNewData(from)) return Fail();
    if (IsPutBack(from)) return Fail();
    return EnvWrapper::MoveFile(from, to);
  }
  platform::ApiRet MoveReplace(const std::string& from, const std::string& to) override {
    if (IsPutBack(from)) return Fail();
    return EnvWrapper::MoveReplace(from, to);
  }
  int failures = 0;

 private:
  bool IsPutBack(const std::string& from) {
    if (!InKeepFolder(from) || IsNewData(from)) return false;
    // The put back is reached through a failed placing; it fails once, or every time.
    if (step_ == Step::kPutBackAlways) return true;
    return step_ == Step::kPutBackOnce && !putBackFailed_ && (putBackFailed_ = true);
  }
  // Placing the new data fails too in the put-back rows, so that there is something to put back.
  platform::ApiRet Fail() {
    ++failures;
    return error_;
  }
  Step step_;
  platform::ApiRet error_;
  bool putBackFailed_ = false;
};

class PlaceFailsToo : public FaultEnv {
 public:
  using FaultEnv::FaultEnv;
  platform::ApiRet MoveFile(const std::string& from, const std::string& to) override {
    if (IsNewData(from)) {
      ++failures;
      return platform::ERROR_DISK_FULL;
    }
    return FaultEnv::MoveFile(from, to);
  }
};

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + separator.size();
  }
}

// The snapshot's key of an OS/2 path ("C:\os2\x" -> "C/OS2/x"), its names matched without regard
// to case as the machine finds them; empty when the snapshot holds none.
std::string SnapshotKeyOf(const quarix::testing::MachineSnapshot& snapshot,
                          const std::string& os2Path) {
  std::string wanted = os2Path.substr(0, 1) + os2Path.substr(2);
  for (char& c : wanted) c = c == '\\' ? '/' : static_cast<char>(std::toupper(c));
  for (const auto& [key, entry] : snapshot.entries) {
    std::string folded = key;
    for (char& c : folded) c = static_cast<char>(std::toupper(c));
    if (folded == wanted) return key;
  }
  return "";
}

void Put(const std::string& host, const std::string& data, mode_t mode, time_t date) {
  quarix::testing::WriteHostFile(host, data);
  chmod(host.c_str(), mode);
  const struct timeval times[2] = {{date, 0}, {date, 0}};
  utimes(host.c_str(), times);
}

// Given each step failing with each error, the run should end aborted and its roll-back leave every
// original in place, or kept under its name and named, and nothing else changed on the drives.
TEST(KeepFaultsTest, NothingIsLostInAnyRow) {
  struct Error {
    const char* name;
    platform::ApiRet code;
  } errors[] = {{"disk full", platform::ERROR_DISK_FULL},
                {"read-only", platform::ERROR_ACCESS_DENIED},
                {"busy", platform::ERROR_SHARING_VIOLATION}};
  struct Row {
    const char* name;
    Step step;
  } rows[] = {{"keep", Step::kKeep},
              {"write", Step::kWrite},
              {"write, midway", Step::kWriteMidway},
              {"place", Step::kPlace},
              {"put back, once", Step::kPutBackOnce},
              {"put back, every time", Step::kPutBackAlways}};
  for (const Row& row : rows) {
    for (const Error& error : errors) {
      SCOPED_TRACE(std::string(row.name) + ", " + error.name);
      InstallerMachine machine({{MakeZip({{"license.txt", "terms"}}), 1},
                                {MakeZip({{"USERDIR/new.txt", "a new file"},
                                          {"os2/drivers/vorn/graphics.bpd", "the new driver"},
                                          {"USERDIR/readme.txt", "the product's readme"}}),
                                 3}});
      InstallState& s = machine.state();
      s.header = {.productName = "Test Product",
                  .version = "1.0",
                  .caption = "Installing Test Product",
                  .installRoot = "C:\\",
                  .packageCount = 2,
                  .loaded = true};
      s.packageSelected[1] = true;
      s.runSetup = false;
      s.logFile.Close();  // the run opens the machine's log
      machine.MakeFolder("C/OS2/DRIVERS/VORN");
      machine.MakeFolder("C/VORN");
      Put(machine.Host("C/OS2/DRIVERS/VORN/GRAPHICS.BPD"), "the old driver", 0444, 946684800);
      Put(machine.Host("C/VORN/readme.txt"), "the user's notes", 0644, 1000000000);
      const quarix::testing::MachineSnapshot before =
          quarix::testing::SnapshotMachine(machine.root());

      quarix::testing::RecordingUi ui;
      quarix::testing::ScopedUi scope(machine.ctx(), &ui);
      const bool putBack = row.step == Step::kPutBackOnce || row.step == Step::kPutBackAlways;
      FaultEnv plain(row.step, error.code);
      PlaceFailsToo placing(row.step, error.code);
      FaultEnv& env = putBack ? placing : plain;
      // The disk fills, or the file is taken away, while the new data is being written.
      quarix::testing::FileFaults midwayFaults;
      midwayFaults.writeBudget = 4;
      midwayFaults.writeError = error.code;
      quarix::testing::FaultyFiles midway(
          [](const std::string& path, const char* mode) {
            return IsNewData(path) && std::string(mode).find('w') != std::string::npos;
          },
          midwayFaults);
      const bool inFile = row.step == Step::kWriteMidway;
      platform::Env& active = inFile ? static_cast<platform::Env&>(midway) : env;
      std::string line;
      {
        platform::ScopedEnv faults(&active);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(RunInstall(machine.ctx()), ExitCode::kNormal);
        EXPECT_EQ(s.installPhase, InstallPhase::kAborted);
        line = RollBackAbortedRun(machine.ctx());
        ::testing::internal::GetCapturedStdout();
      }
      EXPECT_GT(inFile ? midway.chosenCount() : env.failures, 0);
      const std::string differences = quarix::testing::SnapshotDifferences(
          before, quarix::testing::SnapshotMachine(machine.root()),
          {"C/OS2/INSTALL/QUARIX.LOG", "C/CONFIG.QEB", "semaphores"}, true);
      if (row.step != Step::kPutBackAlways) {
        EXPECT_EQ(line, "The installation was rolled back.");
        EXPECT_EQ(differences, "");
        continue;
      }
      // The originals could not be put back: the failing entry's, and any that entries after it
      // had kept while it was in flight. Each is kept, whole, under the name the line gives, and
      // the drives differ from before by those moves alone.
      const std::string prefix =
          "The installation was rolled back, but these files could not be put back: ";
      ASSERT_EQ(line.substr(0, prefix.size()), prefix);
      ASSERT_EQ(line.back(), '.');
      quarix::testing::MachineSnapshot expected = before;
      const quarix::testing::MachineSnapshot after =
          quarix::testing::SnapshotMachine(machine.root());
      bool driverListed = false;
      for (const std::string& item :
           Split(line.substr(prefix.size(), line.size() - prefix.size() - 1), ", ")) {
        const size_t keptAt = item.find(" (kept as ");
        ASSERT_NE(keptAt, std::string::npos) << item;
        ASSERT_EQ(item.back(), ')') << item;
        const std::string original = item.substr(0, keptAt);
        const std::string kept = item.substr(keptAt + 10, item.size() - keptAt - 11);
        ASSERT_EQ(kept.rfind("C:\\QUARIX.KPT\\", 0), 0u) << item;
        driverListed |= original == "C:\\os2\\drivers\\vorn\\GRAPHICS.BPD";
        const std::string from = SnapshotKeyOf(before, original);
        ASSERT_FALSE(from.empty()) << original;
        const std::string to = "C/QUARIX.KPT/" + kept.substr(14);
        expected.entries[to] = expected.entries[from];
        expected.dates[to] = expected.dates[from];
        expected.entries.erase(from);
        expected.dates.erase(from);
      }
      EXPECT_TRUE(driverListed) << line;
      ASSERT_EQ(after.entries.count("C/QUARIX.KPT"), 1u);
      expected.entries["C/QUARIX.KPT"] = after.entries.at("C/QUARIX.KPT");
      EXPECT_EQ(
          quarix::testing::SnapshotDifferences(
              expected, after, {"C/OS2/INSTALL/QUARIX.LOG", "C/CONFIG.QEB", "semaphores"}, true),
          "");
    }
  }
}

}  // namespace
}  // namespace quarix
