// Asking before a newer file is replaced.
#ifndef QUARIX_PAYLOAD_OVERWRITE_PROMPT_H_
#define QUARIX_PAYLOAD_OVERWRITE_PROMPT_H_

namespace quarix {

inline constexpr int OVERWRITE_YES = 0;
inline constexpr int OVERWRITE_ALL = 1;
inline constexpr int OVERWRITE_NO = 2;
inline constexpr int OVERWRITE_CANCEL = 3;

// Unattended: OVERWRITE_ALL at once, nothing shown. Wizard: formats the message (at most
// 1,023 characters) and runs dialog 269 modally; returns its dismissal code (or the dialog
// manager's error value when the dialog cannot be created).
int AskOverwrite(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_OVERWRITE_PROMPT_H_
