#include "tools/pack/inspect.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/header.h"
#include "core/install_state.h"
#include "core/layout.h"
#include "core/markers.h"
#include "payload/archive.h"
#include "unzip.h"

namespace quarix {

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "quarix-pack: %s\n", message.c_str());
  return 1;
}

// Opens the installer as the stub opens itself and loads its header. 0, or the
// exit code.
int OpenInstaller(const std::string& path) {
  InstallState& state = State();
  state.unattended =
      true;  // any message of the installer's code goes to the console
  state.exeFile = std::fopen(path.c_str(), "rb");
  if (state.exeFile == nullptr) return Fail("cannot open " + path);
  if (FindMarker(HeaderMarker()) < 0)
    return Fail(path + ": no installer header found");
  if (LoadInstallerHeader() != 1) {
    return Fail(path +
                ": the installer header is incomplete or cannot be used");
  }
  return 0;
}

std::string PackageName(int index) {
  return "package " + std::to_string(index) + " (" +
         State().header.packageNames[static_cast<size_t>(index)] + ")";
}

// Locates package `index` and opens its archive window for minizip; null after
// a message.
unzFile OpenPackage(int index, const std::string& path) {
  if (FindMarker(ArchiveMarker(index)) < 0) {
    Fail(path + ": " + PackageName(index) + " has no archive marker");
    return nullptr;
  }
  OpenPackageArchive(index);
  FillArchiveFileFunctions();
  unzFile unz = unzOpen2("installer", &ArchiveFileFunctions());
  if (unz == nullptr)
    Fail(path + ": " + PackageName(index) + ": the archive cannot be opened");
  return unz;
}

}  // namespace

int PrintHeader(const std::string& installer) {
  if (int rc = OpenInstaller(installer)) return rc;
  const InstallerHeader& h = State().header;
  const std::pair<const char*, const std::string*> texts[] = {
      {"product", &h.productName},       {"version", &h.version},
      {"caption", &h.caption},           {"install_root", &h.installRoot},
      {"folder_list", &h.folderList},    {"program_list", &h.programList},
      {"shadow_list", &h.shadowList},    {"object_list", &h.objectList},
      {"set_list", &h.setVariableList},  {"path_list", &h.pathAdditionList},
      {"config_list", &h.configLineList}};
  for (const auto& [name, value] : texts)
    std::printf("%s: %s\n", name, value->c_str());
  std::printf("picture_width: %d\npicture_height: %d\npackage_count: %d\n",
              h.pictureWidth, h.pictureHeight, h.packageCount);
  for (int32_t k = 0; k < h.packageCount; ++k) {
    std::printf("package %d: %s\n", k,
                h.packageNames[static_cast<size_t>(k)].c_str());
  }
  return 0;
}

int ListPackages(const std::string& installer) {
  if (int rc = OpenInstaller(installer)) return rc;
  InstallState& state = State();
  for (int i = 0; i < state.header.packageCount; ++i) {
    unzFile unz = OpenPackage(i, installer);
    if (unz == nullptr) return 1;
    std::printf("%s: %u entries, %u bytes\n", PackageName(i).c_str(),
                state.archiveEntryCount.load(), state.archiveLength);
    for (int rc = unzGoToFirstFile(unz); rc == UNZ_OK;
         rc = unzGoToNextFile(unz)) {
      unz_file_info info{};
      char name[1024];
      if (unzGetCurrentFileInfo(unz, &info, name, sizeof name, nullptr, 0,
                                nullptr, 0) != UNZ_OK) {
        unzClose(unz);
        return Fail(installer + ": " + PackageName(i) +
                    ": cannot read the entry list");
      }
      const tm_unz& d = info.tmu_date;
      std::printf("  %10lu  %04u-%02u-%02u %02u:%02u:%02u  %s\n",
                  info.uncompressed_size, d.tm_year, d.tm_mon + 1, d.tm_mday,
                  d.tm_hour, d.tm_min, d.tm_sec, name);
    }
    unzClose(unz);
  }
  return 0;
}

int VerifyPackages(const std::string& installer) {
  if (int rc = OpenInstaller(installer)) return rc;
  InstallState& state = State();
  std::vector<char> buffer(32768);
  for (int i = 0; i < state.header.packageCount; ++i) {
    unzFile unz = OpenPackage(i, installer);
    if (unz == nullptr) return 1;
    const std::string where = installer + ": " + PackageName(i);
    unz_global_info global{};
    if (unzGetGlobalInfo(unz, &global) != UNZ_OK) {
      unzClose(unz);
      return Fail(where + ": the archive cannot be read");
    }
    uint32_t walked = 0;
    int rc = unzGoToFirstFile(unz);
    for (; rc == UNZ_OK; rc = unzGoToNextFile(unz)) {
      unz_file_info info{};
      char name[1024] = "";
      if (unzGetCurrentFileInfo(unz, &info, name, sizeof name, nullptr, 0,
                                nullptr, 0) != UNZ_OK) {
        break;
      }
      ++walked;
      if (unzOpenCurrentFile(unz) != UNZ_OK) {
        unzClose(unz);
        return Fail(where + ": entry " + name + " cannot be opened");
      }
      int got;
      while ((got = unzReadCurrentFile(unz, buffer.data(),
                                       static_cast<unsigned>(buffer.size()))) >
             0) {
      }
      const int closed = unzCloseCurrentFile(unz);
      if (got < 0 || closed != UNZ_OK) {
        unzClose(unz);
        return Fail(where + ": entry " + name + " is damaged" +
                    (closed == UNZ_CRCERROR ? " (CRC mismatch)"
                                            : " (data cannot be read)"));
      }
    }
    unzClose(unz);
    if (rc != UNZ_END_OF_LIST_OF_FILE)
      return Fail(where + ": the entry list is damaged");
    if (walked != global.number_entry || walked != state.archiveEntryCount) {
      return Fail(where + ": the segment declares " +
                  std::to_string(state.archiveEntryCount.load()) +
                  " entries, the archive has " + std::to_string(walked));
    }
    std::printf("%s: %u entries OK\n", PackageName(i).c_str(), walked);
  }
  std::printf("%s: OK\n", installer.c_str());
  return 0;
}

}  // namespace quarix
