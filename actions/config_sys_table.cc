#include "actions/config_sys_table.h"

#include <cstdio>
#include <string>

#include "core/install_log.h"
#include "platform/text.h"

namespace quarix {

namespace {

// Takes up to count characters of line from position start, leaving out blanks (the space character
// only). *end receives the position after the last character taken.
std::string TakeWithoutBlanks(std::string_view line, size_t start, size_t count, size_t* end) {
  std::string taken;
  size_t i = start;
  while (i < line.size() && taken.size() < count) {
    if (line[i] != ' ') taken.push_back(line[i]);
    ++i;
  }
  *end = i;
  return taken;
}

// Formats one record with the install log's format string, sized to the line: a line may hold up to
// 8,195 characters.
void Record(ConfigTable* table, const char* format, const std::string& line) {
  const int length = std::snprintf(nullptr, 0, format, table->path.c_str(), line.c_str());
  if (length <= 0) return;
  std::string record(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(record.data(), record.size(), format, table->path.c_str(), line.c_str());
  record.pop_back();
  table->records += record;
}

void AppendLine(ConfigTable* table, std::string line) {
  if (table->lines.size() >= kConfigMaxLines) {
    table->overflow = true;
    return;
  }
  Record(table, kLogAddLine, line);
  table->lines.push_back(std::move(line));
}

void ReplaceLine(ConfigTable* table, size_t index, std::string line) {
  Record(table, kLogRemLine, table->lines[index]);
  table->lines[index] = std::move(line);
  Record(table, kLogAddLine, table->lines[index]);
}

}  // namespace

void RemoveMatchingLines(ConfigTable* table, std::string_view text) {
  auto& lines = table->lines;
  for (size_t i = 0; i < lines.size();) {
    if (platform::EqualsIgnoringCase(lines[i], text)) {
      Record(table, kLogRemLine, lines[i]);
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));  // the next line moves up
    } else {
      ++i;
    }
  }
}

void MergeSetVariable(ConfigTable* table, std::string_view name, std::string_view value, int mode) {
  const std::string v(value);
  const std::string key = std::string(name) + "=";
  for (size_t i = 0; i < table->lines.size(); ++i) {
    const std::string& line = table->lines[i];
    if (line.size() < key.size()) continue;
    // "SET " anywhere, so that a commented-out REM SET NAME=x counts as a setting too.
    const size_t set = platform::FindIgnoringCase(line, "SET ");
    if (set == std::string::npos) continue;
    size_t end = 0;
    if (!platform::EqualsIgnoringCase(TakeWithoutBlanks(line, set + 4, key.size(), &end), key))
      continue;
    if (mode == 1) ReplaceLine(table, i, "SET " + std::string(name) + "=" + v);
    return;  // only the first setting of the variable is looked at
  }
  AppendLine(table, "SET " + std::string(name) + "=" + v);
}

void AddToListStatement(ConfigTable* table, std::string_view name, std::string_view value) {
  const std::string v(value);
  const std::string key = std::string(name) + "=";
  for (size_t i = 0; i < table->lines.size(); ++i) {
    const std::string& line = table->lines[i];
    if (line.size() < key.size()) continue;
    size_t end = 0;
    if (!platform::EqualsIgnoringCase(TakeWithoutBlanks(line, 0, key.size(), &end), key)) continue;
    if (platform::FindIgnoringCase(std::string_view(line).substr(end), v) != std::string::npos)
      return;
    std::string updated = line;
    if (updated.empty() || updated.back() != ';') updated += ';';
    updated += v;
    updated += ';';
    ReplaceLine(table, i, std::move(updated));
    return;
  }
  AppendLine(table, std::string(name) + "=" + v + ";");
}

void AppendConfigLine(ConfigTable* table, std::string line) { AppendLine(table, std::move(line)); }

}  // namespace quarix
