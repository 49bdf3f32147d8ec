// Response files: the choices of an installation written down, for "/U /R:file" to answer what a
// person would choose in the wizard, and written by the wizard itself at Finish ("/W:file").
//
//   ; comment (a line whose first non-blank character is ";"), blank lines ignored
//   Target = D:\APPS\VORN      the directory for the product's files (%USERPATH%)
//   ActivateDriver = No        Yes: the product's setup command runs after the files (page 338)
//   Reboot = Yes               Yes: the system restarts after a finished installation (page 341)
//
// Keys and the values Yes and No are compared without regard to case; blanks around "=" and at the
// ends of a line do not count; every key at most once, every key optional. Lines end in CR LF or
// LF; a Ctrl-Z at the very end (an old editor's end-of-file mark) is ignored.
//
// Threads: any. The reading and writing functions use the machine through platform::Os().
#ifndef QUARIX_CORE_RESPONSE_FILE_H_
#define QUARIX_CORE_RESPONSE_FILE_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace quarix {

// A response file larger than this is refused unread: no answer file needs more.
inline constexpr size_t kMaxResponseFileBytes = 64 * 1024;

struct Responses {
  std::optional<std::string> target;  // as written; the destination check comes later
  int targetLine = 0;                 // the line that gave it, for the check's message
  std::optional<bool> activateDriver;
  std::optional<bool> reboot;
};

struct [[nodiscard]] ResponseParse {
  Responses responses;
  // Empty for a good file. Otherwise one sentence that names the file, the line and the key:
  // an unknown key, a value other than Yes or No, a key given twice, a line without "=".
  std::string error;
};

// Parses the text of response file `fileName` (the name only goes into the message).
ResponseParse ParseResponses(std::string_view text, std::string_view fileName);

// Reads and parses response file `os2Path`. A file that does not exist, cannot be read or is too
// large gives an error that names it.
ResponseParse ReadResponseFile(const std::string& os2Path);

// The text of a response file holding `responses` (keys left out where unset), after the comment
// lines `comment` (each line gets its "; "). CR LF line ends.
std::string FormatResponses(const Responses& responses, std::string_view comment);

// Writes `text` as file `os2Path`, replacing it whole: the text goes to a file beside it first,
// which then takes its name, so that a failure never leaves a half-written response file. NO_ERROR
// or the code of the failure (the target then unchanged).
[[nodiscard]] platform::ApiRet WriteResponseFile(const std::string& os2Path,
                                                 const std::string& text);

}  // namespace quarix

#endif  // QUARIX_CORE_RESPONSE_FILE_H_
