/*
 * Turns a package source into a PackageArchive that holds the zip's bytes and its entry count.
 * ZipFolder walks a folder, sorts the entries by name and writes them with minizip into a
 * temporary file. It then hands that file to ReadZipFile and removes it. ReadZipFile, also used
 * directly for a ready-made zip, checks that the file opens as a zip, takes its entry count and
 * loads all its bytes.
 */
#include "tools/pack/package_zip.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "unzip.h"
#include "zip.h"

namespace quarix {

namespace {

namespace fs = std::filesystem;

constexpr int kDeflateLevel = 6;
// DOS attribute bits stored as each entry's external attributes: directory for folders, archive
// for files.
constexpr uLong kDosDirectory = 0x10;
constexpr uLong kDosArchive = 0x20;

bool ReadWhole(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *bytes = s.str();
  // Succeeds when the stream is still good or stopped at end of file.
  return static_cast<bool>(in) || in.eof();
}

zip_fileinfo InfoFor(const fs::path& path, bool directory) {
  zip_fileinfo info{};
  struct stat st {};
  // If stat fails, the entry's date stays all zero.
  if (stat(path.c_str(), &st) == 0) {
    std::tm local{};
    localtime_r(&st.st_mtime, &local);
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    // tm_mon stays 0-based, as in std::tm, while the year is written in full.
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
  }
  info.external_fa = directory ? kDosDirectory : kDosArchive;
  return info;
}

// A private temporary file for minizip to write into.
std::string TempZipPath() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/quarix-pack-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemp fills in XXXXXX and creates the file. It is closed at once because minizip reopens it
  // by name, and an empty return means failure.
  int fd = mkstemp(name.data());
  if (fd < 0) return "";
  close(fd);
  return name.data();
}

}  // namespace

bool ZipFolder(const std::string& folder, PackageArchive* archive, std::string* error) {
  struct Item {
    std::string name;  // entry name, "/" separators, "dir/" for folders
    fs::path path;
    bool directory;
  };
  std::vector<Item> items;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // For folder "pkg", pkg/bin/a.exe becomes "bin/a.exe" and the folder pkg/bin becomes "bin/".
    const fs::path rel = fs::relative(it->path(), folder);
    const bool directory = it->is_directory();
    // Anything that is neither a folder nor a regular file, such as a socket or a FIFO, rejects
    // the whole package.
    if (!directory && !it->is_regular_file()) {
      *error = it->path().string() + " is neither a file nor a folder";
      return false;
    }
    items.push_back({rel.generic_string() + (directory ? "/" : ""), it->path(), directory});
  }
  if (ec) {
    *error = "cannot read folder " + folder + ": " + ec.message();
    return false;
  }
  // Sorting makes the entry order independent of iteration order, and each folder sorts before its
  // contents because "bin/" is a prefix of "bin/a.exe".
  std::sort(items.begin(), items.end(),
            [](const Item& a, const Item& b) { return a.name < b.name; });

  const std::string temp = TempZipPath();
  if (temp.empty()) {
    *error = "cannot create a temporary file";
    return false;
  }
  zipFile zip = zipOpen(temp.c_str(), APPEND_STATUS_CREATE);
  bool ok = zip != nullptr;
  if (!ok) *error = "cannot create a zip archive in " + temp;
  for (const Item& item : items) {
    if (!ok) break;
    zip_fileinfo info = InfoFor(item.path, item.directory);
    std::string data;
    // Folder entries carry no data, and an empty file skips the write call.
    if (!item.directory && !ReadWhole(item.path.string(), &data)) {
      *error = "cannot read " + item.path.string();
      ok = false;
      break;
    }
    // Folders are stored with method 0; files are deflated at level 6.
    if (zipOpenNewFileInZip(zip, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                            item.directory ? 0 : Z_DEFLATED,
                            item.directory ? 0 : kDeflateLevel) != ZIP_OK ||
        (!data.empty() &&
         zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) != ZIP_OK) ||
        zipCloseFileInZip(zip) != ZIP_OK) {
      *error = "cannot add " + item.path.string() + " to the package archive";
      ok = false;
    }
  }
  // The archive is closed even after an earlier failure, but that earlier message is kept.
  if (zip != nullptr && zipClose(zip, nullptr) != ZIP_OK && ok) {
    *error = "cannot finish the package archive of " + folder;
    ok = false;
  }
  // Reading the temporary file back sends both kinds of source through one path. The file is
  // removed whether or not that read succeeds.
  if (ok) ok = ReadZipFile(temp, archive, error);
  std::remove(temp.c_str());
  return ok;
}

bool ReadZipFile(const std::string& path, PackageArchive* archive, std::string* error) {
  unzFile unz = unzOpen(path.c_str());
  if (unz == nullptr) {
    *error = path + " is not a zip archive";
    return false;
  }
  unz_global_info global{};
  const int rc = unzGetGlobalInfo(unz, &global);
  // The handle serves only to confirm the format and count the entries; the bytes are read
  // separately.
  unzClose(unz);
  if (rc != UNZ_OK) {
    *error = path + " is not a zip archive";
    return false;
  }
  PackageArchive result;
  if (!ReadWhole(path, &result.bytes)) {
    *error = "cannot read " + path;
    return false;
  }
  // The size must fit in 32 bits; 0xFFFFFFFF bytes is the largest accepted.
  if (result.bytes.size() > 0xFFFFFFFFu) {
    *error = path + " is larger than 4 GiB";
    return false;
  }
  result.entryCount = static_cast<uint32_t>(global.number_entry);
  *archive = std::move(result);
  return true;
}

}  // namespace quarix
