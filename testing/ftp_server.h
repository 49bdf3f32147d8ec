// FTP servers on 127.0.0.1 for the tests of the update check and the FTP library.
//
//   FtpServer server;                                   // listens when the constructor returns
//   server.Put("update/zudar2.idu", "version=7.2.0\n");
//   SetMachineKey(machine, "update.server", server.address());
//
// Test threads only. Helpers that cannot do their work fail the test (testing/temp_dir.h's Fail).
#ifndef QUARIX_TESTING_FTP_SERVER_H_
#define QUARIX_TESTING_FTP_SERVER_H_

#include <sys/types.h>

#include <string>

#include "testing/temp_dir.h"

namespace quarix::testing {

// A real anonymous FTP server (Debian's python3-pyftpdlib, run by /usr/bin/python3, the Python the
// package installs for) serving a folder of its own read-only, at a port the system picked. The
// constructor returns once the server listens, and fails the test when it does not within ten
// seconds (the message says why: the server's own error output). The destructor stops it.
class FtpServer {
 public:
  FtpServer();
  ~FtpServer();
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  int port() const { return port_; }
  // "127.0.0.1:PORT", as machine.ini's update.server takes it.
  std::string address() const;
  // Writes a file under the served folder ("update/zudar2.idu"), creating its folders; replaces an
  // existing one. The server serves the new contents from its next transfer on.
  void Put(const std::string& relative, const std::string& content) const;
  // The contents the file gets once it has been sent: the next transfer of the file serves them.
  void PutNext(const std::string& relative, const std::string& content) const;
  // The command lines the server has received so far, one a line ("USER anonymous", "TYPE I"...).
  std::string Commands() const;

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A socket on 127.0.0.1 that listens and never accepts: a client's connection is made (by the
// system, through the listen queue) and then nothing ever answers it.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  int port() const { return port_; }
  std::string address() const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A port on 127.0.0.1 at which nothing listens (taken from the system and given back).
int UnusedPort();

}  // namespace quarix::testing

#endif  // QUARIX_TESTING_FTP_SERVER_H_
