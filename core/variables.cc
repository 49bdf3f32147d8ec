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
  std::string (*value)();
};

// Order matters: a value that names a later variable is expanded by that later pass, one that names
// an earlier variable keeps the name as text.
const std::array<Variable, 17>& VariableTable() {
  static const std::array<Variable, 17> table = {{
      {"%PRODUCT%", [] { return std::string(product::kName); }},
      {"%INSTALLPATH%", [] { return State().installPath; }},
      {"%BOOTDRIVE%", [] { return State().bootDrive; }},
      {"%ANYSTRING%", [] { return std::string(); }},
      {"%WINPATH%", [] { return std::string(product::kWinPath); }},
      {"%WINJPATH%", [] { return std::string(product::kWinJPath); }},
      {"%WINTPATH%", [] { return std::string(product::kWinTPath); }},
      {"%WINHPATH%", [] { return std::string(product::kWinHPath); }},
      {"%USERPATH%", [] { return State().userPath; }},
      {"%VERSION%", [] { return std::string(product::kVersion); }},
      {"%WEB_VER%", [] { return State().webVersion; }},
      {"%WEB_DATE%", [] { return State().webDate; }},
      {"%WEB_LOCATION1%", [] { return State().webLocation1; }},
      {"%WEB_LOCATION2%", [] { return State().webLocation2; }},
      {"%WEB_LOCATION3%", [] { return State().webLocation3; }},
      {"%WEB_LOCATION4%", [] { return State().webLocation4; }},
      {"%PRI%", [] { return std::string(product::kDriverKind); }},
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

bool ExpandVariablesWhole(std::string_view text, std::string* out) {
  bool cut = text.size() > kMaxExpanded;
  std::string current(text.substr(0, kMaxExpanded));
  for (const Variable& v : VariableTable()) {
    if (current.find(v.name) == std::string::npos) continue;
    current = ReplaceAll(current, v.name, v.value(), &cut);
  }
  *out = std::move(current);
  return !cut;
}

std::string ExpandVariables(std::string_view text) {
  std::string out;
  ExpandVariablesWhole(text, &out);
  return out;
}

}  // namespace quarix
