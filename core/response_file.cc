/*
 * Parses, reads, formats and writes the installer's response files. ParseResponses walks the text
 * line by line, accepts each of the three keys at most once, and stops at the first bad line with
 * a sentence naming the file and the line. ReadResponseFile checks the path's status and size
 * before handing the bytes to it. FormatResponses writes the keys in the same order the parser
 * counts them, after the comment lines. WriteResponseFile puts the text in a side file that is
 * then moved over the target.
 */
#include "core/response_file.h"

#include <cstdio>
#include <vector>

#include "core/file_error_text.h"
#include "platform/env.h"
#include "platform/text.h"

namespace quarix {

namespace {

// Messages and FormatResponses always use this spelling, whatever case the file used.
// ParseResponses also tells the keys apart by the address of these arrays.
constexpr char kTarget[] = "Target";
constexpr char kActivateDriver[] = "ActivateDriver";
constexpr char kReboot[] = "Reboot";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs count as blanks here; ParseResponses strips a line's CR before trimming.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A line's text as a message quotes it: at most 60 characters, control characters as "?".
std::string Quoted(std::string_view text) {
  std::string shown;
  // Bytes below 0x20 become "?", so a bell or tab in a bad line cannot reach the message. Bytes
  // from 0x80 up pass through because of the unsigned cast. A 70-character line shows its first 60
  // characters and then "...".
  for (char c : text.substr(0, 60)) shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  if (text.size() > 60) shown += "...";
  return "\"" + shown + "\"";
}

std::string At(std::string_view fileName, int line) {
  return "Response file " + std::string(fileName) + ", line " + std::to_string(line) + ": ";
}

// Any other value, the empty one included, gives nullopt, which the caller turns into an error.
std::optional<bool> YesNo(std::string_view value) {
  if (platform::EqualsIgnoringCase(value, "Yes")) return true;
  if (platform::EqualsIgnoringCase(value, "No")) return false;
  return std::nullopt;
}

// path without its extension, for the side file written before the rename.
std::string SideFilePath(const std::string& path) {
  // The extension is cut at the first dot of the last path component, so a dot in a folder name is
  // not taken. For C:\FLEET\VORN.RSP and process 42, the side file is C:\FLEET\VORN.$42. The
  // process number makes the side file differ between two processes writing beside the same
  // target.
  const size_t name = path.find_last_of("\\/:");
  const size_t start = name == std::string::npos ? 0 : name + 1;
  const size_t dot = path.find('.', start);
  platform::ProcessInfoBlock* process = nullptr;
  platform::Os().GetInfoBlocks(&process);
  return (dot == std::string::npos ? path : path.substr(0, dot)) + ".$" +
         std::to_string(process->pid);
}

}  // namespace

ResponseParse ParseResponses(std::string_view text, std::string_view fileName) {
  ResponseParse parse;
  Responses& r = parse.responses;
  // Only a single Ctrl-Z as the very last byte is dropped; one anywhere else stays part of its
  // line.
  if (!text.empty() && text.back() == '\x1a') text.remove_suffix(1);
  int activateLine = 0, rebootLine = 0;
  int number = 0;
  // Line numbers count every line from 1, blank and comment lines included. Text that ends in a
  // line end gives no extra empty line, because start then equals the size.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    if (line.empty() || line.front() == ';') continue;

    // The key is what comes before the first "=", so a value may itself hold "=", as in Target =
    // C:\A=B.
    const size_t equals = line.find('=');
    const std::string_view key = Trim(line.substr(0, equals));
    if (equals == std::string_view::npos || key.empty()) {
      // Both a line without "=" and one with a blank key, such as "= Yes", are refused here. Like
      // every refusal, it returns at once, with keys from earlier lines still in parse.responses.
      parse.error = At(fileName, number) + Quoted(line) + " is not a line of the form key = value.";
      return parse;
    }
    const std::string_view value = Trim(line.substr(equals + 1));

    // seenOn points at where the key's first line number is kept. A value of 0 means the key is
    // not yet seen, which works because numbers start at 1. Only Target's line is kept in the
    // responses, for the destination check's message.
    int* seenOn = nullptr;
    const char* name = nullptr;
    if (platform::EqualsIgnoringCase(key, kTarget)) {
      seenOn = &r.targetLine;
      name = kTarget;
    } else if (platform::EqualsIgnoringCase(key, kActivateDriver)) {
      seenOn = &activateLine;
      name = kActivateDriver;
    } else if (platform::EqualsIgnoringCase(key, kReboot)) {
      seenOn = &rebootLine;
      name = kReboot;
    } else {
      parse.error = At(fileName, number) + "unknown key " + Quoted(key) +
                    " (the keys are Target, ActivateDriver and Reboot).";
      return parse;
    }
    if (*seenOn != 0) {
      parse.error = At(fileName, number) + "the key " + name + " is given again (first on line " +
                    std::to_string(*seenOn) + ").";
      return parse;
    }
    *seenOn = number;

    // Comparing the pointers is enough, because name was set to one of the three arrays above.
    // Target keeps its value as written, even when it is empty.
    if (name == kTarget) {
      r.target = std::string(value);
      continue;
    }
    const std::optional<bool> choice = YesNo(value);
    if (!choice) {
      parse.error = At(fileName, number) + "the value of " + name + " must be Yes or No, not " +
                    Quoted(value) + ".";
      return parse;
    }
    (name == kActivateDriver ? r.activateDriver : r.reboot) = choice;
  }
  return parse;
}

