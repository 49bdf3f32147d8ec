#include "platform/ftp_get.h"

#include <curl/curl.h>  // types and constants only: the library is loaded on use
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/env.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace platform {
namespace {

// Large enough for any file an installer fetches; a server that sends more is refused rather than
// filling memory.
constexpr size_t kMaxDownload = 64u << 20;

// Host names and addresses only: nothing that could change what the URL means.
bool SafeServer(const std::string& server) {
  if (server.empty()) return false;
  for (char c : server) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_' &&
        c != ':' && c != '[' && c != ']') {
      return false;
    }
  }
  return true;
}

std::string EscapePath(const std::string& remote) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string path;
  for (char c : remote) {
    unsigned char u = static_cast<unsigned char>(c == '\\' ? '/' : c);
    if (std::isalnum(u) || u == '/' || u == '.' || u == '-' || u == '_' || u == '~') {
      path += static_cast<char>(u);
    } else {
      path += '%';
      path += kHex[u >> 4];
      path += kHex[u & 15];
    }
  }
  if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');
  return path;
}

// The few libcurl functions FtpGet calls. The library is loaded on the first download rather than
// linked: linking it makes every start of every program pay for mapping the dozens of libraries it
// depends on, and only "ftpget" needs it.
struct Curl {
  CURLcode (*global_init)(long flags) = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL* curl, CURLoption option, ...) = nullptr;
  CURLcode (*easy_perform)(CURL* curl) = nullptr;
  void (*easy_cleanup)(CURL* curl) = nullptr;
};

template <typename F>
bool Bind(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  return function != nullptr;
}

// Loads libcurl and initialises it, once per process (thread-safe). Returns nullptr when the
// library or one of its functions is missing; the handle is never closed.
const Curl* LoadCurl() {
  static Curl curl;
  static const Curl* loaded = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    Curl c;
    if (!Bind(library, "curl_global_init", c.global_init) ||
        !Bind(library, "curl_easy_init", c.easy_init) ||
        !Bind(library, "curl_easy_setopt", c.easy_setopt) ||
        !Bind(library, "curl_easy_perform", c.easy_perform) ||
        !Bind(library, "curl_easy_cleanup", c.easy_cleanup) ||
        c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      dlclose(library);
      return;
    }
    curl = c;
    loaded = &curl;
  });
  return loaded;
}

// The longest a connection may take to be made, and a transfer may stall, unless the machine's
// ftpapi.timeout is shorter.
constexpr long kConnectSeconds = 10;
constexpr long kStallSeconds = 30;

size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* buffer = static_cast<std::string*>(user);
  size_t bytes = size * count;
  if (buffer->size() + bytes > kMaxDownload) return 0;  // aborts the transfer
  buffer->append(data, bytes);
  return bytes;
}

struct Transfer {
  std::string url, userid, password, account;
  bool text = false;  // ASCII rather than binary
  long limitSeconds = 60;
};

// Fetches the URL into *data. False on any failure, also when libcurl cannot be loaded.
bool Download(const Transfer& t, std::string* data) {
  const Curl* lib = LoadCurl();
  if (lib == nullptr) return false;
  CURL* curl = lib->easy_init();
  if (curl == nullptr) return false;
  lib->easy_setopt(curl, CURLOPT_URL, t.url.c_str());
  lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
  lib->easy_setopt(curl, CURLOPT_USERNAME, t.userid.c_str());
  lib->easy_setopt(curl, CURLOPT_PASSWORD, t.password.c_str());
  if (!t.account.empty()) lib->easy_setopt(curl, CURLOPT_FTP_ACCOUNT, t.account.c_str());
  lib->easy_setopt(curl, CURLOPT_TRANSFERTEXT, t.text ? 1L : 0L);
  lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(t.limitSeconds, kConnectSeconds));
  lib->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  lib->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::min(t.limitSeconds, kStallSeconds));
  lib->easy_setopt(curl, CURLOPT_TIMEOUT, t.limitSeconds);
  lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  lib->easy_setopt(curl, CURLOPT_WRITEDATA, data);
  const CURLcode result = lib->easy_perform(curl);
  lib->easy_cleanup(curl);
  return result == CURLE_OK;
}

// Reads a whole file of the machine into *content; a missing file is empty.
bool ReadWhole(const std::string& path, std::string* content) {
  content->clear();
  File in;
  const ApiRet rc = Os().OpenFile(path, "rb", &in);
  if (rc == ERROR_FILE_NOT_FOUND) return true;
  if (rc != NO_ERROR) return false;
  return in.ReadAll(content) == NO_ERROR;
}

// Puts data into localFile (after its old contents when appending) so that the file is either as
// it was or whole, never half-written: the new file is written beside it under a name of its own
// and then renamed over it. False, with localFile unchanged and nothing left beside it, when any
// step fails.
bool WriteWhole(const std::string& localFile, const std::string& data, bool append) {
  // The rename would replace what writing in place is refused for.
  FileStatus status;
  if (Os().QueryPathInfo(localFile, &status) == NO_ERROR &&
      (status.isDirectory || status.readOnly)) {
    return false;
  }
  std::string content;
  if (append && !ReadWhole(localFile, &content)) return false;
  content += data;
  static std::atomic<unsigned> counter{0};
  const std::string temporary =
      localFile + ".~" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1) + 1);
  File out;
  if (Os().OpenFile(temporary, "wb", &out) != NO_ERROR) return false;
  const bool written = out.Write(content.data(), content.size()) == NO_ERROR;
  const bool closed = out.Close() == NO_ERROR;
  if (written && closed && Os().MoveReplace(temporary, localFile) == NO_ERROR) return true;
  Os().DeleteFile(temporary);
  return false;
}

}  // namespace

std::string FtpServerFor(const std::string& host) {
  const std::string vendor = MachineSettings{}.updateServer;
  const std::string h = LowerAscii(host);
  if (h.empty() || h == "default" || h == LowerAscii(vendor)) {
    return CurrentMachine().settings.updateServer;
  }
  return host;
}

int FtpGet(const char* host, const char* userid, const char* password, const char* account,
           const char* localFile, const char* remoteFile, const char* mode, int transferType) {
  if (localFile == nullptr || remoteFile == nullptr || localFile[0] == '\0') return 1;
  const std::string server = FtpServerFor(host != nullptr ? host : "");
  if (!SafeServer(server)) return 1;
  const Transfer transfer{.url = "ftp://" + server + EscapePath(remoteFile),
                          .userid = userid != nullptr ? userid : "anonymous",
                          .password = password != nullptr ? password : "",
                          .account = account != nullptr ? account : "",
                          .text = transferType == 1,
                          .limitSeconds = CurrentMachine().settings.ftpTimeoutSeconds};
  std::string data;
  // libcurl, and the libraries it loads on its first use, need more stack than the caller may have
  // (the installer's workers run on 32 KiB): the download runs on a thread of the system's usual
  // size while the caller waits for it.
  bool downloaded = false;
  try {
    std::thread thread([&] { downloaded = Download(transfer, &data); });
    thread.join();
  } catch (const std::system_error&) {
    return 1;  // no thread: the call fails like a failed transfer
  }
  if (!downloaded) return 1;
  const bool append = mode != nullptr && mode[0] == 'a';
  return WriteWhole(localFile, data, append) ? 0 : 1;
}

}  // namespace platform
