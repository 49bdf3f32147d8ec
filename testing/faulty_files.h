// Files that fail on purpose, for the tests of what the installer does when a disk fills up or a
// read fails: FaultyFiles, an Env whose chosen files fail the calls a FileFaults names (the fourth
// write, every write past 200 bytes, the flush at the close, a read of a byte range), and files
// held in memory.
#ifndef QUARIX_TESTING_FAULTY_FILES_H_
#define QUARIX_TESTING_FAULTY_FILES_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "platform/env.h"
#include "platform/file.h"

namespace quarix::testing {

// The calls a file fails. Everything else goes to the real file.
struct FileFaults {
  // The open itself fails with this code (NO_ERROR: it does not); the file is then never opened.
  platform::ApiRet openError = platform::NO_ERROR;
  // Writes from the Nth on (counted from 1 over the file's life) fail with writeError and write
  // nothing; 0: none fails by its number.
  int failWriteFrom = 0;
  // The room on the disk: a write that would take the file's written bytes past it fails whole
  // with writeError, as a full disk refuses an append.
  uint64_t writeBudget = std::numeric_limits<uint64_t>::max();
  // The flush of buffered bytes (Flush, and Close before it closes) fails with writeError, as on a
  // disk without room: the file is left empty.
  bool failFlush = false;
  platform::ApiRet writeError = platform::ERROR_DISK_FULL;
  // Reads (Read and ReadAt) that touch a byte of [readFailFrom, readFailTo) fail with readError
  // and read nothing.
  uint64_t readFailFrom = 0;
  uint64_t readFailTo = 0;
  platform::ApiRet readError = platform::ERROR_NOT_READY;
};

// `file` with `faults`; an empty file stays empty.
platform::File WithFaults(platform::File file, const FileFaults& faults);

// The machine's services (or `target`'s), but every file that `chosen` picks when it is opened
// gets `faults`. Use with platform::ScopedEnv.
class FaultyFiles : public platform::EnvWrapper {
 public:
  using Chooser = std::function<bool(const std::string& path, const char* mode)>;

  FaultyFiles(Chooser chosen, const FileFaults& faults,
              platform::Env& target = platform::MachineEnv())
      : EnvWrapper(target), chosen_(std::move(chosen)), faults_(faults) {}

  platform::ApiRet OpenFile(const std::string& path, const char* mode,
                            platform::File* file) override;

  // How many files were given the faults.
  int chosenCount() const { return chosen_count_.load(); }

 private:
  Chooser chosen_;
  FileFaults faults_;
  std::atomic<int> chosen_count_{0};
};

// Choosers: every file; files opened to write or append; files whose path holds `part`.
bool AnyFile(const std::string& path, const char* mode);
bool WrittenFile(const std::string& path, const char* mode);
FaultyFiles::Chooser PathHolding(std::string part);

// A file held in memory with `content`, positioned at its start; it reads and writes like a file
// on a disk (times are accepted and forgotten).
platform::File MemoryFile(std::string content = "");

}  // namespace quarix::testing

#endif  // QUARIX_TESTING_FAULTY_FILES_H_
