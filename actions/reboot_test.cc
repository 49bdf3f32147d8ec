#include "actions/reboot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/env.h"
#include "testing/host_files.h"
#include "testing/installer.h"

namespace quarix {
namespace {

using quarix::testing::LoggedMachine;
using quarix::testing::ReadHostFile;

// How a request to end the process shows in a test: as an exception out of the call.
struct ProcessEnded {
  int exitCode;
};

// Given the DOS$ device, the restart request ends the process (exit code 0) and the machine notes
// the restart; the call never returns.
TEST(RebootSystem, RestartsThroughDosDevice) {
  LoggedMachine machine({.ini = "dos = yes\n", .bare = true});
  platform::SetProcessEnd([](int exitCode) { throw ProcessEnded{exitCode}; });
  try {
    RebootSystem();
    ADD_FAILURE() << "the restart returned";
  } catch (const ProcessEnded& ended) {
    EXPECT_EQ(ended.exitCode, 0);
  }
  platform::SetProcessEnd(nullptr);
  const std::string log = ReadHostFile(machine.root() + "/reboot.log");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
}

TEST(RebootSystem, WithoutDosDeviceReturnsOpenError) {
  LoggedMachine machine({.ini = "dos = no\n", .bare = true});
  EXPECT_EQ(RebootSystem(), platform::ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(machine.root() + "/reboot.log"));
}

// A DOS$ that refuses the request: the call returns the close's result quietly.
class RefusingDos : public platform::EnvWrapper {
 public:
  platform::ApiRet OpenDevice(const std::string& name, platform::DeviceHandle* h) override {
    calls.push_back("open " + name);
    *h = 7;
    return platform::NO_ERROR;
  }
  platform::ApiRet DevIoCtl(platform::DeviceHandle h, uint32_t category, uint32_t function,
                            const void* parameters, uint32_t parameterLength, void* data,
                            uint32_t dataLength) override {
    calls.push_back("ioctl " + std::to_string(h) + " " + std::to_string(category) + " " +
                    std::to_string(function) + " " + (parameters ? "p" : "-") +
                    std::to_string(parameterLength) + " " + (data ? "d" : "-") +
                    std::to_string(dataLength));
    return platform::ERROR_INVALID_FUNCTION;
  }
  platform::ApiRet CloseDevice(platform::DeviceHandle h) override {
    calls.push_back("close " + std::to_string(h));
    return platform::NO_ERROR;
  }
  std::vector<std::string> calls;
};

TEST(RebootSystem, RefusedRequestReturnsQuietly) {
  RefusingDos dos;
  uint32_t result;
  {
    platform::ScopedEnv scope(&dos);
    result = RebootSystem();
  }
  EXPECT_EQ(result, platform::NO_ERROR);
  const std::vector<std::string> expected = {"open \\DEV\\DOS$", "ioctl 7 213 171 -0 -0",
                                             "close 7"};
  EXPECT_EQ(dos.calls, expected);
}

}  // namespace
}  // namespace quarix
