/*
 * Destroys the desktop objects a section's records asked for and notes each result in the report.
 * Records are walked from last to first, and the newest record naming an object ID decides for it.
 * A dry run only asks whether the object exists, so it reports every present object as one it
 * would destroy.
 */
#include "tools/uninstall/undo_desktop.h"

#include <algorithm>
#include <set>
#include <string>

#include "platform/env.h"
#include "platform/text.h"

namespace quarix {

namespace {

// Object IDs that the system itself gives its objects.
bool IsSystemObjectId(const std::string& id) {
  // rfind at position 0 matches only a prefix, and upper-casing first makes "<wp_desktop>" count
  // as well as "<WP_DESKTOP>".
  return platform::UpperAscii(id).rfind("<WP_", 0) == 0;
}

std::string Describe(const std::string& id, const std::string& title) {
  return "desktop object " + id + " (\"" + title + "\")";
}

}  // namespace

void UndoDesktopObjects(const LogSection& section, UndoReport* report) {
  platform::Env& os = platform::Os();
  std::set<std::string> seen;
  // Reverse order destroys what was made later, such as a folder's contents, before what was made
  // earlier.
  for (auto record = section.records.rbegin(); record != section.records.rend(); ++record) {
    const int idField = ObjectIdField(record->tag);
    // A negative index means the tag carries no object ID field, so the record is not one of the
    // object records.
    if (idField < 0) continue;
    const std::vector<std::string>& fields = record->fields;
    const bool empty =
        std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); });
    if (empty || (record->tag == LogTag::kObjectAdd && fields[1].empty())) continue;
    const std::string& id = fields[static_cast<size_t>(idField)];
    const std::string& title = fields[0];
    // Records without an ID never enter seen, so each of them is reported separately.
    if (id.empty()) {
      report->Add(Outcome::kLeft, "desktop object \"" + title + "\" of line " +
                                      std::to_string(record->line) +
                                      " stays: it has no object ID to find it by");
      continue;
    }
    // Only the first time an ID is met, which is its latest record, does anything happen; earlier
    // records with that ID are skipped.
    if (!seen.insert(id).second) continue;
    if (IsSystemObjectId(id)) {
      report->Add(Outcome::kKept, "desktop object " + id + " stays: it is the system's");
      continue;
    }
    platform::ApiRet rc = platform::NO_ERROR;
    if (report->dryRun) {
      // A dry run cannot foresee access-denied or not-empty folders; those outcomes appear only
      // when destroying for real.
      if (os.QueryObject(id) == 0) rc = platform::ERROR_FILE_NOT_FOUND;
    } else {
      rc = os.DestroyObject(id);
    }
    switch (rc) {
      case platform::NO_ERROR:
        report->Add(Outcome::kDone,
                    report->Verb("destroyed ", "would destroy ") + Describe(id, title));
        break;
      case platform::ERROR_FILE_NOT_FOUND:
        report->Add(Outcome::kGone, Describe(id, title) + " is gone already");
        break;
      case platform::ERROR_ACCESS_DENIED:
        report->Add(Outcome::kKept, Describe(id, title) + " stays: it is the system's");
        break;
      case platform::ERROR_DIR_NOT_EMPTY:
        report->Add(Outcome::kLeft, Describe(id, title) + " stays: it still holds other objects");
        break;
      default:
        report->Add(Outcome::kLeft, Describe(id, title) + " stays: error " + std::to_string(rc));
    }
  }
}

}  // namespace quarix
