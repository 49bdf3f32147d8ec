// The whole installer against damaged payloads: 500 mutated copies of the demo installer, each run
// unattended on a fresh copy of one machine. None may crash, hang or write outside its machine.
// Without its integrity record (as packers wrote installers before records), the extraction's own
// checks are on trial: none may exit 0 unless every file it wrote is the product's file of that
// name with its intact data, all of them, and the install log names exactly the files written. With
// the record, every mutant must be refused before it writes anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "testing/integrity.h"
#include "testing/machine_snapshot.h"
#include "testing/programs.h"

namespace quarix::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kMutants = 500;

// Every regular file under root: path relative to root -> contents.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), root).string()] = ReadHostFile(entry.path().string());
    }
  }
  return files;
}

// Files of `after` that are new or changed against `before`.
std::map<std::string, std::string> Written(const std::map<std::string, std::string>& before,
                                           const std::map<std::string, std::string>& after) {
  std::map<std::string, std::string> written;
  for (const auto& [path, content] : after) {
    auto it = before.find(path);
    if (it == before.end() || it->second != content) written[path] = content;
  }
  return written;
}

// The host paths (relative to the machine folder) of the log's "<FileInst>" records.
std::set<std::string> RecordedFiles(const std::string& machine) {
  const std::string logPath = MachineFile(machine, "C:\\OS2\\INSTALL\\QUARIX.LOG");
  std::set<std::string> files;
  if (!HostFileExists(logPath)) return files;
  const std::string log = ReadHostFile(logPath);
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find("\r\n", start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    if (line.rfind("<FileInst>,", 0) == 0) {
      files.insert(fs::relative(MachineFile(machine, line.substr(11)), machine).string());
    }
    start = end + 2;
  }
  return files;
}

