#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/env.h"
#include "testing/faulty_files.h"
#include "testing/ftp_server.h"
#include "testing/machine.h"

namespace platform {
namespace {

int Listen(int* port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 4) != 0) return -1;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  return fd;
}

// A small FTP server on 127.0.0.1 for one client at a time: login, CWD, passive mode, TYPE, SIZE
// and RETR of the files it is given. A transfer of a file named in `broken` stops after half the
// data with "426" (the connection was lost). Records the user names it saw.
class TinyFtpServer {
 public:
  explicit TinyFtpServer(std::map<std::string, std::string> files,
                         std::set<std::string> broken = {})
      : files_(std::move(files)), broken_(std::move(broken)) {
    listener_ = Listen(&port_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TinyFtpServer() {
    stop_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }
  int port() const { return port_; }
  std::vector<std::string> Users() {
    std::lock_guard<std::mutex> lock(mutex_);
    return users_;
  }

 private:
  static void Send(int fd, const std::string& line) {
    std::string text = line + "\r\n";
    (void)!write(fd, text.data(), text.size());
  }
  static bool ReadLine(int fd, std::string* line) {
    line->clear();
    char c;
    while (read(fd, &c, 1) == 1) {
      if (c == '\n') return true;
      if (c != '\r') *line += c;
    }
    return false;
  }
  void Serve() {
    while (!stop_) {
      int client = accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      Session(client);
      close(client);
    }
  }
  void Session(int client) {
    Send(client, "220 ready");
    std::string line, dir, user;
    int data = -1;
    while (ReadLine(client, &line)) {
      std::string verb = line.substr(0, line.find(' '));
      std::string arg = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
      std::string path = dir.empty() ? arg : dir + "/" + arg;
      if (verb == "USER") {
        std::lock_guard<std::mutex> lock(mutex_);
        users_.push_back(arg);
        Send(client, "331 password please");
      } else if (verb == "PASS") {
        Send(client, "230 logged in");
      } else if (verb == "PWD") {
        Send(client, "257 \"/\"");
      } else if (verb == "CWD") {
        dir = dir.empty() ? arg : dir + "/" + arg;
        Send(client, "250 ok");
      } else if (verb == "TYPE") {
        Send(client, "200 ok");
      } else if (verb == "EPSV" || verb == "PASV") {
        int port = 0;
        if (data >= 0) close(data);
        data = Listen(&port);
        if (verb == "EPSV") {
          Send(client, "229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)");
        } else {
          Send(client, "227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," +
                           std::to_string(port % 256) + ")");
        }
      } else if (verb == "SIZE") {
        auto it = files_.find(path);
        Send(client,
             it == files_.end() ? "550 no such file" : "213 " + std::to_string(it->second.size()));
      } else if (verb == "RETR") {
        auto it = files_.find(path);
        if (it == files_.end() || data < 0) {
          Send(client, "550 no such file");
          continue;
        }
        Send(client, "150 sending");
        int conn = accept(data, nullptr, nullptr);
        const bool broken = broken_.count(path) != 0;
        const size_t size = broken ? it->second.size() / 2 : it->second.size();
        (void)!write(conn, it->second.data(), size);
        close(conn);
        Send(client, broken ? "426 connection closed, transfer aborted" : "226 done");
      } else if (verb == "QUIT") {
        Send(client, "221 bye");
        break;
      } else {
        Send(client, "502 not implemented");
      }
    }
    if (data >= 0) close(data);
  }

  std::map<std::string, std::string> files_;
  std::set<std::string> broken_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> users_;
};

// FTPAPI loaded for one test and freed at its end, so that load counts do not leak between tests.
class FtpApi {
 public:
  FtpApi() {
    void* entry = nullptr;
    if (Os().LoadModule("FTPAPI", &handle_) == NO_ERROR &&
        Os().QueryProcAddr(handle_, "ftpget", &entry) == NO_ERROR) {
      get = reinterpret_cast<FtpGetFunction>(entry);
    }
  }
  ~FtpApi() {
    if (handle_ != 0) Os().FreeModule(handle_);
  }
  FtpGetFunction get = nullptr;

 private:
  ModuleHandle handle_ = 0;
};

// Given update.server pointing at a local server, ftpget for the vendor's host name fetches the
// file into the current directory of the machine.
TEST(FtpGetTest, FetchesFromTheMachinesUpdateServer) {
  TinyFtpServer server(
      std::map<std::string, std::string>{{"update/zudar2.idu", "version=7.2.0\r\n"}});
  quarix::testing::ScopedMachine m(
      {.drives = "C", .ini = "update.server = 127.0.0.1:" + std::to_string(server.port()) + "\n"});
  FtpApi api;
  FtpGetFunction ftpget = api.get;
  ASSERT_NE(ftpget, nullptr);
  EXPECT_EQ(ftpget("ftp.marowin.com", "anonymous", "user@example.com", nullptr, "zudar2.idu",
                   "/update/zudar2.idu", "w", 3),
            0);
  EXPECT_EQ(m.Read("C/zudar2.idu"), "version=7.2.0\r\n");
  EXPECT_EQ(server.Users(), std::vector<std::string>{"anonymous"});

  // A missing remote file fails and leaves the local copy as it was.
  EXPECT_NE(
      ftpget("default", "anonymous", "x@y", nullptr, "C:\\zudar2.idu", "/update/none", "w", 3), 0);
  EXPECT_EQ(m.Read("C/zudar2.idu"), "version=7.2.0\r\n");
}

TEST(FtpGetTest, FailsWithoutAServer) {
  int port = 0;
  int fd = Listen(&port);
  close(fd);  // nothing listens there any more
  quarix::testing::ScopedMachine m(
      {.drives = "C", .ini = "update.server = 127.0.0.1:" + std::to_string(port) + "\n"});
  FtpApi api;
  FtpGetFunction ftpget = api.get;
  ASSERT_NE(ftpget, nullptr);
  EXPECT_NE(ftpget("", "anonymous", "x@y", nullptr, "zudar2.idu", "/update/zudar2.idu", "w", 3), 0);
  EXPECT_FALSE(std::filesystem::exists(m.Host("C/zudar2.idu")));
  // A host name that would change the URL is refused before anything is sent.
  EXPECT_NE(ftpget("evil.example/x?", "anonymous", "x@y", nullptr, "zudar2.idu", "/a", "w", 3), 0);
}

// The names in a host folder.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Given a transfer that breaks off halfway, a local file that cannot be written whole (the disk
// fills up), or one that is read-only, ftpget should fail and leave the earlier copy as it was,
// with no other file beside it; a transfer that works replaces it whole, and mode "a" appends.
TEST(FtpGetTest, LocalFileIsReplacedWholeOrNotAtAll) {
  TinyFtpServer server(
      std::map<std::string, std::string>{{"update/zudar2.idu", "version=7.2.0\r\n"},
                                         {"update/broken.idu", std::string(4096, 'b')}},
      {"update/broken.idu"});
  quarix::testing::ScopedMachine m(
      {.drives = "C", .ini = "update.server = 127.0.0.1:" + std::to_string(server.port()) + "\n"});
  FtpApi api;
  ASSERT_NE(api.get, nullptr);
  auto fetch = [&](const char* mode) {
    return api.get("ftp.marowin.com", "anonymous", "x@y", nullptr, "C:\\zudar2.idu",
                   "/update/zudar2.idu", mode, 3);
  };
  m.Write("C/zudar2.idu", "old copy\n");
  const std::set<std::string> before = Names(m.Host("C"));

  EXPECT_NE(api.get("ftp.marowin.com", "anonymous", "x@y", nullptr, "C:\\zudar2.idu",
                    "/update/broken.idu", "w", 3),
            0);
  EXPECT_EQ(m.Read("C/zudar2.idu"), "old copy\n");
  EXPECT_EQ(Names(m.Host("C")), before);

  // Every file opened for writing is on a full disk: the name is made, as on a disk that has room
  // for names but not for data, and every write fails.
  quarix::testing::FaultyFiles full(quarix::testing::WrittenFile, {.failWriteFrom = 1});
  {
    ScopedEnv env(&full);
    EXPECT_NE(fetch("w"), 0);
  }
  EXPECT_EQ(m.Read("C/zudar2.idu"), "old copy\n");
  EXPECT_EQ(Names(m.Host("C")), before);

  ASSERT_EQ(chmod(m.Host("C/zudar2.idu").c_str(), 0444), 0);
  EXPECT_NE(fetch("w"), 0);
  EXPECT_EQ(m.Read("C/zudar2.idu"), "old copy\n");
  ASSERT_EQ(chmod(m.Host("C/zudar2.idu").c_str(), 0644), 0);

  EXPECT_EQ(fetch("w"), 0);
  EXPECT_EQ(m.Read("C/zudar2.idu"), "version=7.2.0\r\n");
  EXPECT_EQ(fetch("a"), 0);
  EXPECT_EQ(m.Read("C/zudar2.idu"), "version=7.2.0\r\nversion=7.2.0\r\n");
  EXPECT_EQ(Names(m.Host("C")), before);
}

// Given a server that takes the connection and never answers, ftpget should fail after the
// machine's ftpapi.timeout rather than the 60 s default.
TEST(FtpGetTest, SilentServerFailsAfterTheMachinesTimeout) {
  quarix::testing::SilentServer silent;
  quarix::testing::ScopedMachine m(
      {.drives = "C", .ini = "update.server = " + silent.address() + "\nftpapi.timeout = 1\n"});
  FtpApi api;
  ASSERT_NE(api.get, nullptr);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(api.get("", "anonymous", "x@y", nullptr, "zudar2.idu", "/update/zudar2.idu", "w", 3),
            0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_FALSE(std::filesystem::exists(m.Host("C/zudar2.idu")));
}

TEST(ModulesTest, FtpApiFollowsTheMachine) {
  {
    quarix::testing::ScopedMachine m({.drives = "C", .ini = "ftpapi = no\n"});
    ModuleHandle handle = 0;
    EXPECT_EQ(Os().LoadModule("FTPAPI", &handle), ERROR_MOD_NOT_FOUND);
  }
  quarix::testing::ScopedMachine m({.drives = "C"});
  ModuleHandle handle = 0;
  ASSERT_EQ(Os().LoadModule("ftpapi", &handle), NO_ERROR);
  void* entry = nullptr;
  EXPECT_EQ(Os().QueryProcAddr(handle, "ftpput", &entry), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(Os().QueryProcAddr(handle + 1, "ftpget", &entry), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Os().LoadModule("OTHER", &handle), ERROR_MOD_NOT_FOUND);
  ModuleHandle loaded = 0;
  EXPECT_EQ(Os().QueryModuleHandle("FTPAPI", &loaded), NO_ERROR);
  EXPECT_EQ(loaded, handle);
  EXPECT_EQ(Os().FreeModule(handle), NO_ERROR);
  EXPECT_EQ(Os().FreeModule(handle), ERROR_INVALID_HANDLE);
}

TEST(ModulesTest, ModuleHandleQueryUsesModulesLoaded) {
  quarix::testing::ScopedMachine m(
      {.drives = "C", .ini = "modules.loaded = qebpmi.dll, PMMERGE\n"});
  const std::pair<const char*, ApiRet> cases[] = {
      {"QEBPMI.DLL", NO_ERROR},
      {"qebpmi.dll", NO_ERROR},
      {"QEBPMI", NO_ERROR},
      {"PMMERGE.DLL", NO_ERROR},
      {"C:\\OS2\\DLL\\QEBPMI.DLL", NO_ERROR},
      {"QEBPM", ERROR_MOD_NOT_FOUND},
      {"OTHER.DLL", ERROR_MOD_NOT_FOUND},
      {"", ERROR_MOD_NOT_FOUND},
  };
  for (const auto& [name, rc] : cases) {
    ModuleHandle handle = 0;
    EXPECT_EQ(Os().QueryModuleHandle(name, &handle), rc) << name;
  }
  quarix::testing::ScopedMachine none({.drives = "C"});
  ModuleHandle handle = 0;
  EXPECT_EQ(Os().QueryModuleHandle("QEBPMI.DLL", &handle), ERROR_MOD_NOT_FOUND);
}

}  // namespace
}  // namespace platform
