/*
 * Small string helpers for the command parser, which count only space and tab as blanks and fold
 * case through platform::UpperAscii. Words honors double quotes, while SplitFirstWord splits at
 * the first blank whatever the quotes.
 */
#include "tools/cmd/text.h"

#include "platform/text.h"

namespace quarix::cmdtext {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::string Upper(std::string text) { return platform::UpperAscii(text); }

bool SameIgnoringCase(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

std::string TrimLeft(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return text.substr(i);
}

std::string Trim(const std::string& text) {
  std::string t = TrimLeft(text);
  while (!t.empty() && IsBlank(t.back())) t.pop_back();
  return t;
}

void SplitFirstWord(const std::string& text, std::string* word, std::string* rest) {
  const std::string t = TrimLeft(text);
  size_t i = 0;
  while (i < t.size() && !IsBlank(t[i])) ++i;
  *word = t.substr(0, i);
  *rest = TrimLeft(t.substr(i));
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  // A quote switches grouping on or off and is dropped, but it still marks a word, so `a "b c"d
  // ""` gives a, b cd and an empty word.
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (IsBlank(c) && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::string Unquote(const std::string& text) {
  // A lone quote is too short to strip and comes back unchanged.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

}  // namespace quarix::cmdtext
