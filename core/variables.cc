#include "core/variables.h"

#include <algorithm>
#include <array>

#include "core/install_state.h"
#include "core/product.h"

namespace quarix {

namespace {

// One pass of the expansion may produce at most this many characters; longer results are cut there
// (a 4,096-byte buffer with its terminator).
constexpr size_t kMaxExpanded = 4095;

struct Variable {
  std::string_view name;
  std::string (*value)(const InstallState& state);
};

// Order matters: a value that names a later variable is expanded by that later pass, one that names
// an earlier variable keeps the name as text.
const std::array<Variable, 17>& VariableTable() {
  static const std::array<Variable, 17> table = {{
      {"%PRODUCT%", [](const InstallState&) { return std::string(product::kName); }},
      {"%INSTALLPATH%", [](const InstallState& s) { return s.installPath; }},
      {"%BOOTDRIVE%", [](const InstallState& s) { return s.bootDrive; }},
      {"%ANYSTRING%", [](const InstallState&) { return std::string(); }},
      {"%WINPATH%", [](const InstallState&) { return std::string(product::kWinPath); }},
      {"%WINJPATH%", [](const InstallState&) { return std::string(product::kWinJPath); }},
      {"%WINTPATH%", [](const InstallState&) { return std::string(product::kWinTPath); }},
      {"%WINHPATH%", [](const InstallState&) { return std::string(product::kWinHPath); }},
      {"%USERPATH%", [](const InstallState& s) { return s.userPath; }},
      {"%VERSION%", [](const InstallState&) { return std::string(product::kVersion); }},
      {"%WEB_VER%", [](const InstallState& s) { return s.webVersion; }},
      {"%WEB_DATE%", [](const InstallState& s) { return s.webDate; }},
      {"%WEB_LOCATION1%", [](const InstallState& s) { return s.webLocation1; }},
      {"%WEB_LOCATION2%", [](const InstallState& s) { return s.webLocation2; }},
      {"%WEB_LOCATION3%", [](const InstallState& s) { return s.webLocation3; }},
      {"%WEB_LOCATION4%", [](const InstallState& s) { return s.webLocation4; }},
      {"%PRI%", [](const InstallState&) { return std::string(product::kDriverKind); }},
  }};
  return table;
}

// One left-to-right pass; a replaced value is not scanned again in this pass. Sets *cut when the
// result did not fit the buffer.
std::string ReplaceAll(std::string_view source, std::string_view name, const std::string& value,
                       bool* cut) {
  std::string out;
  size_t pos = 0;
  while (pos < source.size()) {
    if (source.compare(pos, name.size(), name) == 0) {
      if (out.size() + value.size() > kMaxExpanded) *cut = true;
      out.append(value, 0, kMaxExpanded - std::min(out.size(), kMaxExpanded));
      pos += name.size();
    } else if (out.size() < kMaxExpanded) {
      out.push_back(source[pos++]);
    } else {
      *cut = true;
      break;
    }
  }
  return out;
}

}  // namespace

bool ExpandVariablesWhole(const InstallState& state, std::string_view text, std::string* out) {
  bool cut = text.size() > kMaxExpanded;
  std::string current(text.substr(0, kMaxExpanded));
  for (const Variable& v : VariableTable()) {
    if (current.find(v.name) == std::string::npos) continue;
    current = ReplaceAll(current, v.name, v.value(state), &cut);
  }
  *out = std::move(current);
  return !cut;
}

std::string ExpandVariables(const InstallState& state, std::string_view text) {
  std::string out;
  ExpandVariablesWhole(state, text, &out);
  return out;
}

}  // namespace quarix
