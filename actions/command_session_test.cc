#include "actions/command_session.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/install_context.h"
#include "payload/extract.h"
#include "platform/env.h"
#include "testing/child.h"
#include "testing/host_files.h"
#include "testing/installer.h"

namespace quarix {
namespace {

using quarix::testing::InstallerMachine;

constexpr char kMessage332[] =
    "Error 332 while attempting to run SETUP.CMD! Please run \"setup qeb\" from the disk directory "
    "manually.\n";

// A session service whose calls fail as a test says, recording what it was given.
class FakeSessions : public platform::EnvWrapper {
 public:
  platform::ApiRet createRc = 0, startRc = 0, readRc = 0;
  platform::StartData started;
  std::string startedInputs, startedQueue, createdName;
  bool startCalled = false, closed = false, freed = false;
  // The session's end as the session manager reports it: id, result code, how it ended.
  uint16_t element[3] = {1, 0, platform::kSessionEndedNormally};

  platform::ApiRet CreateQueue(platform::QueueHandle* queue, uint32_t flags,
                               const std::string& name) override {
    createdName = name;
    *queue = 9;
    return createRc;
  }
  platform::ApiRet StartSession(const platform::StartData& data, uint32_t*, uint32_t*) override {
    startCalled = true;
    started = data;
    startedInputs = data.pgmInputs ? data.pgmInputs : "";
    startedQueue = data.termQ ? data.termQ : "";
    return startRc;
  }
  platform::ApiRet ReadQueue(platform::QueueHandle, platform::RequestData*, uint32_t* length,
                             void** out, uint32_t, uint32_t wait, uint8_t*) override {
    EXPECT_EQ(wait, platform::DCWW_WAIT);
    *length = sizeof element;
    *out = element;
    return readRc;
  }
  platform::ApiRet FreeMem(void* memory) override {
    freed = memory == element;
    return 0;
  }
  platform::ApiRet CloseQueue(platform::QueueHandle queue) override {
    closed = queue == 9;
    return 0;
  }
};

int RunCaptured(const char* parameters, std::string* printed) {
  InstallContext ctx;
  ::testing::internal::CaptureStdout();
  const int result = RunCommandSession(ctx, parameters);
  *printed = ::testing::internal::GetCapturedStdout();
  return result;
}

// Given each call of the sequence failing in turn, we should name the first failing code, close a
// queue we created, and return 1; with none failing, 0 and no message.
TEST(RunCommandSessionTest, ReportsTheFirstFailingCall) {
  InstallerMachine machine;
  struct Case {
    platform::ApiRet create, start, read;
    uint16_t resultCode, how;  // the session's end
    int result;
    const char* message;
    bool startCalled, closed, freed;
  } cases[] = {
      {0, 0, 0, 0, platform::kSessionEndedNormally, 0, "", true, true, true},
      // A setup command file that fails is not ours to judge.
      {0, 0, 0, 3, platform::kSessionEndedNormally, 0, "", true, true, true},
      {332, 0, 0, 0, platform::kSessionEndedNormally, 1, kMessage332, false, false, false},
      {0, 2, 0, 0, platform::kSessionEndedNormally, 1,
       "Error 2 while attempting to run SETUP.CMD! Please run \"setup qeb\" from the disk "
       "directory manually.\n",
       true, true, false},
      {0, 0, 337, 0, platform::kSessionEndedNormally, 1,
       "Error 337 while attempting to run SETUP.CMD! Please run \"setup qeb\" from the disk "
       "directory manually.\n",
       true, true, false},
      // The command processor crashed (signal 11): the setup did not run to its end.
      {0, 0, 0, 139, platform::kSessionEndedAbnormally, 1,
       "Error 139 while attempting to run SETUP.CMD! Please run \"setup qeb\" from the disk "
       "directory manually.\n",
       true, true, true},
  };
  for (const Case& c : cases) {
    FakeSessions fake;
    fake.createRc = c.create;
    fake.startRc = c.start;
    fake.readRc = c.read;
    fake.element[1] = c.resultCode;
    fake.element[2] = c.how;
    platform::ScopedEnv scope(&fake);
    std::string printed;
    EXPECT_EQ(RunCaptured("/c C:\\VORN\\disk\\setup.cmd qeb /u", &printed), c.result);
    EXPECT_EQ(printed, c.message);
    EXPECT_EQ(fake.startCalled, c.startCalled);
    EXPECT_EQ(fake.closed, c.closed);
    EXPECT_EQ(fake.freed, c.freed);
    EXPECT_EQ(fake.createdName, "\\QUEUES\\CHILD.QUE");
    if (c.startCalled) {
      EXPECT_EQ(fake.started.length, 60);
      EXPECT_EQ(fake.started.related, platform::SSF_RELATED_CHILD);
      EXPECT_EQ(fake.started.fgBg, platform::SSF_FGBG_BACK);
      EXPECT_EQ(std::string(fake.started.pgmName), "CMD.EXE");
      EXPECT_EQ(fake.startedInputs, "/c C:\\VORN\\disk\\setup.cmd qeb /u");
      EXPECT_EQ(fake.startedQueue, "\\QUEUES\\CHILD.QUE");
      EXPECT_EQ(fake.started.sessionType, platform::SSF_TYPE_WINDOWABLEVIO);
      EXPECT_EQ(fake.started.pgmControl, platform::SSF_CONTROL_INVISIBLE);
      EXPECT_EQ(fake.started.objectBuffLen, 256u);
    }
  }
}

// The real service over a machine: the command processor runs the batch file in the current
// directory, and its failure is not ours.
class RealSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QUARIX_CMD", (std::string(QUARIX_BUILD_DIR) + "/quarix-cmd").c_str(), 1);
    std::filesystem::create_directories(machine_.HostOf("C:\\VORN\\disk"));
    quarix::testing::WriteHostFile(machine_.HostOf("C:\\VORN\\disk") + "/setup.cmd",
                                   "@echo off\r\necho setup %1 %2> ..\\done.txt\r\n"
                                   "echo ran setup\r\nexit 3\r\n");
    ChangeDriveAndDirectory(machine_.ctx().env(), "C:\\VORN\\disk");
  }
  std::string LockFile() const { return machine_.root() + "/queues/QUEUES_CHILD.QUE.lock"; }
  InstallerMachine machine_;
};

