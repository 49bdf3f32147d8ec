/*
 * Tests drive the file services through Os() against a ScopedMachine whose drives are host
 * folders, reached with m_.Host("C/..."). Each test prepares files on the host side, calls the
 * services with names in any case and with either slash, and checks both the returned ApiRet and
 * what the host now holds. The cases cover the missing-file and missing-path codes, the read-only
 * attribute, executables in use, directory searches through handles, and an EnvWrapper that
 * replaces one call.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "platform/env.h"
#include "testing/faulty_files.h"
#include "testing/machine.h"
#include "testing/wait.h"

// Passed to posix_spawn, so the child runs with the test process's own environment.
extern char** environ;

namespace platform {
namespace {

// gtest builds a new fixture for each test, so each test works in its own machine.
class FilesTest : public ::testing::Test {
 protected:
  quarix::testing::ScopedMachine m_;
};

struct CreateDirCase {
  const char* path;
  ApiRet rc;
};

TEST_F(FilesTest, CreateDirResults) {
  // The cases run in order and depend on each other: "Deeper" needs NEW from the first case, and
  // "C:\\new" is refused only because NEW exists by then; a file cannot stand as a folder above a
  // name, hence PATH_NOT_FOUND for "CONFIG.SYS\\SUB".
  const CreateDirCase cases[] = {
      {"C:\\NEW", NO_ERROR},
      {"C:\\NEW\\Deeper", NO_ERROR},
      {"C:\\new", ERROR_ACCESS_DENIED},  // exists, matched without regard to case
      {"C:\\OS2", ERROR_ACCESS_DENIED},
      {"c:\\os2\\install", ERROR_ACCESS_DENIED},
      {"C:\\CONFIG.SYS", ERROR_ACCESS_DENIED},  // a file of that name
      {"C:\\MISSING\\SUB", ERROR_PATH_NOT_FOUND},
      {"C:\\CONFIG.SYS\\SUB", ERROR_PATH_NOT_FOUND},
      {"D:\\", ERROR_ACCESS_DENIED},
      {"Q:\\X", ERROR_INVALID_DRIVE},
  };
  for (const auto& c : cases) EXPECT_EQ(Os().CreateDir(c.path), c.rc) << c.path;
  // The folder keeps the spelling of its first creation, and no second folder in lower case was
  // made.
  EXPECT_TRUE(std::filesystem::is_directory(m_.Host("C/NEW/Deeper")));
  EXPECT_FALSE(std::filesystem::exists(m_.Host("C/new")));
}

// We run the tests as root, which the host lets write anything: the layer itself must refuse every
// write to a file whose owner write bit is clear.
TEST_F(FilesTest, ReadOnlyFileRefusesWritesEvenForRoot) {
  m_.Write("C/RO.TXT", "keep");
  m_.Write("C/OTHER.TXT", "other");
  // SetReadOnly clears every write bit; the layer then refuses writes itself, because the host
  // would let root through.
  ASSERT_EQ(Os().SetReadOnly("C:\\ro.txt", true), NO_ERROR);
  FileStatus status;
  ASSERT_EQ(Os().QueryPathInfo("C:\\RO.TXT", &status), NO_ERROR);
  EXPECT_TRUE(status.readOnly);
  // Each writing mode, with and without "b", must be refused before any stream is opened, so "w"
  // never truncates the file and the File stays empty.
  for (const char* mode : {"wb", "w", "ab", "a", "r+b", "r+"}) {
    File file;
    EXPECT_EQ(Os().OpenFile("C:\\RO.TXT", mode, &file), ERROR_ACCESS_DENIED) << mode;
    EXPECT_FALSE(file) << mode;
  }
  EXPECT_EQ(Os().DeleteFile("C:\\RO.TXT"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Os().CopyFile("C:\\OTHER.TXT", "C:\\RO.TXT", DCPY_EXISTING), ERROR_ACCESS_DENIED);
  EXPECT_EQ(m_.Read("C/RO.TXT"), "keep");
  File in;
  // Reading a read-only file is still allowed.
  ASSERT_EQ(Os().OpenFile("C:\\RO.TXT", "rb", &in), NO_ERROR);
  in.Close();

  // Making the file writable again sets only the owner write bit, which is the bit OpenFile
  // checks.
  ASSERT_EQ(Os().SetReadOnly("C:\\RO.TXT", false), NO_ERROR);
  File out;
  ASSERT_EQ(Os().OpenFile("C:\\RO.TXT", "wb", &out), NO_ERROR);
  // sizeof a string literal counts its terminating null, so subtracting one gives the 3 bytes of
  // text.
  ASSERT_EQ(out.Write("new", sizeof "new" - 1), NO_ERROR);
  ASSERT_EQ(out.Close(), NO_ERROR);
  EXPECT_EQ(m_.Read("C/RO.TXT"), "new");
}

// Starts a copy of sleep inside the machine and waits until the kernel runs it.
pid_t StartBusyModule(const std::string& host) {
  // Running this copy makes the host refuse write opens on it with ETXTBSY, which is how the layer
  // detects a module in use.
  std::filesystem::copy_file("/bin/sleep", host);
  chmod(host.c_str(), 0755);
  char arg0[] = "BUSY.EXE";
  char arg1[] = "60";
  char* argv[] = {arg0, arg1, nullptr};
  pid_t pid = 0;
  // A nonzero result means the spawn failed; -1 makes the caller's ASSERT_GT stop the test.
  if (posix_spawn(&pid, host.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  // The spawn can return before the new image runs, and until then the file is not yet busy. On a
  // timeout the child is killed and reaped, so no process is left behind.
  if (!quarix::testing::WaitUntilExecuting(pid, host)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

// Given a module that a running process executes, opening it for writing and deleting it fail with
// a sharing violation; ReplaceModule frees the name, keeping the contents, and then it can be
// written while the process still runs.
TEST_F(FilesTest, ReplaceModuleFreesABusyExecutable) {
  const std::string host = m_.Host("C/OS2/BUSY.EXE");
  pid_t pid = StartBusyModule(host);
  ASSERT_GT(pid, 0);
  File busy;
  // The name is found without regard to case, and the write open is refused because the process
  // executes the file.
  EXPECT_EQ(Os().OpenFile("C:\\OS2\\busy.exe", "wb", &busy), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(Os().DeleteFile("C:\\OS2\\BUSY.EXE"), ERROR_SHARING_VIOLATION);
  // Even with DCPY_EXISTING, a copy must not overwrite a busy target.
  EXPECT_EQ(Os().CopyFile("C:\\CONFIG.SYS", "C:\\OS2\\BUSY.EXE", DCPY_EXISTING),
            ERROR_SHARING_VIOLATION);

  // The name gets a fresh inode holding the same bytes, while the running process keeps the old
  // one.
  EXPECT_EQ(Os().ReplaceModule("C:\\os2\\busy.exe"), NO_ERROR);
  std::ifstream original("/bin/sleep", std::ios::binary);
  std::stringstream bytes;
  bytes << original.rdbuf();
  EXPECT_TRUE(m_.Read("C/OS2/BUSY.EXE") == bytes.str());
  struct stat st;
  ASSERT_EQ(stat(host.c_str(), &st), 0);
  // CopyIntoPlace carries the mode over, so the copy can still be executed.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  File out;
  ASSERT_EQ(Os().OpenFile("C:\\OS2\\BUSY.EXE", "wb", &out), NO_ERROR);
  ASSERT_EQ(out.Write("replaced", sizeof "replaced" - 1), NO_ERROR);
  ASSERT_EQ(out.Close(), NO_ERROR);
  EXPECT_EQ(m_.Read("C/OS2/BUSY.EXE"), "replaced");
  // Signal 0 only checks that the process exists.
  EXPECT_EQ(kill(pid, 0), 0);  // the process still runs its old image

  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  // The missing name sits in a folder that exists, so the code is FILE_NOT_FOUND; with the folder
  // itself missing it is PATH_NOT_FOUND.
  EXPECT_EQ(Os().ReplaceModule("C:\\OS2\\NONE.EXE"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Os().ReplaceModule("C:\\NOPE\\NONE.EXE"), ERROR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, CopyResults) {
  m_.Write("C/SRC.TXT", "source");
  m_.Write("C/DST.TXT", "old");
  // Without DCPY_EXISTING an existing target is refused and keeps its old contents.
  EXPECT_EQ(Os().CopyFile("C:\\src.txt", "C:\\DST.TXT", 0), ERROR_ACCESS_DENIED);
  EXPECT_EQ(m_.Read("C/DST.TXT"), "old");
  EXPECT_EQ(Os().CopyFile("C:\\src.txt", "C:\\dst.txt", DCPY_EXISTING), NO_ERROR);
  EXPECT_EQ(m_.Read("C/DST.TXT"), "source");
  // A copy to a new name on another drive keeps the spelling given for that name.
  EXPECT_EQ(Os().CopyFile("C:\\SRC.TXT", "D:\\New.txt", 0), NO_ERROR);
  EXPECT_EQ(m_.Read("D/New.txt"), "source");
  EXPECT_EQ(Os().CopyFile("C:\\NONE.TXT", "C:\\X.TXT", 0), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Os().CopyFile("C:\\NONE\\A.TXT", "C:\\X.TXT", 0), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(Os().CopyFile("C:\\SRC.TXT", "C:\\NONE\\X.TXT", 0), ERROR_PATH_NOT_FOUND);
  // A folder is not a regular file and cannot be a source.
  EXPECT_EQ(Os().CopyFile("C:\\OS2", "C:\\X", 0), ERROR_ACCESS_DENIED);
  // No temporary file is left beside the target.
  for (const auto& entry : std::filesystem::directory_iterator(m_.Host("C"))) {
    // Temporary names from CopyIntoPlace contain "qxtmp"; none may remain after either the
    // successful or the failed copies above.
    EXPECT_EQ(entry.path().filename().string().find("qxtmp"), std::string::npos);
  }
}

TEST_F(FilesTest, DeleteResults) {
  m_.Write("C/GONE.TXT", "x");
  EXPECT_EQ(Os().DeleteFile("c:\\gone.txt"), NO_ERROR);
  EXPECT_FALSE(std::filesystem::exists(m_.Host("C/GONE.TXT")));
  // The second delete finds the name gone from a folder that exists.
  EXPECT_EQ(Os().DeleteFile("C:\\GONE.TXT"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Os().DeleteFile("C:\\NONE\\GONE.TXT"), ERROR_PATH_NOT_FOUND);
  // Deleting a folder through DeleteFile is refused.
  EXPECT_EQ(Os().DeleteFile("C:\\OS2"), ERROR_ACCESS_DENIED);
}

// Given folders in several states, DeleteDir should remove only an empty folder that is neither a
// drive's root nor a drive's current directory, finding its name without regard to case.
TEST_F(FilesTest, DeleteDirResults) {
  m_.MakeFolder("C/Empty");
  m_.MakeFolder("C/Full");
  m_.Write("C/Full/file.txt", "x");
  m_.MakeFolder("C/Outer/Inner");
  m_.MakeFolder("C/Here");
  m_.MakeFolder("D/Here");
  m_.MakeFolder("C/Target");
  // DeleteDir looks at the link itself, not at what it points to, so removing the link is refused
  // and Target survives.
  std::filesystem::create_directory_symlink(m_.Host("C/Target"), m_.Host("C/Link"));
  // Makes C:\\Here the current directory of drive C only; drive D keeps its root.
  ASSERT_EQ(Os().SetCurrentDir("C:\\HERE"), NO_ERROR);
  // Order matters here: Outer is refused while Inner exists and removed once Inner is gone, and
  // "C:\\Empty" only fails because the first case has already removed it.
  const struct {
    const char* path;
    ApiRet rc;
  } cases[] = {
      {"c:\\EMPTY", NO_ERROR},
      {"C:\\Empty", ERROR_FILE_NOT_FOUND},  // gone now
      {"C:\\None\\Sub", ERROR_PATH_NOT_FOUND},
      {"C:\\Full", ERROR_ACCESS_DENIED},
      {"C:\\Outer", ERROR_ACCESS_DENIED},  // holds a folder
      {"C:\\Outer\\Inner", NO_ERROR},
      {"C:\\Outer", NO_ERROR},
      {"C:\\Full\\file.txt", ERROR_ACCESS_DENIED},
      {"C:\\", ERROR_ACCESS_DENIED},
      {"D:\\..", ERROR_ACCESS_DENIED},
      {"C:\\Link", ERROR_ACCESS_DENIED},
      {"C:\\here", ERROR_CURRENT_DIRECTORY},
      {"D:\\Here", NO_ERROR},  // another drive's current directory is its root
      {"Q:\\X", ERROR_INVALID_DRIVE},
  };
  for (const auto& c : cases) EXPECT_EQ(Os().DeleteDir(c.path), c.rc) << c.path;
  // Only the folders that were empty and allowed are gone; the refused ones, the link's target and
  // C's current directory remain.
  EXPECT_FALSE(std::filesystem::exists(m_.Host("C/Outer")));
  EXPECT_TRUE(std::filesystem::exists(m_.Host("C/Full/file.txt")));
  EXPECT_TRUE(std::filesystem::is_directory(m_.Host("C/Target")));
  EXPECT_TRUE(std::filesystem::is_directory(m_.Host("C/Here")));
}

TEST_F(FilesTest, OpenModesAndTimes) {
  File out;
  // "ab" creates the missing file.
  ASSERT_EQ(Os().OpenFile("C:\\Log.txt", "ab", &out), NO_ERROR);
  ASSERT_EQ(out.Write("one\r\n", sizeof "one\r\n" - 1), NO_ERROR);
  ASSERT_EQ(out.Close(), NO_ERROR);
  // A second spelling opens the same file, and the stored name keeps its first spelling,
  // "Log.txt".
  ASSERT_EQ(Os().OpenFile("c:\\LOG.TXT", "ab", &out), NO_ERROR);  // the same file, appended
  ASSERT_EQ(out.Write("two\r\n", sizeof "two\r\n" - 1), NO_ERROR);
  ASSERT_EQ(out.Close(), NO_ERROR);
  EXPECT_EQ(m_.Read("C/Log.txt"), "one\r\ntwo\r\n");
  File none;
  // A missing folder gives PATH_NOT_FOUND even for a write mode, which would otherwise create the
  // file.
  EXPECT_EQ(Os().OpenFile("C:\\NONE\\X.TXT", "wb", &none), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(Os().OpenFile("C:\\NONE.TXT", "rb", &none), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Os().OpenFile("C:\\OS2", "rb", &none), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Os().OpenFile("Q:\\X", "rb", &none), ERROR_INVALID_DRIVE);
  // A failed open leaves the File empty.
  EXPECT_FALSE(none);

  // Two different times, so that swapping access and modification would be noticed.
  const time_t access = 1000000000, modification = 915148800;  // 1999-01-01
  ASSERT_EQ(Os().SetFileTimes("C:\\LOG.TXT", access, modification), NO_ERROR);
  FileStatus status;
  ASSERT_EQ(Os().QueryPathInfo("C:\\log.txt", &status), NO_ERROR);
  EXPECT_EQ(status.accessTime, access);
  EXPECT_EQ(status.modificationTime, modification);
  // "one\r\n" and "two\r\n" are 5 bytes each, 10 in all.
  EXPECT_EQ(status.size, 10u);
  EXPECT_FALSE(status.isDirectory);
  EXPECT_FALSE(status.readOnly);
  ASSERT_EQ(Os().QueryPathInfo("C:\\os2", &status), NO_ERROR);
  EXPECT_TRUE(status.isDirectory);
  EXPECT_EQ(Os().QueryPathInfo("C:\\NONE", &status), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Os().QueryPathInfo("C:\\NONE\\X", &status), ERROR_PATH_NOT_FOUND);
}

// Given data still in the stream's buffer, closing with times should write the data first and
// leave the file with the given times, not the time of that last write; a stream whose data
// cannot be written reports it as Close() does.
TEST_F(FilesTest, CloseWithTimesDatesTheFileAfterItsLastWrite) {
  File out;
  ASSERT_EQ(Os().OpenFile("C:\\DATED.BIN", "wb", &out), NO_ERROR);
  ASSERT_EQ(out.Write("buffered", sizeof "buffered" - 1), NO_ERROR);
  const time_t access = 1000000000, modification = 915148800;  // 1999-01-01
  ASSERT_EQ(out.CloseWithTimes(access, modification), NO_ERROR);
  EXPECT_FALSE(out);
  FileStatus status;
  ASSERT_EQ(Os().QueryPathInfo("C:\\dated.bin", &status), NO_ERROR);
  EXPECT_EQ(status.accessTime, access);
  EXPECT_EQ(status.modificationTime, modification);
  EXPECT_EQ(m_.Read("C/DATED.BIN"), "buffered");

  // A disk without room for what waited in the buffer.
  File full;
  ASSERT_EQ(Os().OpenFile("C:\\FULL.BIN", "wb", &full), NO_ERROR);
  // Wraps the stream so that its flush fails, which stands for a full disk.
  full = quarix::testing::WithFaults(std::move(full), {.failFlush = true});
  ASSERT_EQ(full.Write("lost", sizeof "lost" - 1), NO_ERROR);
  EXPECT_EQ(full.CloseWithTimes(access, modification), ERROR_DISK_FULL);
  // The File is closed even when the buffered data could not be written.
  EXPECT_FALSE(full);
}

// The names are kept as a set, so the test checks which names come back but not their order.
struct FindCase {
  const char* pattern;
  uint32_t attributes;
  ApiRet rc;
  std::set<std::string> names;
};

TEST_F(FilesTest, DirectorySearch) {
  // Five bytes, which the search later reports as the size of Readme.TXT.
  m_.Write("C/T/Readme.TXT", "12345");
  m_.Write("C/T/a.txt", "");
  m_.Write("C/T/b.dat", "");
  m_.Write("C/T/noext", "");
  m_.MakeFolder("C/T/SUB");
  // Directory entries are both allowed and required, so every file drops out.
  const uint32_t kDirs = MUST_HAVE_DIRECTORY | FILE_DIRECTORY;
  // "?.*" matches one-letter base names: "noext" has no dot, so it is compared with "?" alone and
  // fails. With FILE_NORMAL no directory is returned, so SUB\\* yields neither "." nor ".." and
  // ends in ERROR_NO_MORE_FILES straight from FindFirst.
  const FindCase cases[] = {
      {"C:\\T\\*.txt", FILE_NORMAL, NO_ERROR, {"Readme.TXT", "a.txt"}},
      {"c:/t/*.TXT", FILE_NORMAL, NO_ERROR, {"Readme.TXT", "a.txt"}},
      {"C:\\T\\?.*", FILE_NORMAL, NO_ERROR, {"a.txt", "b.dat"}},
      {"C:\\T\\*.*", FILE_NORMAL, NO_ERROR, {"Readme.TXT", "a.txt", "b.dat", "noext"}},
      {"C:\\T\\*",
       FILE_DIRECTORY,
       NO_ERROR,
       {".", "..", "Readme.TXT", "a.txt", "b.dat", "noext", "SUB"}},
      {"C:\\T\\*", kDirs, NO_ERROR, {".", "..", "SUB"}},
      {"C:\\*", kDirs, NO_ERROR, {"OS2", "T"}},  // a drive root has no "." and ".."
      {"C:\\T\\README.TXT", FILE_NORMAL, NO_ERROR, {"Readme.TXT"}},
      {"C:\\T\\nothing*", FILE_NORMAL, ERROR_NO_MORE_FILES, {}},
      {"C:\\T\\SUB\\*", FILE_NORMAL, ERROR_NO_MORE_FILES, {}},
      {"C:\\NOPE\\*", FILE_NORMAL, ERROR_PATH_NOT_FOUND, {}},
  };
  for (const auto& c : cases) {
    FindHandle handle = 0;
    FindResult result;
    std::set<std::string> names;
    ApiRet rc = Os().FindFirst(c.pattern, c.attributes, &handle, &result);
    EXPECT_EQ(rc, c.rc) << c.pattern;
    while (rc == NO_ERROR) {
      names.insert(result.name);
      if (result.name == "Readme.TXT") {
        EXPECT_EQ(result.size, 5u);
      }
      if (result.name == "SUB") {
        EXPECT_EQ(result.attributes & FILE_DIRECTORY, FILE_DIRECTORY);
      }
      rc = Os().FindNext(handle, &result);
    }
    EXPECT_EQ(names, c.names) << c.pattern;
    // Once the search is exhausted it keeps reporting the end until FindClose; after that the
    // handle is unknown.
    if (c.rc == NO_ERROR) {
      EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
      EXPECT_EQ(Os().FindNext(handle, &result), ERROR_NO_MORE_FILES);
      EXPECT_EQ(Os().FindClose(handle), NO_ERROR);
      EXPECT_EQ(Os().FindNext(handle, &result), ERROR_INVALID_HANDLE);
    }
  }
}

TEST_F(FilesTest, SearchSkipsLinksLeadingOut) {
  m_.Write("C/T/inside.txt", "");
  // The link points at the machine's host folder, outside the drive; FILE_DIRECTORY is passed so
  // that only the link check can keep it out of the list.
  symlink(m_.host().c_str(), m_.Host("C/T/outside").c_str());
  FindHandle handle = 0;
  FindResult result;
  std::set<std::string> names;
  for (ApiRet rc = Os().FindFirst("C:\\T\\*", FILE_DIRECTORY, &handle, &result); rc == NO_ERROR;
       rc = Os().FindNext(handle, &result)) {
    names.insert(result.name);
  }
  Os().FindClose(handle);
  EXPECT_EQ(names, (std::set<std::string>{".", "..", "inside.txt"}));
}

// A wrapper breaks one call; everything else reaches the machine's services, and the scope puts the
// machine's services back.
TEST_F(FilesTest, WrapperOverridesOneCall) {
  // Only CreateDir is replaced; CopyFile succeeding inside the scope shows that EnvWrapper passes
  // the other calls through.
  struct FullDisk : EnvWrapper {
    ApiRet CreateDir(const std::string&) override { return ERROR_DISK_FULL; }
  } full;
  {
    ScopedEnv scope(&full);
    EXPECT_EQ(Os().CreateDir("C:\\X"), ERROR_DISK_FULL);
    EXPECT_EQ(Os().CopyFile("C:\\CONFIG.SYS", "C:\\CONFIG.BAK", 0), NO_ERROR);
  }
  // Once the scope ends, Os() is the machine again, and a CreateDir that succeeds shows the
  // refused call made no folder.
  EXPECT_EQ(&Os(), &MachineEnv());
  EXPECT_EQ(Os().CreateDir("C:\\X"), NO_ERROR);
}

}  // namespace
}  // namespace platform
