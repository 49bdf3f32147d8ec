/*
 * Runs the built programs as child processes for end-to-end tests and wraps the quarix-machine and
 * quarix-pack commands around that. Every wrapper goes through RunProgram: ChildEnvironment builds
 * the child's environment, then RunProgram spawns the program with a pipe for each output stream,
 * reads both pipes until they close or a deadline passes, and reaps the process. A non-zero exit
 * makes a wrapper call Fail, which throws, so its caller only gets results of runs that succeeded.
 * MachineFile stands apart: it maps an OS/2 path onto the machine folder on the host.
 */
#include "testing/programs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/text.h"

extern char** environ;

namespace quarix::testing {

namespace fs = std::filesystem;

namespace {

// Joins the arguments with single spaces for failure messages, without quoting, so an argument
// that holds a space reads like two arguments.
std::string Describe(const std::vector<std::string>& argv) {
  std::string text;
  for (const auto& a : argv) {
    if (!text.empty()) text += ' ';
    text += a;
  }
  return text;
}

}  // namespace

std::string BuildDir() { return QUARIX_BUILD_DIR; }
std::string SourceDir() { return QUARIX_SOURCE_DIR; }

std::string MakeMachine(const std::string& dir, const std::vector<std::string>& initArgs) {
  std::vector<std::string> argv = {BuildDir() + "/quarix-machine", "init", dir};
  argv.insert(argv.end(), initArgs.begin(), initArgs.end());
  RunResult r = RunProgram(argv);
  if (r.exitCode != 0) {
    // Fail throws, so the folder is only returned after init succeeded; the message puts stderr
    // before stdout.
    Fail(Describe(argv) + " failed with " + std::to_string(r.exitCode) + ": " + r.err + r.out);
  }
  return dir;
}

void SetMachineKey(const std::string& dir, const std::string& key, const std::string& value) {
  std::vector<std::string> argv = {BuildDir() + "/quarix-machine", "set", dir, key, value};
  RunResult r = RunProgram(argv);
  if (r.exitCode != 0) {
    Fail(Describe(argv) + " failed with " + std::to_string(r.exitCode) + ": " + r.err + r.out);
  }
}

std::string MachineDesktop(const std::string& dir) {
  std::vector<std::string> argv = {BuildDir() + "/quarix-machine", "desktop", dir};
  RunResult r = RunProgram(argv);
  if (r.exitCode != 0) {
    Fail(Describe(argv) + " failed with " + std::to_string(r.exitCode) + ": " + r.err + r.out);
  }
  return r.out;
}

ChildEnvironment::ChildEnvironment(const std::map<std::string, std::string>& env) {
  // A std::map keeps one value per name and sorts the names; inherited strings without '=' are
  // dropped, and the test's variables are applied last, so they replace inherited ones.
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    size_t eq = entry.find('=');
    if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [k, v] : env) merged[k] = v;
  for (const auto& [k, v] : merged) entries_.push_back(k + "=" + v);
  // Pointers are taken only once entries_ is complete, because a push_back that reallocated could
  // move short strings' buffers and leave earlier pointers dangling; entries_ must not change
  // afterwards.
  for (std::string& entry : entries_) pointers_.push_back(entry.data());
  pointers_.push_back(nullptr);
}

