#include "core/destination_check.h"

#include "core/free_space.h"
#include "core/install_state.h"
#include "platform/env.h"
#include "platform/text.h"

namespace quarix {

namespace {

constexpr uint32_t kFirstOfferedDrive = 3;  // C:
constexpr uint32_t kLastDrive = 26;         // Z:

// Characters no name of the file system may hold; "/" would be read as a separator and ":" as a
// drive by some programs and not by others, so the recorded path would mean different things.
bool IsRefusedCharacter(char c) {
  if (static_cast<unsigned char>(c) < 0x20) return true;
  switch (c) {
    case '"':
    case '*':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '|':
      return true;
    default:
      return false;
  }
}

DestinationCheck Refuse(DestinationProblem problem, std::string detail = {}) {
  DestinationCheck check;
  check.problem = problem;
  check.detail = std::move(detail);
  return check;
}

// The first name on `directory` (after "X:") that is an existing file, or empty. A name that does
// not exist ends the walk: everything below it is made by the install run.
std::string FileOnPath(const std::string& directory) {
  platform::Env& os = platform::Os();
  for (size_t end = 3; end <= directory.size(); ++end) {
    if (end != directory.size() && directory[end] != '\\') continue;
    const std::string prefix = directory.substr(0, end);
    platform::FileStatus status;
    if (os.QueryPathInfo(prefix, &status) != platform::NO_ERROR) return {};
    if (!status.isDirectory) return prefix;
  }
  return {};
}

}  // namespace

bool IsOfferedDrive(uint32_t drive) {
  return drive >= kFirstOfferedDrive && drive <= kLastDrive &&
         QueryFreeMegabytes(drive) >= kMinimumDriveMegabytes;
}

DestinationCheck CheckDestination(std::string_view text) {
  if (text.empty()) return Refuse(DestinationProblem::kEmpty);
  const char letter = platform::ToUpperAscii(text[0]);
  if (text.size() < 3 || letter < 'A' || letter > 'Z' || text[1] != ':' || text[2] != '\\') {
    return Refuse(DestinationProblem::kNotFullPath, std::string(text));
  }
  std::string directory(text);
  directory[0] = letter;
  if (directory.back() == '\\') directory.pop_back();  // one trailing backslash: D:\ is D:
  if (directory.size() > kMaxPath) return Refuse(DestinationProblem::kTooLong);

  for (size_t i = 2; i < directory.size(); ++i) {
    if (IsRefusedCharacter(directory[i])) return Refuse(DestinationProblem::kBadCharacter);
  }
  // The names after "X:\": none empty, none "." or "..". The drive's root ("X:") has none.
  for (size_t start = 3; start <= directory.size() && directory.size() > 2;) {
    size_t end = directory.find('\\', start);
    if (end == std::string::npos) end = directory.size();
    const std::string_view name = std::string_view(directory).substr(start, end - start);
    if (name.empty() || name == "." || name == "..") return Refuse(DestinationProblem::kBadName);
    start = end + 1;
  }

  if (!IsOfferedDrive(static_cast<uint32_t>(letter - 'A' + 1))) {
    return Refuse(DestinationProblem::kUnknownDrive, std::string(1, letter) + ":");
  }
  if (std::string file = FileOnPath(directory); !file.empty()) {
    return Refuse(DestinationProblem::kNameIsFile, std::move(file));
  }
  DestinationCheck accepted;
  accepted.directory = std::move(directory);
  return accepted;
}

std::string DestinationMessage(const DestinationCheck& check) {
  switch (check.problem) {
    case DestinationProblem::kAccepted:
      return {};
    case DestinationProblem::kEmpty:
      return "Please enter the destination directory, for example C:\\VORN.";
    case DestinationProblem::kNotFullPath:
      return "\"" + check.detail +
             "\" is not a full path. Please enter the destination directory with its drive, for "
             "example C:\\VORN.";
    case DestinationProblem::kTooLong:
      return "The destination directory is too long: it may have at most 399 characters.";
    case DestinationProblem::kBadCharacter:
      return "The destination directory may not contain control characters or any of these "
             "characters: \" * / : < > ? |";
    case DestinationProblem::kBadName:
      return "The destination directory may not contain an empty name (two backslashes in a row) "
             "or a name \".\" or \"..\".";
    case DestinationProblem::kUnknownDrive:
      return "Drive " + check.detail +
             " cannot take the installation: it does not exist or has less than " +
             std::to_string(kMinimumDriveMegabytes) +
             " megabytes free. Please choose another drive.";
    case DestinationProblem::kNameIsFile:
      return check.detail +
             " is a file, so the destination directory cannot be made there. Please choose "
             "another destination directory.";
  }
  return {};
}

}  // namespace quarix
