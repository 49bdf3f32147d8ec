// Entries and archives past 4 GiB, extracted in this process. The large file is not written to
// disk: a file of the platform layer that only counts what reaches it (its size, CRC and last
// bytes) takes its place, so each case costs a few seconds of inflating or reading, not gigabytes
// of disk. Too slow in sanitizer builds, where they skip themselves.
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/install_context.h"
#include "payload/archive.h"
#include "payload/extract.h"
#include "payload/raw_stream.h"
#include "payload/whole_entry.h"
#include "platform/env.h"
#include "testing/host_files.h"
#include "testing/installer.h"
#include "testing/large_files.h"

namespace quarix {
namespace {

using quarix::testing::InstallerMachine;
using quarix::testing::ReadHostFile;

constexpr uint64_t kGiB = uint64_t{1} << 30;
// Past 4 GiB by more than one piece of every path (and past 2 GiB, where a signed 32-bit count
// ends).
constexpr uint64_t kZeros = 4 * kGiB + 3 * (uint64_t{1} << 20) + 12345;
const std::string kTail = "the last bytes of the large entry\r\n";

// What reached the large file.
struct Counted {
  uint64_t size = 0;
  uint32_t crc = 0;
  std::string last;  // its last bytes, up to 64
};

// A file that only counts what is written to it; it cannot be read, moved or emptied.
class CountingStream final : public platform::FileStream {
 public:
  explicit CountingStream(Counted* counted) : counted_(counted) {}
  platform::ApiRet Write(const void* data, size_t size) override {
    const char* bytes = static_cast<const char*>(data);
    counted_->size += size;
    counted_->crc = libdeflate_crc32(counted_->crc, bytes, size);
    counted_->last.append(bytes + (size > 64 ? size - 64 : 0), size > 64 ? 64 : size);
    if (counted_->last.size() > 64) counted_->last.erase(0, counted_->last.size() - 64);
    return platform::NO_ERROR;
  }
  platform::ApiRet Flush() override { return platform::NO_ERROR; }
  platform::ApiRet SetTimes(time_t, time_t) override { return platform::NO_ERROR; }
  platform::ApiRet SetBuffer(char*, size_t) override { return platform::NO_ERROR; }
  platform::ApiRet Close() override { return platform::NO_ERROR; }
  platform::ApiRet Read(void*, size_t, size_t*) override { return platform::ERROR_ACCESS_DENIED; }
  platform::ApiRet ReadAt(uint64_t, void*, size_t, size_t*) override {
    return platform::ERROR_ACCESS_DENIED;
  }
  platform::ApiRet Seek(uint64_t) override { return platform::ERROR_INVALID_FUNCTION; }
  platform::ApiRet Tell(uint64_t*) override { return platform::ERROR_INVALID_FUNCTION; }
  platform::ApiRet Size(uint64_t*) override { return platform::ERROR_INVALID_FUNCTION; }
  platform::ApiRet Truncate() override { return platform::ERROR_INVALID_FUNCTION; }

 private:
  Counted* counted_;
};

// The machine's services, but a file named big.bin opened for writing only counts what it gets.
class CountingBigFiles : public platform::EnvWrapper {
 public:
  platform::ApiRet OpenFile(const std::string& path, const char* mode,
                            platform::File* file) override {
    if (std::string(mode) != "wb" || path.find("big.bin") == std::string::npos) {
      return target().OpenFile(path, mode, file);
    }
    counted = Counted();
    *file = platform::File(std::make_unique<CountingStream>(&counted));
    return platform::NO_ERROR;
  }
  Counted counted;
};

uint32_t ExpectedCrc() {
  const std::string mib(1 << 20, '\0');
  uint32_t crc = 0;
  uint64_t left = kZeros;
  for (; left >= mib.size(); left -= mib.size())
    crc = libdeflate_crc32(crc, mib.data(), mib.size());
  crc = libdeflate_crc32(crc, mib.data(), left);
  return libdeflate_crc32(crc, kTail.data(), kTail.size());
}

// Extracts package `index` through `env`, capturing what is printed.
ExtractResult Extract(InstallerMachine& machine, int index, platform::Env* env,
                      std::string* printed) {
  EXPECT_EQ(OpenPackageArchive(machine.ctx(), index), 1);
  platform::ScopedEnv scope(env);
  ::testing::internal::CaptureStdout();
  const ExtractResult result = ExtractPackage(machine.ctx());
  *printed = ::testing::internal::GetCapturedStdout();
  return result;
}

class LargeEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (quarix::testing::SanitizerBuild()) {
      GTEST_SKIP() << "streams more than 4 GiB: too slow in a sanitizer build";
    }
  }
};

