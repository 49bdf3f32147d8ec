// The CONFIG.SYS line table of one edit and the operations on it: reading the file into the table,
// taking out equal lines, merging SET statements, adding to list statements such as LIBPATH, and
// writing the table back.
//
// The table lives for one EditConfigSys call on the calling thread. Every line removed or added is
// recorded as a "<CFRemLine>" / "<CFAddLine>" record in
// `records`; the editor hands the records to the install log only once the new
// file is in place, so that the log never claims a change that did not reach the disk.
#ifndef QUARIX_ACTIONS_CONFIG_SYS_TABLE_H_
#define QUARIX_ACTIONS_CONFIG_SYS_TABLE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarix {

// Room for this many lines, the file's own and the added ones together.
inline constexpr size_t kConfigMaxLines = 8196;
// One read takes at most this many characters, line end included. A physical line that does not fit
// one read would come apart into two lines; such a file is refused whole.
inline constexpr size_t kConfigMaxReadChars = 8195;

struct ConfigTable {
  std::string path;                // the file as the records name it (configSysPath)
  std::vector<std::string> lines;  // without line ends
  std::string records;             // log records of every removal and addition, in order
  bool overflow = false;           // an addition did not fit kConfigMaxLines; the edit
                                   // must be refused
};

// Results of ReadConfigSys and WriteConfigSys.
inline constexpr int kConfigOk = 0;
inline constexpr int kConfigUnreadable = 1;    // cannot be opened or read
inline constexpr int kConfigBeyondLimits = 2;  // a line longer than one read, or too many lines
inline constexpr int kConfigReadOnly = 3;
inline constexpr int kConfigNotWritten = 4;  // the new file could not be written or moved in place

// Reads path ("rb") into table->lines, each line cut at its first CR or LF; a last line without
// line end counts too. Sets table->path. kConfigOk; kConfigUnreadable when the file cannot be
// opened or read; kConfigBeyondLimits when it has more than kConfigMaxLines lines or a line longer
// than kConfigMaxReadChars with its line end. On failure the table is left empty.
int ReadConfigSys(const std::string& path, ConfigTable* table);

// Appends line as the new last line, recording "<CFAddLine>"; sets overflow instead when the table
// is full.
void AppendConfigLine(ConfigTable* table, std::string line);

// Takes out every line equal to text (whole line, letters A-Z compared without regard to case),
// recording each with "<CFRemLine>".
void RemoveMatchingLines(ConfigTable* table, std::string_view text);

// Applies one SET entry. The first line that sets name (a "SET " anywhere in the line, then name
// and "=" with blanks left out) is replaced by "SET name=value" when mode is 1 and left alone
// otherwise; without such a line "SET name=value" is appended. value is already expanded.
void MergeSetVariable(ConfigTable* table, std::string_view name, std::string_view value, int mode);

// Applies one list-statement entry: value (already expanded) is added with ";" to the first line
// that is the statement name= (blanks left out), unless it already occurs in that line's rest;
// without such a line "name=value;" is appended.
void AddToListStatement(ConfigTable* table, std::string_view name, std::string_view value);

// Writes the table to path, every line followed by CR LF, and empties it. The new text goes to a
// side file of this process beside path first (ConfigSideFilePath), which then replaces path in
// one step, so a failure at any moment leaves either the old or the new file whole. kConfigOk;
// kConfigReadOnly when path is read-only; kConfigNotWritten when the new file cannot be written
// or moved in place (path is then unchanged and the side file removed). A file that holds the new
// text already is not written again (kConfigOk): it keeps its date.
int WriteConfigSys(const std::string& path, ConfigTable* table);

// The side file WriteConfigSys writes first: path with its extension replaced by ".$" and this
// process's id ("C:\CONFIG.$4711" for "C:\CONFIG.SYS"), so that no two processes share one.
std::string ConfigSideFilePath(const std::string& path);

// Deletes the side files that runs which did not finish left beside path (path with its
// extension replaced by ".$" and anything). Only while the editing semaphore is owned, when
// no other process can be writing one.
void RemoveStaleSideFiles(const std::string& path);

}  // namespace quarix

#endif  // QUARIX_ACTIONS_CONFIG_SYS_TABLE_H_
