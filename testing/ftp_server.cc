/*
 * Runs a real FTP server as a child process, plus two endpoints with no server behind them, for
 * tests. FtpServer makes a root folder in its TempDir, spawns the system Python with the server
 * script, that root and a command-log path, and takes the port from the first line the child
 * writes to a pipe. Put, PutNext and Commands then work on files in that same TempDir.
 * SilentServer binds and listens on a loopback port the system picks, and UnusedPort binds such a
 * port and closes it again.
 */
#include "testing/ftp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "testing/host_files.h"
#include "testing/programs.h"

// Passed to posix_spawn, so the child gets this process's environment.
extern char** environ;

namespace quarix::testing {

namespace {

// The Python that Debian's python3-pyftpdlib is installed for; another python3 earlier on PATH
// (a version manager's) would not find the package.
constexpr char kSystemPython[] = "/usr/bin/python3";
// How long the constructor waits for the child's first line before it kills the child and fails.
constexpr auto kStartTimeout = std::chrono::seconds(10);

// A TCP socket bound to a port of 127.0.0.1 that the system picks; -1 on failure.
int BindLoopback(int* port) {
  // SOCK_CLOEXEC keeps this socket out of the programs the test process later spawns.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The address was zeroed, so its port is 0 and the kernel picks a free one; getsockname reads
  // back which one it chose.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(address.sin_port);
  return fd;
}

void StopProcess(pid_t pid) {
  if (pid <= 0) return;
  // SIGKILL cannot be caught; the wait then reaps the child so no zombie stays behind, retrying
  // only when a signal interrupts it.
  kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Reads the first line the child writes to `fd`, waiting until `deadline`. Empty when none came.
std::string ReadFirstLine(int fd, std::chrono::steady_clock::time_point deadline) {
  std::string text;
  // The line can arrive split over several reads, so reading goes on until a newline is in the
  // text.
  while (text.find('\n') == std::string::npos) {
    // The time left is worked out again on each pass so the waits together end at the deadline;
    // with a 10 s deadline and 3 s already spent, poll gets 7000 ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return "";
    pollfd p{fd, POLLIN, 0};
    const int n = poll(&p, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "";
    char buffer[64];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return "";  // the child ended, or closed its output, without a line
    text.append(buffer, static_cast<size_t>(got));
  }
  // Only the text before the first newline is returned; anything read after it is dropped.
  return text.substr(0, text.find('\n'));
}

}  // namespace

FtpServer::FtpServer() {
  const std::string root = dir_.path + "/root";
  const std::string errors = dir_.path + "/server.err";
  std::error_code error;
  std::filesystem::create_directories(root, error);
  if (error) Fail("cannot make " + root + ": " + error.message());

  int out[2];
  // Both ends are close-on-exec; the child still gets the write end, because the dup2 below copies
  // it to fd 1, which does not inherit the flag.
  if (pipe2(out, O_CLOEXEC) != 0) Fail(std::string("pipe: ") + std::strerror(errno));
  std::vector<std::string> args = {kSystemPython, SourceDir() + "/testing/ftp_server.py", root,
                                   dir_.path + "/commands.log"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdin is /dev/null, stdout is the pipe, and stderr goes to server.err so that a failed start
  // can quote it.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int spawned = posix_spawn(&pid_, kSystemPython, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that a child which exits without a line gives end of file
  // at once instead of a wait until the deadline.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    // With pid_ at -1, StopProcess in the destructor does nothing.
    pid_ = -1;
    Fail(std::string("cannot start ") + kSystemPython + ": " + std::strerror(spawned));
  }
  const std::string line = ReadFirstLine(out[0], std::chrono::steady_clock::now() + kStartTimeout);
  close(out[0]);
  // atoi gives 0 for an empty or non-numeric line, which the range check below rejects.
  port_ = std::atoi(line.c_str());
  if (port_ <= 0 || port_ > 65535) {
    StopProcess(pid_);
    pid_ = -1;
    const std::string why = HostFileExists(errors) ? ReadHostFile(errors) : "";
    Fail("the FTP server (python3-pyftpdlib) did not start listening within 10 s: " + why);
  }
}

FtpServer::~FtpServer() { StopProcess(pid_); }

std::string FtpServer::address() const { return "127.0.0.1:" + std::to_string(port_); }

void FtpServer::Put(const std::string& relative, const std::string& content) const {
  WriteHostFile(dir_.path + "/root/" + relative, content);
}

void FtpServer::PutNext(const std::string& relative, const std::string& content) const {
  // The contents go to the same relative path with ".next" appended, e.g. "update/a.idu.next", in
  // the served folder.
  WriteHostFile(dir_.path + "/root/" + relative + ".next", content);
}

std::string FtpServer::Commands() const {
  const std::string log = dir_.path + "/commands.log";
  return HostFileExists(log) ? ReadHostFile(log) : "";
}

SilentServer::SilentServer() {
  fd_ = BindLoopback(&port_);
  // If BindLoopback failed, errno is still the one its failing socket, bind or getsockname call
  // set.
  if (fd_ < 0 || listen(fd_, 16) != 0) Fail(std::string("listen: ") + std::strerror(errno));
}

SilentServer::~SilentServer() {
  if (fd_ >= 0) close(fd_);
}

std::string SilentServer::address() const { return "127.0.0.1:" + std::to_string(port_); }

int UnusedPort() {
  int port = 0;
  const int fd = BindLoopback(&port);
  if (fd < 0) Fail(std::string("bind: ") + std::strerror(errno));
  // The socket is closed before returning, so nothing is left listening on the port.
  close(fd);
  return port;
}

}  // namespace quarix::testing
