// An entry past 4 GiB through the real installer and packer. It writes more than 4 GiB to the disk
// (a minute or less on the build machines): the file is deleted as soon as it is checked, the test
// skips itself, saying so loudly, when the disk lacks the room, and it stays out of sanitizer
// builds, where it would take many minutes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "testing/large_files.h"
#include "testing/programs.h"
#include "testing/zip.h"

namespace quarix::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr uint64_t kZeros = 4 * kGiB + 5 * (uint64_t{1} << 20);
const std::string kTail = "the last bytes of the large entry\r\n";

// Given a deflated ZIP64 entry of more than 4 GiB, quarix-pack verify should pass it and the
// installer should install it whole: its size, and its last bytes where they belong.
TEST(LargeEntry, EntryPast4GiBInstallsWhole) {
  if (SanitizerBuild()) GTEST_SKIP() << "writes more than 4 GiB: too slow in a sanitizer build";
  TempDir tmp;
  const uint64_t needed = kZeros + kTail.size() + kGiB;  // the file, and room to spare
  if (const uint64_t free = FreeBytes(tmp.path); free < needed) {
    std::fprintf(stderr,
                 "\n*** LargeEntry.EntryPast4GiBInstallsWhole SKIPPED: %s has %llu MiB free, the "
                 "test needs %llu MiB ***\n\n",
                 tmp.path.c_str(), static_cast<unsigned long long>(free >> 20),
                 static_cast<unsigned long long>(needed >> 20));
    GTEST_SKIP() << "not enough free disk space for an entry past 4 GiB";
  }
  WriteHostFile(tmp.path + "/misc/readme.txt", "read me\r\n");
  WriteHostFile(tmp.path + "/big.zip",
                MakeZerosZip64("USERDIR/big.bin", kZeros, kTail, "USERDIR/after.txt"));
  const std::string installer =
      BuildInstaller(tmp.path,
                     "product = \"Large\"\nversion = \"1.0\"\ncaption = \"Installing\"\n"
                     "install_root = 'C:\\'\n\n[[package]]\nname = \"Misc\"\nfolder = \"misc\"\n\n"
                     "[[package]]\nname = \"Main\"\nzip = \"big.zip\"\n");
  RunResult verify = RunProgram({BuildDir() + "/quarix-pack", "verify", installer});
  EXPECT_EQ(verify.exitCode, 0) << verify.err;
  EXPECT_NE(verify.out.find("package 1 (Main): 2 entries OK"), std::string::npos) << verify.out;

  const std::string machine = MakeMachine(tmp.path + "/machine");
  SetMachineKey(machine, "oemhlp", "none");
  // The disk may be slow: up to 250 s of the 300 each test may take.
  const RunResult run = RunProgram({installer, "/U"},
                                   {{"QUARIX_MACHINE", machine},
                                    {"QUARIX_DISPLAY", "none"},
                                    {"QUARIX_CMD", BuildDir() + "/quarix-cmd"}},
                                   250);
  const std::string big = MachineFile(machine, "C:\\VORN\\big.bin");
  std::error_code error;
  const uint64_t size = fs::file_size(big, error);
  std::string last(kTail.size() + 1, '\0');
  if (FILE* file = std::fopen(big.c_str(), "rb")) {
    if (fseeko(file, static_cast<off_t>(size - last.size()), SEEK_SET) == 0) {
      last.resize(std::fread(last.data(), 1, last.size(), file));
    }
    std::fclose(file);
  }
  fs::remove(big, error);  // more than 4 GiB: gone before anything else is looked at

  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(size, kZeros + kTail.size());
  EXPECT_EQ(last, std::string(1, '\0') + kTail);  // the last zero, then the tail
  EXPECT_EQ(ReadHostFile(MachineFile(machine, "C:\\VORN\\after.txt")), "after");
  const std::string log = ReadHostFile(MachineFile(machine, "C:\\OS2\\INSTALL\\QUARIX.LOG"));
  EXPECT_NE(log.find("<FileInst>,C:\\VORN\\big.bin\r\n<FileInst>,C:\\VORN\\after.txt\r\n"),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace quarix::testing
