#include "payload/extract.h"

#include <string>

#include "core/install_state.h"
#include "core/install_ui.h"
#include "core/messages.h"
#include "core/variables.h"
#include "payload/archive.h"
#include "payload/extract_entry.h"
#include "platform/env.h"
#include "platform/text.h"
#include "unzip.h"

namespace quarix {

namespace {

// minizip's name comparison without regard to case (A-Z and a-z folded).
constexpr int kCaseInsensitive = 2;

int ExtractAllEntries(unzFile zip, bool* overwriteAll) {
  unz_global_info64 global;
  // The archive must hold what its segment declares: a count that wrapped in the archive's
  // 16-bit field, or an end record that was zeroed, would otherwise install part of the package,
  // or nothing, without a word.
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK ||
      global.number_entry != State().archiveEntryCount.load()) {
    ReportError("Failed to extract archive!");
    return 1;
  }
  for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
    const int result = ExtractCurrentEntry(zip, overwriteAll);
    if (result != 0) {
      // Cancel at the prompt has marked the run aborted itself, without a message.
      if (result != EXTRACT_CANCELLED) ReportError("Failed to extract archive!");
      return 1;
    }
    ++State().filesDone;
    Ui().ProgressChanged();
    // An entry the directory lists but that cannot be reached means a damaged archive: the rest of
    // the package would be missing without a word.
    if (i + 1 < global.number_entry && unzGoToNextFile(zip) != UNZ_OK) {
      ReportError("Failed to extract archive!");
      return 1;
    }
  }
  return 0;
}

int ExtractNamedEntry(unzFile zip, const char* name) {
  if (unzLocateFile(zip, name, kCaseInsensitive) != UNZ_OK) return 2;
  bool overwriteAll = true;
  if (ExtractCurrentEntry(zip, &overwriteAll) != 0) {
    ReportError("Failed to extract file %s", name);
    return 1;
  }
  return 0;
}

}  // namespace

int ExtractPackage() {
  unzFile zip = OpenPackageZip();
  if (zip == nullptr) {
    // A truncated or damaged installer: the package cannot be installed.
    ReportError("Failed to extract archive!");
    return 1;
  }
  // Unattended, the prompt answers All without showing anything, so comparing dates could not
  // change what is written: the switch starts set and no file is looked at first.
  bool overwriteAll = State().unattended;
  const int result = ExtractAllEntries(zip, &overwriteAll);
  unzClose(zip);
  return result;
}

int ExtractSingleFile(const char* name) {
  InstallState& s = State();
  s.singleFileMode = true;
  ChangeToBootRoot();
  platform::Os().DeleteFile(name);
  if (OpenPackageArchive(0) == 0) {
    s.singleFileMode = false;
    return kExtractNoArchive;
  }
  int result = 1;
  if (unzFile zip = OpenPackageZip()) {
    result = ExtractNamedEntry(zip, name);
    unzClose(zip);
  }
  s.singleFileMode = false;
  return result;
}

void ChangeToBootRoot() {
  std::string root = ExpandVariables("%BOOTDRIVE%:\\");
  if (root.size() > 3 && root.back() == '\\') root.pop_back();
  ChangeDriveAndDirectory(platform::UpperAscii(root));
}

void ChangeDriveAndDirectory(const std::string& path) {
  if (path.empty()) return;
  platform::Os().SetDefaultDisk(static_cast<uint32_t>(static_cast<unsigned char>(path[0])) - 64);
  platform::Os().SetCurrentDir(path);
}

}  // namespace quarix