TEST_F(RealSessionTest, RunsTheBatchFileAndWaitsForItsEnd) {
  std::string printed;
  EXPECT_EQ(RunCaptured("/c C:\\VORN\\disk\\setup.cmd qeb /u", &printed), 0);
  EXPECT_EQ(printed, "");
  // The child had ended when the call returned: its file is complete.
  EXPECT_EQ(quarix::testing::ReadHostFile(machine_.HostOf("C:\\VORN\\done.txt")),
            "setup qeb /u\r\n");
  EXPECT_EQ(quarix::testing::ReadHostFile(machine_.root() + "/sessions.log"), "ran setup\n");
  EXPECT_FALSE(std::filesystem::exists(LockFile()));  // the name is free again
}

// Given the queue name held by another live process, we should get the duplicate-name code and
// start nothing; a name left by a process that has ended is taken over.
TEST_F(RealSessionTest, QueueNameHeldByAnotherProcess) {
  std::filesystem::create_directories(machine_.root() + "/queues");
  quarix::testing::WriteHostFile(LockFile(), std::to_string(getppid()) + "\n");
  std::string printed;
  EXPECT_EQ(RunCaptured("/c C:\\VORN\\disk\\setup.cmd qeb /u", &printed), 1);
  EXPECT_EQ(printed, kMessage332);
  EXPECT_FALSE(std::filesystem::exists(machine_.HostOf("C:\\VORN\\done.txt")));

  const pid_t ended = quarix::testing::StartChild([] { return 0; });
  ASSERT_EQ(quarix::testing::WaitChild(ended), 0);
  quarix::testing::WriteHostFile(LockFile(), std::to_string(ended) + "\n");
  EXPECT_EQ(RunCaptured("/c C:\\VORN\\disk\\setup.cmd qeb /u", &printed), 0);
  EXPECT_TRUE(std::filesystem::exists(machine_.HostOf("C:\\VORN\\done.txt")));
}

// Given a machine without CMD.EXE on its boot drive, the session cannot start.
TEST_F(RealSessionTest, MissingCommandProcessor) {
  std::filesystem::remove(machine_.HostOf("C:\\OS2\\CMD.EXE"));
  std::string printed;
  EXPECT_EQ(RunCaptured("/c C:\\VORN\\disk\\setup.cmd qeb /u", &printed), 1);
  EXPECT_EQ(printed,
            "Error 2 while attempting to run SETUP.CMD! Please run \"setup qeb\" from the disk "
            "directory manually.\n");
  EXPECT_FALSE(std::filesystem::exists(LockFile()));
}

}  // namespace
}  // namespace quarix
