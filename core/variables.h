// The 17 %NAME% text variables and their expansion.
#ifndef QUARIX_CORE_VARIABLES_H_
#define QUARIX_CORE_VARIABLES_H_

#include <string>
#include <string_view>

#include "core/install_state.h"

namespace quarix {

// Returns a new text in which every variable of the table is replaced by its value in `state` (17
// passes in table order, each a left-to-right replace-all, case significant).
// Each pass (and the input) is cut at 4,095 characters, the size of the expansion's buffer.
std::string ExpandVariables(const InstallState& state, std::string_view text);

// The same expansion into *out; false when the input or a pass did not fit the 4,095
// characters and was cut (*out then holds the cut text, which must not be used as if whole).
bool ExpandVariablesWhole(const InstallState& state, std::string_view text, std::string* out);

}  // namespace quarix

#endif  // QUARIX_CORE_VARIABLES_H_
