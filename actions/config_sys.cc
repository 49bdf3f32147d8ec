#include "actions/config_sys.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "actions/config_sys_table.h"
#include "core/install_log.h"
#include "core/install_state.h"
#include "core/lists.h"
#include "core/variables.h"

namespace quarix {

namespace {

// The mode field counts by its first character, read as a digit; an absent or empty field counts as
// 0 (leave an existing setting alone).
int ModeDigit(const std::string& field) { return field.empty() ? 0 : field[0] - '0'; }

void ApplyConfigLines(ConfigTable* table, std::string_view list) {
  std::vector<std::string> rest;
  auto entries = SplitListRecords(list.substr(0, kListCopyChars), 1, &rest);
  if (!rest.empty()) entries.push_back(rest);
  for (const auto& entry : entries) {
    std::string text = ExpandVariables(entry[0]);
    RemoveMatchingLines(table, text);
    AppendConfigLine(table, std::move(text));
  }
}

void ApplySetVariables(ConfigTable* table, std::string_view list) {
  std::vector<std::string> rest;
  auto entries = SplitListRecords(list, 3, &rest);
  // A remainder with a value field is applied like a complete entry; without one (nothing, or a
  // name alone) it is ignored.
  if (rest.size() >= 2) {
    rest.resize(3);
    entries.push_back(rest);
  }
  for (const auto& entry : entries) {
    MergeSetVariable(table, entry[0], entry[1], ModeDigit(entry[2]));
  }
}

void ApplyListAdditions(ConfigTable* table, std::string_view list) {
  std::vector<std::string> rest;
  auto entries = SplitListRecords(list, 2, &rest);
  if (rest.size() >= 2) entries.push_back(rest);
  for (const auto& entry : entries) AddToListStatement(table, entry[0], entry[1]);
}

}  // namespace

int EditConfigSys() {
  InstallState& state = State();
  const InstallerHeader& header = state.header;
  ConfigTable table;
  if (ReadConfigSys(state.configSysPath, &table) != 0) return 1;

  if (!header.configLineList.empty()) ApplyConfigLines(&table, header.configLineList);
  // These two lists must fit the working copy; a longer one is not applied at all rather than cut
  // inside an entry (a cut value would put a wrong path into CONFIG.SYS).
  if (!header.setVariableList.empty() && header.setVariableList.size() <= kListCopyChars) {
    ApplySetVariables(&table, header.setVariableList);
  }
  if (!header.pathAdditionList.empty() && header.pathAdditionList.size() <= kListCopyChars) {
    ApplyListAdditions(&table, header.pathAdditionList);
  }
  // More lines than the table holds: the file is left as it was and nothing is recorded.
  if (table.overflow) return 1;
  if (WriteConfigSys(state.configSysPath, &table) != 0) return 1;
  // The records describe the file now in place; the uninstaller undoes them line by line.
  if (!table.records.empty() && !state.logFile.WriteText(table.records)) {
    ReportLogWriteFailure();
    return 1;
  }
  return 0;
}

}  // namespace quarix
