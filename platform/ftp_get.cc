#include "platform/ftp_get.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/files.h"
#include "platform/machine.h"

namespace platform {
namespace {

// Large enough for any file an installer fetches; a server that sends more is
// refused rather than filling memory.
constexpr size_t kMaxDownload = 64u << 20;

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// Host names and addresses only: nothing that could change what the URL means.
bool SafeServer(const std::string& server) {
  if (server.empty()) return false;
  for (char c : server) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' &&
        c != '_' && c != ':' && c != '[' && c != ']') {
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
    if (std::isalnum(u) || u == '/' || u == '.' || u == '-' || u == '_' ||
        u == '~') {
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
  const std::string h = Lower(host);
  if (h.empty() || h == "default" || h == Lower(vendor)) {
    return CurrentMachine().settings.updateServer;
  }
  return host;
}

int FtpGet(const char* host, const char* userid, const char* password,
           const char* account, const char* localFile, const char* remoteFile,
           const char* mode, int transferType) {
  if (localFile == nullptr || remoteFile == nullptr || localFile[0] == '\0')
    return 1;
  const std::string server = FtpServerFor(host != nullptr ? host : "");
  if (!SafeServer(server)) return 1;
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return 1;
  const std::string url = "ftp://" + server + EscapePath(remoteFile);
  std::string data;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(curl, CURLOPT_USERNAME,
                   userid != nullptr ? userid : "anonymous");
  curl_easy_setopt(curl, CURLOPT_PASSWORD, password != nullptr ? password : "");
  if (account != nullptr && account[0] != '\0') {
    curl_easy_setopt(curl, CURLOPT_FTP_ACCOUNT, account);
  }
  curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, transferType == 1 ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &data);
  CURLcode result = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (result != CURLE_OK) return 1;
  const bool append = mode != nullptr && mode[0] == 'a';
  FILE* out = Files().Open(localFile, append ? "ab" : "wb");
  if (out == nullptr) return 1;
  bool ok = std::fwrite(data.data(), 1, data.size(), out) == data.size();
  ok = (std::fclose(out) == 0) && ok;
  return ok ? 0 : 1;
}

}  // namespace platform
