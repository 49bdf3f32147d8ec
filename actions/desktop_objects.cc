#include "actions/desktop_objects.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "actions/install_log.h"
#include "core/install_state.h"
#include "core/variables.h"

namespace quarix {

namespace {

// Each expanded list is split in a working copy of 5,000 bytes.
constexpr size_t kListCopyChars = 4999;

platform::ObjectHandle Create(const char* className, const std::string& title,
                              const std::string& setup,
                              const std::string& location, size_t limit) {
  // A setup string that does not fit its buffer is refused whole: a cut one
  // could end in half a path or half an object ID.
  if (setup.size() > limit) return 0;
  return platform::Shell().CreateObject(className, title, setup, location,
                                        platform::CO_UPDATEIFEXISTS);
}

using Fields = std::vector<std::string>;

// Walks a list: each entry ends at the comma that follows its last field. The
// text after the last complete entry is one more entry (also when it is empty),
// with empty fields for the ones it lacks. handle is called once per entry with
// exactly fieldCount fields.
template <typename Handle>
void WalkEntries(std::string_view list, size_t fieldCount, Handle handle) {
  Fields fields(1);
  for (char c : list) {
    if (c != ',') {
      fields.back().push_back(c);
    } else if (fields.size() == fieldCount) {
      handle(fields);
      fields.assign(1, std::string());
    } else {
      fields.emplace_back();
    }
  }
  fields.resize(fieldCount);
  handle(fields);
}

void Log(const char* format, const Fields& f) {
  FILE* log = State().logFile;
  if (log == nullptr) return;
  switch (f.size()) {
    case 4:
      std::fprintf(log, format, f[0].c_str(), f[1].c_str(), f[2].c_str(),
                   f[3].c_str());
      break;
    case 5:
      std::fprintf(log, format, f[0].c_str(), f[1].c_str(), f[2].c_str(),
                   f[3].c_str(), f[4].c_str());
      break;
    case 6:
      std::fprintf(log, format, f[0].c_str(), f[1].c_str(), f[2].c_str(),
                   f[3].c_str(), f[4].c_str(), f[5].c_str());
      break;
  }
}

template <typename Handle>
void ApplyList(const std::string& list, size_t fieldCount, Handle handle) {
  if (list.empty()) return;
  const std::string text = ExpandVariables(list);
  // An expanded list longer than the working copy is not applied at all rather
  // than cut inside an entry; no object is made and nothing is recorded for it.
  if (text.size() > kListCopyChars) return;
  WalkEntries(text, fieldCount, handle);
}

}  // namespace

platform::ObjectHandle CreateFolderObject(const std::string& title,
                                          const std::string& iconFile,
                                          const std::string& location,
                                          const std::string& objectId,
                                          const std::string& setup) {
  std::string s;
  if (!iconFile.empty()) s += "ICONFILE=" + iconFile;
  if (!objectId.empty()) s += ";OBJECTID=" + objectId;
  if (!setup.empty()) s += ";" + setup;
  return Create("WPFolder", title, s, location, kMaxSetupChars);
}

platform::ObjectHandle CreateProgramObject(const std::string& title,
                                           const std::string& executable,
                                           const std::string& iconFile,
                                           const std::string& location,
                                           const std::string& objectId,
                                           const std::string& setup) {
  std::string s = "EXENAME=" + executable;
  if (!iconFile.empty()) s += ";ICONFILE=" + iconFile;
  if (!objectId.empty()) s += ";OBJECTID=" + objectId;
  if (!setup.empty()) s += ";" + setup;
  return Create("WPProgram", title, s, location, kMaxSetupChars);
}

platform::ObjectHandle CreateShadowObject(const std::string& title,
                                          const std::string& target,
                                          const std::string& location,
                                          const std::string& objectId) {
  std::string s = "SHADOWID=" + target;
  if (!objectId.empty()) s += ";OBJECTID=" + objectId;
  s += ";";
  return Create("WPShadow", title, s, location, kMaxShadowSetupChars);
}

platform::ObjectHandle CreateClassObject(const std::string& title,
                                         const std::string& className,
                                         const std::string& location,
                                         const std::string& objectId,
                                         const std::string& setup) {
  if (className.empty()) return 0;
  std::string s;
  if (!objectId.empty()) s += "OBJECTID=" + objectId;
  if (!setup.empty()) {
    if (!objectId.empty()) s += ";";
    s += setup;
  }
  return Create(className.c_str(), title, s, location, kMaxSetupChars);
}

void CreateDesktopObjects() {
  const InstallerHeader& header = State().header;
  // Folders first, so that the entries after them can name them as their
  // location.
  ApplyList(header.folderList, 5, [](const Fields& f) {
    CreateFolderObject(f[0], f[1], f[2], f[3], f[4]);
    Log(kLogFolderAdd, f);
  });
  ApplyList(header.programList, 6, [](const Fields& f) {
    CreateProgramObject(f[0], f[1], f[2], f[3], f[4], f[5]);
    Log(kLogProgramAdd, f);
  });
  ApplyList(header.shadowList, 4, [](const Fields& f) {
    CreateShadowObject(f[0], f[1], f[2], f[3]);
    Log(kLogShadowAdd, f);
  });
  ApplyList(header.objectList, 5, [](const Fields& f) {
    CreateClassObject(f[0], f[1], f[2], f[3], f[4]);
    Log(kLogObjectAdd, f);
  });
}

}  // namespace quarix
