// The session service of the emulated machine: CMD.EXE sessions run quarix-cmd as invisible child
// processes; a watcher thread writes each child's end into its termination queue.
#include "platform/sessions.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/machine.h"
#include "platform/machine_env.h"
#include "platform/paths.h"
#include "platform/sessions_queues.h"
#include "platform/text.h"

extern char** environ;

namespace platform {
namespace {

bool IsFile(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsProgram(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// The command processor stand-in: $QUARIX_CMD; else quarix-cmd beside this program, or one folder
// up (installers built into a folder below the programs, as the demo is); else on PATH. Empty when
// there is none.
std::string CommandProcessorPath() {
  if (const char* configured = std::getenv("QUARIX_CMD"); configured && *configured) {
    return configured;
  }
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    self[n] = '\0';
    std::string dir(self);
    dir.erase(dir.rfind('/'));
    for (int up = 0; up < 2 && !dir.empty(); ++up) {
      if (IsProgram(dir + "/quarix-cmd")) return dir + "/quarix-cmd";
      dir.erase(dir.rfind('/'));
    }
  }
  if (const char* path = std::getenv("PATH")) {
    std::string list = path;
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      const std::string candidate = list.substr(start, end - start) + "/quarix-cmd";
      if (end > start && IsProgram(candidate)) return candidate;
      start = end + 1;
    }
  }
  return "";
}

// The parameter text as CMD.EXE splits it: blanks separate words, double quotes group them. No
// shell sees it.
std::vector<std::string> SplitParameters(const char* text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '"') {
      quoted = !quoted;
      inWord = true;
      word += *p;
    } else if ((*p == ' ' || *p == '\t') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += *p;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// The installer's current drive and directory, "C:\VORN\disk", for the child to start in.
std::string CurrentDirectory() {
  const uint32_t drive = MachineEnv().QueryCurrentDisk();
  std::string dir;
  MachineEnv().QueryCurrentDir(drive, &dir);
  return std::string(1, static_cast<char>('A' + drive - 1)) + ":\\" + dir;
}

std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "QUARIX_MACHINE=", 15) == 0) continue;
    if (std::strncmp(*e, "QUARIX_CURRENT_DIR=", 19) == 0) continue;
    env.emplace_back(*e);
  }
  env.push_back("QUARIX_MACHINE=" + CurrentMachine().root);
  env.push_back("QUARIX_CURRENT_DIR=" + CurrentDirectory());
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::atomic<uint32_t> g_nextSession{1};

}  // namespace

ApiRet MachineServices::CreateQueue(QueueHandle* queue, uint32_t flags, const std::string& name) {
  return OpenQueue(name, queue);
}

ApiRet MachineServices::StartSession(const StartData& data, uint32_t* sessionId, uint32_t* pid) {
  if (data.pgmName == nullptr || !EqualsIgnoringCase(data.pgmName, "CMD.EXE")) {
    return ERROR_FILE_NOT_FOUND;
  }
  // CMD.EXE is installed when the boot drive has its marker.
  std::string marker;
  const std::string markerPath = std::string(1, CurrentMachine().settings.boot) + ":\\OS2\\CMD.EXE";
  if (ResolvePath(markerPath, &marker) != NO_ERROR || !IsFile(marker)) {
    return ERROR_FILE_NOT_FOUND;
  }
  const std::string program = CommandProcessorPath();
  if (program.empty() || access(program.c_str(), X_OK) != 0) return ERROR_FILE_NOT_FOUND;
  QueueHandle queue = 0;
  if (data.termQ != nullptr && *data.termQ) {
    queue = FindQueue(data.termQ);
    if (queue == 0) return ERROR_QUE_NAME_NOT_EXIST;
  }

  std::vector<std::string> args{program};
  for (auto& word : SplitParameters(data.pgmInputs)) args.push_back(word);
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> argv = Pointers(args), envp = Pointers(env);

  // Invisible: no terminal; what the session prints is kept in the machine.
  const std::string log = CurrentMachine().root + "/sessions.log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  const int error =
      posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return FromErrno(error);

  const uint32_t id = g_nextSession++;
  *sessionId = id;
  *pid = static_cast<uint32_t>(child);
  std::thread([child, id, queue] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const uint16_t code =
        static_cast<uint16_t>(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    // The notification the session manager writes: session id and result code.
    const uint16_t how = WIFEXITED(status) ? kSessionEndedNormally : kSessionEndedAbnormally;
    const uint16_t element[3] = {static_cast<uint16_t>(id), code, how};
    if (queue != 0) WriteQueue(queue, static_cast<uint32_t>(child), element, sizeof element);
  }).detach();
  return NO_ERROR;
}

ApiRet MachineServices::ReadQueue(QueueHandle queue, RequestData* request, uint32_t* length,
                                  void** element, uint32_t elementCode, uint32_t wait,
                                  uint8_t* priority) {
  if (priority) *priority = 0;
  return TakeElement(queue, wait == DCWW_WAIT, request, length, element);
}

ApiRet MachineServices::FreeMem(void* memory) {
  if (memory == nullptr) return ERROR_INVALID_PARAMETER;
  std::free(memory);
  return NO_ERROR;
}

ApiRet MachineServices::CloseQueue(QueueHandle queue) { return CloseQueueHandle(queue); }

}  // namespace platform