// The machine's own records and the files every run changes, whatever it installs.
bool IsBookkeeping(const std::string& path) {
  static const char* const kPrefixes[] = {"C/OS2/INSTALL/QUARIX.LOG",
                                          "C/CONFIG.SYS",
                                          "C/CONFIG.QEB",
                                          "sessions.log",
                                          "desktop.",
                                          "queues/",
                                          "semaphores/",
                                          "reboot.log"};
  for (const char* prefix : kPrefixes) {
    if (path.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// One damaged copy: one to three changes inside the payload (the stub's code is not the subject),
// drawn towards the places a reader trusts: the header and the ZIP records.
std::string Mutate(const std::string& original, size_t payload, std::mt19937* rng) {
  std::string bytes = original;
  auto pick = [&](size_t lo, size_t hi) {
    return std::uniform_int_distribution<size_t>(lo, std::max(lo, hi))(*rng);
  };
  // Places near a record signature or the segment heads, found anew after each change.
  auto hotSpot = [&]() {
    std::vector<size_t> spots;
    for (const char* signature : {"PK\x03\x04", "PK\x01\x02", "PK\x05\x06", "QUARIX-"}) {
      for (size_t at = bytes.find(signature, payload); at != std::string::npos;
           at = bytes.find(signature, at + 1)) {
        spots.push_back(at);
      }
    }
    if (spots.empty()) return pick(payload, bytes.size() - 1);
    return std::min(bytes.size() - 1, spots[pick(0, spots.size() - 1)] + pick(0, 46));
  };
  const int changes = static_cast<int>(pick(1, 3));
  for (int i = 0; i < changes && bytes.size() > payload + 1; ++i) {
    const size_t at = pick(0, 1) == 0 ? hotSpot() : pick(payload, bytes.size() - 1);
    switch (pick(0, 5)) {
      case 0:  // one bit
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << pick(0, 7)));
        break;
      case 1:  // one byte
        bytes[at] = static_cast<char>(pick(0, 255));
        break;
      case 2:  // cut short
        bytes.resize(std::max(payload + 1, at));
        break;
      case 3:  // bytes taken out
        bytes.erase(at, pick(1, 64));
        break;
      case 4:  // bytes put in
        bytes.insert(at, std::string(pick(1, 64), static_cast<char>(pick(0, 255))));
        break;
      case 5:  // a piece repeated
        bytes.insert(at, bytes.substr(at, pick(1, 64)));
        break;
    }
  }
  return bytes;
}

// Runs `installer` (the bytes) as setup.exe on a fresh copy of `model` in `run`; the machine's
// folder is run/machine.
RunResult RunMutant(const std::string& run, const std::string& model, const std::string& installer,
                    const std::map<std::string, std::string>& env) {
  fs::remove_all(run);
  fs::create_directories(run);
  fs::copy(model, run + "/machine", fs::copy_options::recursive);
  const std::string mutant = run + "/setup.exe";
  WriteHostFile(mutant, installer);
  fs::permissions(mutant, fs::perms::owner_all);
  const RunResult r = RunInstaller(mutant, run + "/machine", {"/U"}, env);
  EXPECT_LT(r.exitCode, 128) << "crashed: " << r.err;
  // Nothing beside the machine and the installer in the run's folder.
  std::set<std::string> beside;
  for (const auto& entry : fs::directory_iterator(run)) {
    beside.insert(entry.path().filename().string());
  }
  EXPECT_EQ(beside, (std::set<std::string>{"machine", "setup.exe"}));
  return r;
}

// Given 500 damaged demo installers without integrity record, each run should end in a sound
// state: no crash, no hang, no file outside its machine, and an exit code 0 only for a complete and
// intact installation.
TEST(MutatedInstaller, WithoutRecordNoneClaimsSuccessWithoutIntactFiles) {
  const std::string exe = BuildDir() + "/demo/vorn-setup.exe";
  const std::string original = WithoutIntegrityRecord(ReadHostFile(exe));
  const size_t payload = original.find(std::string("QUARIX-") + "HEADER");
  ASSERT_NE(payload, std::string::npos);

  TempDir tmp;
  const std::string model = MakeMachine(tmp.path + "/model");
  SetMachineKey(model, "oemhlp", "none");
  const std::map<std::string, std::string> before = Snapshot(model);
  const std::map<std::string, std::string> env = {{"QUARIX_CMD", BuildDir() + "/quarix-cmd"}};

  // The intact installation: the product's files, and what its setup command writes besides.
  const std::string reference = tmp.path + "/reference";
  ASSERT_EQ(RunMutant(reference, model, original, env).exitCode, 0);
  const std::set<std::string> referenceRecorded = RecordedFiles(reference + "/machine");
  std::map<std::string, std::string> productFiles;  // every installed file: path -> contents
  std::set<std::string> setupWrites;
  for (const auto& [path, content] : Written(before, Snapshot(reference + "/machine"))) {
    if (IsBookkeeping(path)) continue;
    if (referenceRecorded.count(path) != 0) {
      productFiles[path] = content;
    } else {
      setupWrites.insert(path);
    }
  }
  ASSERT_GT(productFiles.size(), 5u);

  std::mt19937 rng(20261212);
  std::map<int, int> exitCodes;
  int notIntact = 0;  // runs that exited 0 without every file they wrote intact in its place
  int nothingWritten = 0;
  int leftBroken = 0;  // files of failed runs that are not the product's intact files
  const std::string run = tmp.path + "/run";
  const std::string machine = run + "/machine";
  for (int i = 0; i < kMutants && !HasFailure(); ++i) {
    SCOPED_TRACE("mutant " + std::to_string(i));
    const RunResult r = RunMutant(run, model, Mutate(original, payload, &rng), env);
    ++exitCodes[r.exitCode];
    if (r.exitCode != 0) {
      // A failed run never leaves a file that failed its check, or was cut short, under the name
      // of one of the product's files (a failed unattended run rolls back what it wrote).
      for (const auto& [path, content] : Written(before, Snapshot(machine))) {
        if (IsBookkeeping(path) || setupWrites.count(path) != 0) continue;
        const auto product = productFiles.find(path);
        if (product == productFiles.end() || product->second != content) {
          ++leftBroken;
          ADD_FAILURE() << path
                        << " stays after a failed run, not the product's intact file: " << r.out;
        }
      }
      continue;
    }
    // A success: the files written are all the product's files, each under its own name with its
    // intact data (an entry's two names must agree, so a name damaged in one of them fails), and
    // the log names every one of them.
    const std::set<std::string> recorded = RecordedFiles(machine);
    std::map<std::string, std::string> written;
    for (const auto& [path, content] : Written(before, Snapshot(machine))) {
      if (IsBookkeeping(path) || setupWrites.count(path) != 0) continue;
      written[path] = content;
    }
    for (const std::string& path : recorded) {
      EXPECT_TRUE(HostFileExists(machine + "/" + path)) << path << " is logged but missing";
    }
    for (const auto& [path, content] : written) {
      EXPECT_EQ(recorded.count(path), 1u) << path << " is written but not in the log: " << r.out;
    }
    // A header damaged into declaring fewer packages leaves the product's package unselected: the
    // run says "No packages selected for installation!" and writes nothing, as it is meant to.
    if (written.empty()) {
      ++nothingWritten;
      continue;
    }
    bool intact = written.size() == productFiles.size();
    EXPECT_EQ(written.size(), productFiles.size()) << "files of the product are missing: " << r.out;
    for (const auto& [path, content] : written) {
      const auto product = productFiles.find(path);
      const bool same = product != productFiles.end() && product->second == content;
      EXPECT_TRUE(same) << path << " is not the product's file of that name, intact: " << r.out;
      intact = intact && same;
    }
    if (!intact) ++notIntact;
  }
  // Damage of this kind is mostly found: most runs fail, and they fail with the installer's own
  // codes (7 where the bytes between the header and package 0 are no longer the plain layout).
  int runs = 0;
  for (const auto& [code, count] : exitCodes) {
    EXPECT_TRUE(code <= 5 || code == 7) << count << " runs ended with " << code;
    std::printf("exit code %d: %d runs\n", code, count);
    runs += count;
  }
  EXPECT_EQ(runs, kMutants);
  std::printf("exit code 0 without every file intact: %d runs\n", notIntact);
  std::printf("exit code 0 with no file written (no package selected): %d runs\n", nothingWritten);
  EXPECT_EQ(notIntact, 0);
  std::printf("files left by failed runs that are not the product's intact files: %d\n",
              leftBroken);
}

// Given 500 damaged copies of the demo installer as built (with its integrity record), each should
// be refused before it writes anything: the machine exactly as it was. A mutant that still holds a
// seal marker is told damaged (exit 7); one without any (cut inside its header, or with both
// markers gone) is told damaged too, or has no header to install from (exit 2 or 3).
TEST(MutatedInstaller, WithRecordEveryMutantIsRefusedBeforeWriting) {
  const std::string original = ReadHostFile(BuildDir() + "/demo/vorn-setup.exe");
  const size_t payload = original.find(std::string("QUARIX-") + "HEADER");
  ASSERT_NE(payload, std::string::npos);
  const std::string seal = std::string("QUARIX-") + "SEAL";
  ASSERT_NE(original.find(seal, payload), std::string::npos);

  TempDir tmp;
  const std::string model = MakeMachine(tmp.path + "/model");
  SetMachineKey(model, "oemhlp", "none");
  const MachineSnapshot pristine = SnapshotMachine(model);
  const std::map<std::string, std::string> env = {{"QUARIX_CMD", BuildDir() + "/quarix-cmd"}};
  ASSERT_EQ(RunMutant(tmp.path + "/reference", model, original, env).exitCode, 0);

  std::mt19937 rng(20261213);
  std::map<int, int> exitCodes;
  const std::string run = tmp.path + "/run";
  for (int i = 0; i < kMutants && !HasFailure(); ++i) {
    SCOPED_TRACE("mutant " + std::to_string(i));
    const std::string mutant = Mutate(original, payload, &rng);
    if (mutant == original) continue;  // the changes undid each other
    const RunResult r = RunMutant(run, model, mutant, env);
    ++exitCodes[r.exitCode];
    if (mutant.find(seal, payload) != std::string::npos) {
      EXPECT_EQ(r.exitCode, 7) << r.out;
    } else {
      EXPECT_TRUE(r.exitCode == 2 || r.exitCode == 3 || r.exitCode == 7)
          << r.exitCode << ": " << r.out;
    }
    EXPECT_EQ(SnapshotDifferences(pristine, SnapshotMachine(run + "/machine")), "") << r.out;
  }
  for (const auto& [code, count] : exitCodes) {
    std::printf("exit code %d: %d runs\n", code, count);
  }
}

}  // namespace
}  // namespace quarix::testing