ResponseParse ReadResponseFile(const std::string& os2Path) {
  ResponseParse parse;
  // Each refusal returns the parse with only error set, so the responses stay empty.
  auto refuse = [&](const std::string& why) {
    parse.error = "The response file " + os2Path + " cannot be read: " + why + ".";
    return parse;
  };
  platform::Env& os = platform::Os();
  platform::FileStatus status;
  if (const platform::ApiRet rc = os.QueryPathInfo(os2Path, &status); rc != platform::NO_ERROR) {
    return refuse(FileErrorText(rc));
  }
  if (status.isDirectory) return refuse("it is a folder");
  // The size from the status lets an oversized file be refused without opening or reading it.
  if (status.size > kMaxResponseFileBytes) {
    return refuse("it is larger than " + std::to_string(kMaxResponseFileBytes / 1024) + " KiB");
  }
  platform::File file;
  if (const platform::ApiRet rc = os.OpenFile(os2Path, "rb", &file); rc != platform::NO_ERROR) {
    return refuse(FileErrorText(rc));
  }
  // One byte more than allowed, to notice a file that grew since it was looked at.
  std::vector<char> buffer(kMaxResponseFileBytes + 1);
  size_t got = 0;
  // A single read of up to 64 KiB + 1 bytes is taken as the whole file.
  if (file.Read(buffer.data(), buffer.size(), &got) != platform::NO_ERROR) {
    return refuse("a read failed");
  }
  if (got > kMaxResponseFileBytes) {
    return refuse("it is larger than " + std::to_string(kMaxResponseFileBytes / 1024) + " KiB");
  }
  // The file's path becomes the name that parse messages quote.
  return ParseResponses(std::string_view(buffer.data(), got), os2Path);
}

std::string FormatResponses(const Responses& responses, std::string_view comment) {
  std::string text;
  for (size_t start = 0; start < comment.size();) {
    size_t end = comment.find('\n', start);
    if (end == std::string_view::npos) end = comment.size();
    text += "; ";
    text += comment.substr(start, end - start);
    text += "\r\n";
    start = end + 1;
  }
  auto yesNo = [](bool value) { return value ? "Yes" : "No"; };
  // The keys go out in the parser's order, with unset ones left out, so the output parses back to
  // the same responses.
  if (responses.target) text += std::string(kTarget) + " = " + *responses.target + "\r\n";
  if (responses.activateDriver) {
    text += std::string(kActivateDriver) + " = " + yesNo(*responses.activateDriver) + "\r\n";
  }
  if (responses.reboot) text += std::string(kReboot) + " = " + yesNo(*responses.reboot) + "\r\n";
  return text;
}

platform::ApiRet WriteResponseFile(const std::string& os2Path, const std::string& text) {
  platform::Env& os = platform::Os();
  const std::string side = SideFilePath(os2Path);
  platform::File file;
  platform::ApiRet rc = os.OpenFile(side, "wb", &file);
  if (rc != platform::NO_ERROR) return rc;
  rc = file.Write(text.data(), text.size());
  // Close runs even after a failed write. Its code counts only when the write succeeded, so the
  // first failure is the one returned.
  if (const platform::ApiRet closed = file.Close(); rc == platform::NO_ERROR) rc = closed;
  // The target is touched only by this move, which comes after the side file is complete and
  // closed.
  if (rc == platform::NO_ERROR) rc = os.MoveReplace(side, os2Path);
  // After a failed write, close or move, the side file is removed. The delete's own result is not
  // checked, so the code returned is the earlier failure's.
  if (rc != platform::NO_ERROR) os.DeleteFile(side);
  return rc;
}

}  // namespace quarix
