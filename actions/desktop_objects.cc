#include "actions/desktop_objects.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/install_context.h"
#include "core/install_log.h"
#include "core/lists.h"
#include "core/messages.h"
#include "core/variables.h"

namespace quarix {

namespace {

platform::ObjectHandle Create(const char* className, const std::string& title,
                              const std::string& setup, const std::string& location, size_t limit) {
  // A setup string that does not fit its buffer is refused whole: a cut one could end in half a
  // path or half an object ID.
  if (setup.size() > limit) return 0;
  return platform::Os().CreateObject(className, title, setup, location,
                                     platform::CO_UPDATEIFEXISTS);
}

using Fields = std::vector<std::string>;

// How a list ended.
enum class Applied { kDone, kTooLong, kLogFailed };

// Applies `handle` to every record of a header list, expanded first (so a variable whose value
// holds a comma shifts the fields after it). The text after the last complete record is one more
// record (also when it is empty), with empty fields for the ones it lacks. A list that does not
// fit the expansion's buffer or the working copy after expansion is not applied at all rather
// than cut inside a record (kTooLong): no object is made and nothing is recorded for it.
// kLogFailed when a record could not be written to the log; the list stops there.
template <typename Handle>
Applied ApplyList(const InstallState& state, const std::string& list, size_t fieldCount,
                  Handle handle) {
  if (list.empty()) return Applied::kDone;
  std::string text;
  if (!ExpandVariablesWhole(state, list, &text) || text.size() > kListCopyChars)
    return Applied::kTooLong;
  Fields rest;
  std::vector<Fields> records = SplitListRecords(text, fieldCount, &rest);
  rest.resize(fieldCount);
  records.push_back(std::move(rest));
  for (const Fields& f : records) {
    if (!handle(f)) return Applied::kLogFailed;
  }
  return Applied::kDone;
}

// Appends one record with the entry's fields; true when written (or no log is open).
bool Log(InstallLog& log, const char* format, const Fields& f) {
  if (!log.is_open()) return true;
  switch (f.size()) {
    case 4:
      return log.Write(format, f[0].c_str(), f[1].c_str(), f[2].c_str(), f[3].c_str());
    case 5:
      return log.Write(format, f[0].c_str(), f[1].c_str(), f[2].c_str(), f[3].c_str(),
                       f[4].c_str());
    case 6:
      return log.Write(format, f[0].c_str(), f[1].c_str(), f[2].c_str(), f[3].c_str(), f[4].c_str(),
                       f[5].c_str());
  }
  return false;
}

}  // namespace

platform::ObjectHandle CreateFolderObject(const std::string& title, const std::string& iconFile,
                                          const std::string& location, const std::string& objectId,
                                          const std::string& setup) {
  std::string s;
  if (!iconFile.empty()) s += "ICONFILE=" + iconFile;
  if (!objectId.empty()) s += ";OBJECTID=" + objectId;
  if (!setup.empty()) s += ";" + setup;
  return Create("WPFolder", title, s, location, kMaxSetupChars);
}

platform::ObjectHandle CreateProgramObject(const std::string& title, const std::string& executable,
                                           const std::string& iconFile, const std::string& location,
                                           const std::string& objectId, const std::string& setup) {
  std::string s = "EXENAME=" + executable;
  if (!iconFile.empty()) s += ";ICONFILE=" + iconFile;
  if (!objectId.empty()) s += ";OBJECTID=" + objectId;
  if (!setup.empty()) s += ";" + setup;
  return Create("WPProgram", title, s, location, kMaxSetupChars);
}

platform::ObjectHandle CreateShadowObject(const std::string& title, const std::string& target,
                                          const std::string& location,
                                          const std::string& objectId) {
  std::string s = "SHADOWID=" + target;
  if (!objectId.empty()) s += ";OBJECTID=" + objectId;
  s += ";";
  return Create("WPShadow", title, s, location, kMaxShadowSetupChars);
}

platform::ObjectHandle CreateClassObject(const std::string& title, const std::string& className,
                                         const std::string& location, const std::string& objectId,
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

int CreateDesktopObjects(InstallContext& ctx) {
  const InstallerHeader& header = ctx.state.header;
  struct List {
    const char* name;
    const std::string& text;
    size_t fieldCount;
    bool (*apply)(InstallLog& log, const Fields&);
  };
  // Folders first, so that the entries after them can name them as their location.
  const List lists[] = {
      {"folder", header.folderList, 5,
       [](InstallLog& log, const Fields& f) {
         CreateFolderObject(f[0], f[1], f[2], f[3], f[4]);
         return Log(log, kLogFolderAdd, f);
       }},
      {"program", header.programList, 6,
       [](InstallLog& log, const Fields& f) {
         CreateProgramObject(f[0], f[1], f[2], f[3], f[4], f[5]);
         return Log(log, kLogProgramAdd, f);
       }},
      {"shadow", header.shadowList, 4,
       [](InstallLog& log, const Fields& f) {
         CreateShadowObject(f[0], f[1], f[2], f[3]);
         return Log(log, kLogShadowAdd, f);
       }},
      {"object", header.objectList, 5,
       [](InstallLog& log, const Fields& f) {
         CreateClassObject(f[0], f[1], f[2], f[3], f[4]);
         return Log(log, kLogObjectAdd, f);
       }},
  };
  int result = 0;
  for (const List& list : lists) {
    InstallLog& log = ctx.state.logFile;
    switch (ApplyList(ctx.state, list.text, list.fieldCount,
                      [&](const Fields& f) { return list.apply(log, f); })) {
      case Applied::kDone:
        break;
      case Applied::kTooLong:
        ReportError(ctx,
                    "The desktop objects of the %s list were not created: the list is longer than "
                    "4,999 characters after expansion.",
                    list.name);
        result = 1;
        break;
      case Applied::kLogFailed:
        // Further objects would not be in the log either.
        ReportLogWriteFailure(ctx);
        return 1;
    }
  }
  return result;
}

}  // namespace quarix
