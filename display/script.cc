/*
 * Turns script text into ScriptLine records, one for each line that is neither blank nor a
 * comment, and checks each verb's arguments so the display thread need not. A trailing carriage
 * return is dropped from each line. Line numbers count from 1 and include blank and comment lines,
 * so messages point into the file as written.
 */
#include "display/script.h"

#include <cctype>
#include <sstream>

namespace quarix_display {
namespace {

bool ParseNumber(const std::string& s, unsigned long* out) {
  // At most nine digits, so stoul cannot overflow; a sign, a blank or an empty word is refused.
  if (s.empty() || s.size() > 9) return false;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  *out = std::stoul(s);
  return true;
}

// Splits off the first blank-separated word of *rest.
std::string NextWord(std::string* rest) {
  size_t start = rest->find_first_not_of(" \t");
  if (start == std::string::npos) {
    rest->clear();
    return {};
  }
  size_t end = rest->find_first_of(" \t", start);
  std::string word =
      rest->substr(start, end == std::string::npos ? std::string::npos : end - start);
  *rest = end == std::string::npos ? std::string() : rest->substr(end + 1);
  return word;
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<ScriptLine>* lines, std::string* error) {
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string rest = raw;
    std::string verb = NextWord(&rest);
    // '#' only marks a comment as the first character of the first word; text after a command is
    // never a comment.
    if (verb.empty() || verb[0] == '#') continue;
    ScriptLine line;
    line.number = number;
    line.text = raw;
    line.verb = verb;
    auto fail = [&](const std::string& why) {
      *error = "line " + std::to_string(number) + ": " + why + ": " + raw;
      return false;
    };
    bool needsId = verb == "expect" || verb == "click" || verb == "check" || verb == "type" ||
                   verb == "select" || verb == "open";
    if (needsId) {
      if (!ParseNumber(NextWord(&rest), &line.id)) return fail("a window id is missing");
    } else if (verb != "answer" && verb != "close" && verb != "key") {
      return fail("unknown command '" + verb + "'");
    }
    if (verb == "check" || verb == "select") {
      line.argument = NextWord(&rest);
      unsigned long n;
      // The number is checked here but kept as text in argument; the display parses it again.
      if (!ParseNumber(line.argument, &n) || (verb == "check" && n > 1)) {
        return fail(verb == "check" ? "expected 0 or 1" : "expected an item number");
      }
    } else if (verb == "type" || verb == "open" || verb == "close") {
      line.argument = rest;  // the rest of the line, blanks included
      if (verb == "open" && line.argument.empty()) return fail("a record name is missing");
    } else if (verb == "answer" || verb == "key") {
      line.argument = NextWord(&rest);
      // Lowered so that "OK" and "ok" both match the lowered button labels the display compares
      // against.
      for (char& c : line.argument)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (line.argument.empty()) return fail("a button is missing");
      if (verb == "key" && line.argument != "enter" && line.argument != "esc") {
        return fail("expected enter or esc");
      }
    }
    lines->push_back(line);
  }
  return true;
}

}  // namespace quarix_display
