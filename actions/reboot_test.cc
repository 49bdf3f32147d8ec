#include "actions/reboot.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "actions/testing_machine.h"
#include "platform/devices.h"

namespace quarix {
namespace {

using testing_machine::ReadHost;
using testing_machine::ThrowAwayMachine;

// Given the DOS$ device, the restart request ends the process (exit code 0) and
// the machine notes the restart; the call never returns.
TEST(RebootSystem, RestartsThroughDosDevice) {
  ThrowAwayMachine machine("dos = yes\n");
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    RebootSystem();
    _exit(42);  // reached only when the restart returned
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string log = ReadHost(machine.root() + "/reboot.log");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
}

TEST(RebootSystem, WithoutDosDeviceReturnsOpenError) {
  ThrowAwayMachine machine("dos = no\n");
  EXPECT_EQ(RebootSystem(), platform::ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(machine.root() + "/reboot.log"));
}

// A DOS$ that refuses the request: the call returns the close's result quietly.
class RefusingDos : public platform::Devices {
 public:
  platform::ApiRet Open(const std::string& name,
                        platform::DeviceHandle* h) override {
    calls.push_back("open " + name);
    *h = 7;
    return platform::NO_ERROR;
  }
  platform::ApiRet IoCtl(platform::DeviceHandle h, uint32_t category,
                         uint32_t function, const void* parameters,
                         uint32_t parameterLength, void* data,
                         uint32_t dataLength) override {
    calls.push_back("ioctl " + std::to_string(h) + " " +
                    std::to_string(category) + " " + std::to_string(function) +
                    " " + (parameters ? "p" : "-") +
                    std::to_string(parameterLength) + " " + (data ? "d" : "-") +
                    std::to_string(dataLength));
    return platform::ERROR_INVALID_FUNCTION;
  }
  platform::ApiRet Close(platform::DeviceHandle h) override {
    calls.push_back("close " + std::to_string(h));
    return platform::NO_ERROR;
  }
  std::vector<std::string> calls;
};

TEST(RebootSystem, RefusedRequestReturnsQuietly) {
  RefusingDos dos;
  platform::SetDevices(&dos);
  const uint32_t result = RebootSystem();
  platform::SetDevices(nullptr);
  EXPECT_EQ(result, platform::NO_ERROR);
  const std::vector<std::string> expected = {
      "open \\DEV\\DOS$", "ioctl 7 213 171 -0 -0", "close 7"};
  EXPECT_EQ(dos.calls, expected);
}

}  // namespace
}  // namespace quarix
