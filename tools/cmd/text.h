// Text helpers of the command processor: case folding, blanks, words.
#ifndef QUARIX_TOOLS_CMD_TEXT_H_
#define QUARIX_TOOLS_CMD_TEXT_H_

#include <string>
#include <vector>

namespace quarix::cmdtext {

// Folds a-z only, as the system compares names.
std::string Upper(std::string text);
bool SameIgnoringCase(const std::string& a, const std::string& b);
std::string TrimLeft(const std::string& text);
std::string Trim(const std::string& text);
// The first word (up to a blank) and the text after it and its blanks.
void SplitFirstWord(const std::string& text, std::string* word, std::string* rest);
// Words separated by blanks; double quotes group blanks and are removed.
std::vector<std::string> Words(const std::string& text);
// Removes one pair of surrounding double quotes.
std::string Unquote(const std::string& text);

}  // namespace quarix::cmdtext

#endif  // QUARIX_TOOLS_CMD_TEXT_H_
