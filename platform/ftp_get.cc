#include "platform/ftp_get.h"

#include <curl/curl.h>  // types and constants only: the library is loaded on use
#include <dlfcn.h>

#include <cctype>
#include <cstdio>
#include <mutex>
#include <string>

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

size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* buffer = static_cast<std::string*>(user);
  size_t bytes = size * count;
  if (buffer->size() + bytes > kMaxDownload) return 0;  // aborts the transfer
  buffer->append(data, bytes);
  return bytes;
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
  const Curl* lib = LoadCurl();
  if (lib == nullptr) return 1;
  CURL* curl = lib->easy_init();
  if (curl == nullptr) return 1;
  const std::string url = "ftp://" + server + EscapePath(remoteFile);
  std::string data;
  lib->easy_setopt(curl, CURLOPT_URL, url.c_str());
  lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
  lib->easy_setopt(curl, CURLOPT_USERNAME, userid != nullptr ? userid : "anonymous");
  lib->easy_setopt(curl, CURLOPT_PASSWORD, password != nullptr ? password : "");
  if (account != nullptr && account[0] != '\0') {
    lib->easy_setopt(curl, CURLOPT_FTP_ACCOUNT, account);
  }
  lib->easy_setopt(curl, CURLOPT_TRANSFERTEXT, transferType == 1 ? 1L : 0L);
  lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
  lib->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  lib->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
  lib->easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  lib->easy_setopt(curl, CURLOPT_WRITEDATA, &data);
  CURLcode result = lib->easy_perform(curl);
  lib->easy_cleanup(curl);
  if (result != CURLE_OK) return 1;
  const bool append = mode != nullptr && mode[0] == 'a';
  File out;
  if (Os().OpenFile(localFile, append ? "ab" : "wb", &out) != NO_ERROR) return 1;
  const bool written = std::fwrite(data.data(), 1, data.size(), out.get()) == data.size();
  const bool closed = out.Close() == NO_ERROR;
  return written && closed ? 0 : 1;
}

}  // namespace platform
