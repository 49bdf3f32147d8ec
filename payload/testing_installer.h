// Fixtures for the unit tests of the payload and the install run: ZIP archives
// written byte by byte (so a test can break exactly one thing in them),
// installer files assembled from a stub and packages, and a throw-away machine
// made the process's machine with a fresh InstallState for an unattended run.
#ifndef QUARIX_PAYLOAD_TESTING_INSTALLER_H_
#define QUARIX_PAYLOAD_TESTING_INSTALLER_H_

#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/install_state.h"
#include "payload/extract.h"
#include "platform/machine.h"
#include "platform/paths.h"

namespace quarix::testing_installer {

struct ZipEntry {
  std::string name;
  std::string data;
  bool deflate = false;
  // Entry date: 2021-06-15 10:20:30 unless set.
  int year = 2021, month = 6, day = 15, hour = 10, minute = 20, second = 30;
  bool corruptData =
      false;  // flips one byte of the stored data after the CRC is taken
};

struct ZipOptions {
  // Entry count the end record claims; -1 for the real count.
  int claimedEntries = -1;
};

inline void Put16(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>(v & 0xff));
  out->push_back(static_cast<char>((v >> 8) & 0xff));
}
inline void Put32(std::string* out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

inline std::string RawDeflate(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A complete ZIP archive whose offsets count from its first byte.
inline std::string MakeZip(const std::vector<ZipEntry>& entries,
                           ZipOptions options = {}) {
  std::string zip, central;
  for (const ZipEntry& e : entries) {
    const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                               static_cast<uInt>(e.data.size()));
    std::string stored = e.deflate ? RawDeflate(e.data) : e.data;
    if (e.corruptData && !stored.empty()) stored[stored.size() / 2] ^= 0x01;
    const uint32_t dosTime = (e.hour << 11) | (e.minute << 5) | (e.second / 2);
    const uint32_t dosDate = ((e.year - 1980) << 9) | (e.month << 5) | e.day;
    const uint32_t offset = static_cast<uint32_t>(zip.size());
    Put32(&zip, 0x04034b50);
    Put16(&zip, 20);
    Put16(&zip, 0);
    Put16(&zip, e.deflate ? 8 : 0);
    Put16(&zip, dosTime);
    Put16(&zip, dosDate);
    Put32(&zip, crc);
    Put32(&zip, static_cast<uint32_t>(stored.size()));
    Put32(&zip, static_cast<uint32_t>(e.data.size()));
    Put16(&zip, static_cast<uint32_t>(e.name.size()));
    Put16(&zip, 0);
    zip += e.name;
    zip += stored;

    Put32(&central, 0x02014b50);
    Put16(&central, 20);
    Put16(&central, 20);
    Put16(&central, 0);
    Put16(&central, e.deflate ? 8 : 0);
    Put16(&central, dosTime);
    Put16(&central, dosDate);
    Put32(&central, crc);
    Put32(&central, static_cast<uint32_t>(stored.size()));
    Put32(&central, static_cast<uint32_t>(e.data.size()));
    Put16(&central, static_cast<uint32_t>(e.name.size()));
    Put16(&central, 0);
    Put16(&central, 0);
    Put16(&central, 0);
    Put16(&central, 0);
    Put32(&central, (!e.name.empty() && e.name.back() == '/') ? 0x10 : 0);
    Put32(&central, offset);
    central += e.name;
  }
  const uint32_t centralOffset = static_cast<uint32_t>(zip.size());
  zip += central;
  const uint32_t count = options.claimedEntries >= 0
                             ? static_cast<uint32_t>(options.claimedEntries)
                             : static_cast<uint32_t>(entries.size());
  Put32(&zip, 0x06054b50);
  Put16(&zip, 0);
  Put16(&zip, 0);
  Put16(&zip, count);
  Put16(&zip, count);
  Put32(&zip, static_cast<uint32_t>(central.size()));
  Put32(&zip, centralOffset);
  Put16(&zip, 0);
  return zip;
}

struct Package {
  std::string zip;
  int entryCount =
      -1;  // written into the segment; -1 counts nothing and writes 0
};

// Stub bytes, the header marker and text, then one segment per package. The
// markers are put together at run time so that no binary holds them as one
// piece.
inline std::string MakeInstallerBytes(
    const std::vector<Package>& packages,
    const std::string& headerText =
        "Test Product-1.0-Installing Test Product-C:\\--------"
        "100-275-2-Misc-Main~") {
  std::string bytes(3000, '\x90');
  bytes += std::string("QUARIX-") + "HEADER" + headerText;
  for (size_t i = 0; i < packages.size(); ++i) {
    bytes +=
        std::string("QUARIX-") + "ZIP" + std::to_string(i) +
        std::to_string(packages[i].entryCount < 0 ? 0
                                                  : packages[i].entryCount) +
        "-" + std::to_string(packages[i].zip.size()) + "~" + packages[i].zip;
  }
  return bytes;
}

inline void WriteHost(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(
      std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

inline std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A Warp 4 machine booted from C: (with CMD.EXE), made the process's machine; a
// fresh unattended InstallState with the default paths, current directory C:\,
// a log stream the test reads back, and exeFile open on an installer made from
// `packages`.
class InstallerMachine {
 public:
  explicit InstallerMachine(const std::vector<Package>& packages = {}) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quarix-payload-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    host_ = pattern;
    root_ = host_ + "/machine";
    std::string error;
    platform::MachineInitOptions options;
    options.drives = "CD";
    if (!platform::InitMachine(root_, options, &error) ||
        !platform::UseMachine(root_, &error)) {
      ADD_FAILURE() << error;
      throw std::runtime_error(error);
    }
    ResetState();
    State().unattended = true;
    log_ = std::tmpfile();
    State().logFile = log_;
    ChangeDriveAndDirectory("C:\\");
    SetPackages(packages);
  }
  ~InstallerMachine() {
    InstallState& s = State();
    if (s.logFile == log_) s.logFile = nullptr;
    if (s.exeFile == exe_) s.exeFile = nullptr;
    if (log_) std::fclose(log_);
    if (exe_) std::fclose(exe_);
    std::error_code ignored;
    std::filesystem::remove_all(host_, ignored);
  }
  InstallerMachine(const InstallerMachine&) = delete;
  InstallerMachine& operator=(const InstallerMachine&) = delete;

  // Replaces exeFile with an installer made of these packages.
  void SetPackages(const std::vector<Package>& packages) {
    SetInstallerBytes(MakeInstallerBytes(packages));
  }
  void SetInstallerBytes(const std::string& bytes) {
    if (exe_) std::fclose(exe_);
    exePath_ = host_ + "/setup.exe";
    WriteHost(exePath_, bytes);
    exe_ = std::fopen(exePath_.c_str(), "rb");
    State().exeFile = exe_;
  }

  // Host path of an OS/2 path on this machine ("C:\VORN\readme.txt").
  std::string Host(const std::string& os2Path) const {
    std::string host;
    platform::ResolvePath(os2Path, &host);
    return host;
  }
  const std::string& root() const { return root_; }
  const std::string& exePath() const { return exePath_; }

  std::string LogText() const {
    std::fflush(log_);
    std::rewind(log_);
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, log_)) > 0)
      text.append(buffer, got);
    std::fseek(log_, 0, SEEK_END);
    return text;
  }

 private:
  std::string host_, root_, exePath_;
  FILE* log_ = nullptr;
  FILE* exe_ = nullptr;
};

}  // namespace quarix::testing_installer

#endif  // QUARIX_PAYLOAD_TESTING_INSTALLER_H_
