#include "actions/config_sys.h"

#include <string>
#include <string_view>
#include <vector>

#include "actions/config_sys_lock.h"
#include "actions/config_sys_table.h"
#include "core/install_context.h"
#include "core/install_log.h"
#include "core/lists.h"
#include "core/messages.h"
#include "core/variables.h"
#include "platform/env.h"

namespace quarix {

namespace {

// The mode field counts by its first character, read as a digit; an absent or empty field counts as
// 0 (leave an existing setting alone).
int ModeDigit(const std::string& field) { return field.empty() ? 0 : field[0] - '0'; }

// One change the header asks for, its text expanded.
struct Change {
  enum Kind { kLine, kSet, kListAddition } kind;
  std::string name;   // the SET variable or the list statement
  std::string value;  // the whole line, the variable's value or the value to add
  int mode = 0;       // SET only
};

// The header's three lists as changes, in the order they are applied. False when an expansion
// did not fit its buffer: a cut value would put a wrong path into CONFIG.SYS.
bool CollectChanges(const InstallState& state, std::vector<Change>* changes) {
  const InstallerHeader& header = state.header;
  bool whole = true;
  auto expand = [&whole, &state](const std::string& text) {
    std::string out;
    whole = ExpandVariablesWhole(state, text, &out) && whole;
    return out;
  };
  std::vector<std::string> rest;
  if (!header.configLineList.empty()) {
    auto entries = SplitListRecords(
        std::string_view(header.configLineList).substr(0, kListCopyChars), 1, &rest);
    if (!rest.empty()) entries.push_back(rest);
    for (const auto& entry : entries) changes->push_back({Change::kLine, "", expand(entry[0])});
  }
  // These two lists must fit the working copy; a longer one is not applied at all rather than cut
  // inside an entry.
  if (!header.setVariableList.empty() && header.setVariableList.size() <= kListCopyChars) {
    auto entries = SplitListRecords(header.setVariableList, 3, &rest);
    // A remainder with a value field is applied like a complete entry; without one (nothing, or a
    // name alone) it is ignored.
    if (rest.size() >= 2) {
      rest.resize(3);
      entries.push_back(rest);
    }
    for (const auto& entry : entries) {
      changes->push_back({Change::kSet, entry[0], expand(entry[1]), ModeDigit(entry[2])});
    }
  }
  if (!header.pathAdditionList.empty() && header.pathAdditionList.size() <= kListCopyChars) {
    auto entries = SplitListRecords(header.pathAdditionList, 2, &rest);
    if (rest.size() >= 2) entries.push_back(rest);
    for (const auto& entry : entries) {
      changes->push_back({Change::kListAddition, entry[0], expand(entry[1])});
    }
  }
  return whole;
}

// A line break inside a change would split its CONFIG.SYS line in two and, written into the install
// log, start a forged record of its own; no CONFIG.SYS line needs any control character.
bool HasControlCharacter(const std::vector<Change>& changes) {
  for (const Change& c : changes) {
    for (const std::string* text : {&c.name, &c.value}) {
      for (char ch : *text) {
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return true;
      }
    }
  }
  return false;
}

void Apply(const std::vector<Change>& changes, ConfigTable* table) {
  for (const Change& c : changes) {
    switch (c.kind) {
      case Change::kLine:
        RemoveMatchingLines(table, c.value);
        AppendConfigLine(table, c.value);
        break;
      case Change::kSet:
        MergeSetVariable(table, c.name, c.value, c.mode);
        break;
      case Change::kListAddition:
        AddToListStatement(table, c.name, c.value);
        break;
    }
  }
}

// What a user has to do by hand when the edit could not be made, one line a change.
std::string ByHand(const std::vector<Change>& changes) {
  std::string text;
  for (const Change& c : changes) {
    switch (c.kind) {
      case Change::kLine:
        text += "\n" + c.value;
        break;
      case Change::kSet:
        text += "\nSET " + c.name + "=" + c.value;
        break;
      case Change::kListAddition:
        text += "\n" + c.name + "=...;" + c.value + ";";
        break;
    }
  }
  return text;
}

}  // namespace

int EditConfigSys(InstallContext& ctx) {
  InstallState& state = ctx.state;
  const std::string& path = state.configSysPath;
  std::vector<Change> changes;
  const char* reason = nullptr;
  if (!CollectChanges(state, &changes)) {
    reason = "a value is longer than 4,095 characters after expansion";
  } else if (HasControlCharacter(changes)) {
    reason = "a line would hold a control character";
  }
  ConfigSysLock lock;
  ConfigTable table;
  if (reason == nullptr && !lock.owned()) reason = "it could not be locked for editing";
  if (reason == nullptr) {
    RemoveStaleSideFiles(path);
    switch (ReadConfigSys(path, &table)) {
      case kConfigOk:
        break;
      case kConfigBeyondLimits:
        reason = "it has a line longer than 8,195 characters or more than 8,196 lines";
        break;
      default:
        reason = "it cannot be read";
        break;
    }
  }
  if (reason == nullptr) {
    Apply(changes, &table);
    // More lines than the table holds: the file is left as it was and nothing is recorded.
    if (table.overflow) reason = "it would grow past 8,196 lines";
  }
  if (reason == nullptr) {
    switch (WriteConfigSys(path, &table)) {
      case kConfigOk:
        break;
      case kConfigReadOnly:
        reason = "it is read-only";
        break;
      default:
        reason = "the new file could not be written";
        break;
    }
  }
  if (reason != nullptr) {
    ReportError(ctx, "%s was not changed: %s. Please make these changes to it by hand:%s",
                path.c_str(), reason, ByHand(changes).c_str());
    return 1;
  }
  // The records describe the file now in place; the uninstaller undoes them line by line.
  if (!table.records.empty() && !state.logFile.WriteText(table.records)) {
    ReportLogWriteFailure(ctx);
    return 1;
  }
  return 0;
}

}  // namespace quarix