RunResult RunProgram(const std::vector<std::string>& argv,
                     const std::map<std::string, std::string>& env, int timeoutSeconds) {
  RunResult result;
  if (argv.empty()) Fail("RunProgram without a program");

  ChildEnvironment environment(env);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& s : args) argp.push_back(s.data());
  argp.push_back(nullptr);

  int outPipe[2], errPipe[2];
  // With close-on-exec the child does not inherit the pipe ends themselves; the dup2 actions below
  // give it stdout and stderr as new descriptors without that flag.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) Fail("pipe failed");
  // In its own process group, so that a time-out kills its children too.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // With group 0 the child's pid becomes its group id, so on a time-out kill(-pid) reaches the
  // child and everything it started.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, argp[0], &actions, &attributes, argp.data(), environment.envp());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    close(errPipe[0]);
    close(errPipe[1]);
    Fail("cannot start " + Describe(argv) + ": " + std::strerror(spawned));
  }
  // The parent closes its write ends, or the reads below would never see end of file. They only
  // see it once every process holding a write end has closed it, including programs the child
  // started.
  close(outPipe[1]);
  close(errPipe[1]);

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  bool timedOut = false;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int openPipes = 2;
  while (openPipes > 0) {
    // The poll timeout is recomputed each round from the fixed deadline, so output that keeps
    // arriving cannot stretch the total wait.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      timedOut = true;
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      break;
    }
    int n = poll(fds, 2, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    // Any other poll error stops the reading and keeps what was captured; waitpid below then
    // blocks until the program ends.
    if (n < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --openPipes;
      }
    }
  }
  for (auto& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // A program killed with SIGKILL, as on a time-out, reports 128 + 9 = 137; exitCode stays -1
    // when neither case holds.
    result.exitCode = 128 + WTERMSIG(status);
  }
  if (timedOut) {
    // ADD_FAILURE rather than Fail: the test is marked failed but still gets the partial output
    // back.
    ADD_FAILURE() << Describe(argv) << " still ran after " << timeoutSeconds
                  << " s and was killed; stdout: " << result.out << " stderr: " << result.err;
  }
  return result;
}

std::string BuildInstaller(const std::string& dir, const std::string& manifestToml,
                           const std::vector<std::string>& packArgs) {
  WriteHostFile(dir + "/manifest.toml", manifestToml);
  std::string exe = dir + "/setup.exe";
  std::vector<std::string> argv = {BuildDir() + "/quarix-pack", "build", dir + "/manifest.toml",
                                   "-o", exe};
  argv.insert(argv.end(), packArgs.begin(), packArgs.end());
  RunResult r = RunProgram(argv);
  if (r.exitCode != 0) {
    Fail(Describe(argv) + " failed with " + std::to_string(r.exitCode) + ": " + r.err + r.out);
  }
  return exe;
}

RunResult RunInstaller(const std::string& exe, const std::string& machine,
                       const std::vector<std::string>& args,
                       std::map<std::string, std::string> env) {
  // env is taken by value, so these defaults never reach the caller's map; QUARIX_MACHINE is
  // always set from `machine`, even when env names one.
  env["QUARIX_MACHINE"] = machine;
  if (env.find("QUARIX_DISPLAY") == env.end()) env["QUARIX_DISPLAY"] = "none";
  // Installers built in temporary folders do not have the command processor beside them.
  if (env.find("QUARIX_CMD") == env.end()) env["QUARIX_CMD"] = BuildDir() + "/quarix-cmd";
  std::vector<std::string> argv = {exe};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, env);
}

std::string MachineFile(const std::string& machine, const std::string& os2Path) {
  std::string rest = os2Path;
  std::string host = machine;
  // A drive letter selects the folder of that letter upper-cased ("d:x" goes to D/x); a path
  // without a drive goes to C.
  if (rest.size() >= 2 && rest[1] == ':') {
    host += "/" + platform::UpperAscii(rest.substr(0, 1));
    rest = rest.substr(2);
  } else {
    host += "/C";
  }
  bool matching = true;  // components are matched until the first missing one
  std::vector<std::string> names;
  // Both slash kinds separate components, and the empty components that doubled separators produce
  // are skipped.
  for (char& c : rest) {
    if (c == '/') c = '\\';
  }
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    if (end > start) names.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& name : names) {
    std::string chosen = name;
    if (matching) {
      bool found = false;
      std::error_code ec;
      // Each folder is listed and compared case-insensitively, and an unreadable folder counts as
      // no match. From the first component that is missing onward, every name keeps the case it
      // was given: for C:\OS2\NEW\A.TXT where only C/OS2 exists, the result is
      // MACHINE/C/OS2/NEW/A.TXT, with the OS2 part spelled as it is on disk.
      for (const auto& entry : fs::directory_iterator(host, ec)) {
        if (platform::UpperAscii(entry.path().filename().string()) == platform::UpperAscii(name)) {
          chosen = entry.path().filename().string();
          found = true;
          break;
        }
      }
      matching = found;
    }
    host += "/" + chosen;
  }
  return host;
}

}  // namespace quarix::testing
