// The 17 %NAME% text variables and their expansion.
#ifndef QUARIX_CORE_VARIABLES_H_
#define QUARIX_CORE_VARIABLES_H_

#include <string>
#include <string_view>

namespace quarix {

// Returns a new text in which every variable of the table is replaced by its current value (17
// passes in table order, each a left-to-right replace-all, case significant).
std::string ExpandVariables(std::string_view text);

}  // namespace quarix

#endif  // QUARIX_CORE_VARIABLES_H_