// Given a deflated ZIP64 entry of more than 4 GiB, the raw stream should write all of it, with the
// declared CRC and its last bytes, and the entry after it should follow.
TEST_F(LargeEntryTest, DeflatedEntryPast4GiBComesOutWhole) {
  const std::string zip =
      quarix::testing::MakeZerosZip64("USERDIR/big.bin", kZeros, kTail, "USERDIR/after.txt");
  InstallerMachine machine({{zip, 2}});
  CountingBigFiles counting;
  const uint64_t raw = RawStreamedEntries();
  std::string printed;
  EXPECT_EQ(Extract(machine, 0, &counting, &printed), ExtractResult::kDone) << printed;
  EXPECT_EQ(RawStreamedEntries() - raw, 1u);
  EXPECT_EQ(counting.counted.size, kZeros + kTail.size());
  EXPECT_EQ(counting.counted.crc, ExpectedCrc());
  EXPECT_EQ(counting.counted.last.substr(64 - kTail.size()), kTail);
  EXPECT_EQ(ReadHostFile(machine.HostOf("C:\\VORN\\after.txt")), "after");
}

// Given the same entry with the fast paths off, minizip's own stream (which reads the ZIP64 sizes
// as 0xFFFFFFFF) should fail the entry rather than install it cut at 4 GiB.
TEST_F(LargeEntryTest, LibraryStreamFailsAnEntryPast4GiBRatherThanCuttingIt) {
  const std::string zip =
      quarix::testing::MakeZerosZip64("USERDIR/big.bin", kZeros, kTail, "USERDIR/after.txt");
  InstallerMachine machine({{zip, 2}});
  CountingBigFiles counting;
  SetWholeEntriesEnabled(false);
  SetRawStreamingEnabled(false);
  std::string printed;
  const ExtractResult result = Extract(machine, 0, &counting, &printed);
  SetWholeEntriesEnabled(true);
  SetRawStreamingEnabled(true);
  EXPECT_EQ(result, ExtractResult::kFailed);
  const std::string last = "Failed to extract archive!\n";
  EXPECT_TRUE(printed.size() >= last.size() &&
              printed.compare(printed.size() - last.size(), last.size(), last) == 0)
      << printed;
  EXPECT_LT(counting.counted.size, kZeros + kTail.size());
  EXPECT_FALSE(std::filesystem::exists(machine.HostOf("C:\\VORN\\after.txt")));
}

// Given an installer whose first package is a stored archive of more than 4 GiB (a sparse file:
// the zeros are a hole), with an entry past 4 GiB, a second entry whose local header lies past
// 4 GiB and a ZIP64 end record, and a second package that begins past 4 GiB, every entry of both
// should come out whole.
TEST_F(LargeEntryTest, StoredArchivePast4GiBAndThePackageAfterIt) {
  InstallerMachine machine;
  // Reading a hole costs what copying zeros costs on a memory file system, many times less than on
  // a disk's, so the installer goes there when the host has one; it is a host file, outside the
  // machine, either way.
  const bool memory = std::filesystem::is_directory("/dev/shm") && access("/dev/shm", W_OK) == 0;
  const std::string exe =
      memory ? "/dev/shm/quarix-large-" + std::to_string(getpid()) + ".exe" : machine.exePath();
  struct Remove {
    std::string path;
    ~Remove() { std::remove(path.c_str()); }
  } remove{exe};
  const std::string name = "USERDIR/big.bin", after = "USERDIR/after.txt";
  const uint64_t length = quarix::testing::SparseStoredZip64Length(name, kZeros, kTail, after);
  const std::string head = quarix::testing::MakeInstallerHead(length, 2);
  quarix::testing::WriteHostFile(exe, head);
  quarix::testing::WriteSparseStoredZip64(exe, head.size(), name, kZeros, kTail, after);
  {
    const std::string second = quarix::testing::MakeSegment(
        1, {quarix::testing::MakeZip({{"USERDIR/second.txt", "second package"}}), 1});
    FILE* file = std::fopen(exe.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(second.data(), 1, second.size(), file), second.size());
    ASSERT_EQ(std::fclose(file), 0);
  }
  ASSERT_EQ(platform::OpenHostFile(exe, "rb", &machine.state().exeFile), platform::NO_ERROR);

  CountingBigFiles counting;
  std::string printed;
  EXPECT_EQ(Extract(machine, 0, &counting, &printed), ExtractResult::kDone) << printed;
  EXPECT_EQ(machine.state().archiveLength, length);
  EXPECT_EQ(counting.counted.size, kZeros + kTail.size());
  EXPECT_EQ(counting.counted.crc, ExpectedCrc());
  EXPECT_EQ(counting.counted.last.substr(64 - kTail.size()), kTail);
  EXPECT_EQ(ReadHostFile(machine.HostOf("C:\\VORN\\after.txt")), "after");

  EXPECT_EQ(Extract(machine, 1, &counting, &printed), ExtractResult::kDone) << printed;
  EXPECT_GT(machine.state().archiveStart, 4 * kGiB);
  EXPECT_EQ(ReadHostFile(machine.HostOf("C:\\VORN\\second.txt")), "second package");
}

}  // namespace
}  // namespace quarix
