/*
 * Turns log text into sections and records by feeding each line to a Parser whose Expect state
 * says what may come next. A header moves the state to kVersion, then kStart, then kBody, where
 * body records are checked against kBodyTags and appended to the newest section. ParseInstallLog
 * splits the text at line feeds, strips a trailing CR, stops at the first damaged line and sets a
 * final line without a line feed aside in cutLine; Finish then rejects a header left without its
 * <Start>. ObjectIdField maps desktop-object tags to the position of their object ID.
 */
#include "core/install_log_reader.h"

#include <cstdio>

#include "platform/env.h"

namespace quarix {

namespace {

// One known body tag: the exact text compared with a line's tag, the kind stored in the record,
// and how Body splits the text after the comma.
struct TagInfo {
  const char* tag;
  LogTag kind;
  // exact field count; 0: a path (one field that may hold commas); negative: a path followed by
  // that many fields without commas
  int fields;
};

// The records of a section's body. Desktop-object fields never hold a comma (the lists they come
// from are split at every comma), so their count is exact; a path is everything after the first
// comma; a CONFIG.SYS line everything after the second.
constexpr TagInfo kBodyTags[] = {
    {"<NewDir>", LogTag::kNewDir, 0},
    {"<FileInst>", LogTag::kFileInst, 0},
    {"<FileRemoved>", LogTag::kFileRemoved, 0},
    {"<Keeping>", LogTag::kKeeping, 1},
    {"<FileKept>", LogTag::kFileKept, -3},
    {"<FilePutBack>", LogTag::kFilePutBack, 0},
    {"<DirMade>", LogTag::kDirMade, 0},
    {"<WPSFolderAdd>", LogTag::kFolderAdd, 5},
    {"<WPSProgramAdd>", LogTag::kProgramAdd, 6},
    {"<WPSShadowAdd>", LogTag::kShadowAdd, 4},
    {"<WPSObjectAdd>", LogTag::kObjectAdd, 5},
    {"<CFRemLine>", LogTag::kRemLine, 2},
    {"<CFAddLine>", LogTag::kAddLine, 2},
};

// Reported both for a header and for a body record that follows <Removed>, because only <End> may
// come next.
constexpr char kRemovedAlone[] = "<Removed> record not followed by <End>";

// Where the parser stands: what the next line may be.
enum class Expect {
  kFirstSection,  // nothing read yet but "<Uninstalled>" records
  kVersion,       // after "[...]"
  kStart,         // after "<Version>"
  kBody,          // records, "<Removed>", "<End>", or the next section
  kEnd,           // after "<Removed>"
  kNextSection,   // after "<End>"
};

// Consumes one line at a time, and the first Damage ends the parse, since ParseInstallLog stops at
// any false result. Current and SectionAt need a section to exist; their callers reach them only
// after checking that expect_ is past kFirstSection.
class Parser {
 public:
  explicit Parser(InstallLogContents* contents) : contents_(contents) {}

  // One line without its line end. False with damage_ set.
  bool Line(int number, std::string_view line);
  // After the last line. False with damage_ set.
  bool Finish(int lastLine);

  const LogDamage& damage() const { return damage_; }

 private:
  // Keeps the line and reason and returns false, so a caller can return its result directly.
  bool Damage(int line, std::string reason) {
    damage_ = {line, std::move(reason)};
    return false;
  }
  LogSection& Current() { return contents_->sections.back(); }
  std::string SectionAt() { return "the section of line " + std::to_string(Current().line); }
  bool Header(int number, std::string_view line);
  bool Uninstalled(int number, std::string_view fields);
  bool Body(int number, const TagInfo& info, std::string_view fields);

  InstallLogContents* contents_;
  Expect expect_ = Expect::kFirstSection;
  LogDamage damage_;
};

bool Parser::Header(int number, std::string_view line) {
  if (line.size() < 2 || line.back() != ']') {
    return Damage(number, "section header without its closing \"]\"");
  }
  LogSection section;
  // Sections are numbered from 1 in file order, which is the numbering that <Uninstalled> records
  // refer to.
  section.number = static_cast<int>(contents_->sections.size()) + 1;
  section.line = number;
  // The product is the text between the brackets. "[]" gives an empty product, while a lone "["
  // fails the size check above.
  section.product = std::string(line.substr(1, line.size() - 2));
  contents_->sections.push_back(std::move(section));
  expect_ = Expect::kVersion;
  return true;
}

bool Parser::Uninstalled(int number, std::string_view fields) {
  int section = 0;
  for (char c : fields) {
    // Parsing stops once the value passes 1000000, so the multiply stays within int; any
    // non-digit, a sign included, is damage.
    if (c < '0' || c > '9' || section > 1000000) {
      return Damage(number, "<Uninstalled> record without a section number");
    }
    section = section * 10 + (c - '0');
  }
  // The record is appended after the section it names, so it can only name an earlier one.
  if (fields.empty() || section < 1 || section > static_cast<int>(contents_->sections.size())) {
    return Damage(number, "<Uninstalled> record names section " + std::string(fields) +
                              ", which does not come before it");
  }
  contents_->sections[static_cast<size_t>(section - 1)].undone = true;
  return true;
}

bool Parser::Body(int number, const TagInfo& info, std::string_view fields) {
  LogRecord record{info.kind, number, {}};
  if (info.fields == 0) {
    if (fields.empty()) return Damage(number, std::string(info.tag) + " record without a path");
    record.fields.emplace_back(fields);
  } else if (info.fields < 0) {
    // The path may hold commas; the fields after it never do.
    std::vector<std::string> tail;
    // Fields are peeled from the right, because only the path may hold commas. For
    // "C:\VORN\a,b.txt,N.1,0A1B2C3D,120" the three rfind steps give "120", "0A1B2C3D" and "N.1" in
    // that order, and rest is left as "C:\VORN\a,b.txt".
    std::string_view rest = fields;
    for (int i = 0; i < -info.fields; ++i) {
      const size_t comma = rest.rfind(',');
      if (comma == std::string_view::npos) {
        return Damage(number, std::string(info.tag) + " record with too few fields");
      }
      tail.emplace(tail.begin(), rest.substr(comma + 1));
      rest = rest.substr(0, comma);
    }
    // An empty rest means the text began with the first of the trailing fields, so no path was
    // given.
    if (rest.empty()) return Damage(number, std::string(info.tag) + " record without a path");
    for (const std::string& field : tail) {
      if (field.empty())
        return Damage(number, std::string(info.tag) + " record with an empty field");
    }
    record.fields.emplace_back(rest);
    record.fields.insert(record.fields.end(), tail.begin(), tail.end());
  } else if (info.kind == LogTag::kRemLine || info.kind == LogTag::kAddLine) {
    // Only the first comma ends the file name. The line may hold further commas or be empty:
    // "C:\CONFIG.SYS," gives an empty second field, while "C:\CONFIG.SYS" alone has no comma and
    // is damage.
    const size_t comma = fields.find(',');
    if (comma == std::string_view::npos || comma == 0) {
      return Damage(number, std::string(info.tag) + " record without its file and line");
    }
    record.fields.emplace_back(fields.substr(0, comma));
    record.fields.emplace_back(fields.substr(comma + 1));
  } else {
    // Each comma splits, and empty fields are kept, so the count must be exact. For example,
    // "S,<WP_SYSTEM>,<F>" gives three fields where <WPSShadowAdd> needs four. On the last field
    // comma is npos, and substr clamps the length to the end of the text.
    size_t start = 0;
    for (;;) {
      const size_t comma = fields.find(',', start);
      record.fields.emplace_back(fields.substr(start, comma - start));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    if (static_cast<int>(record.fields.size()) != info.fields) {
      return Damage(number, std::string(info.tag) + " record with " +
                                std::to_string(record.fields.size()) + " fields instead of " +
                                std::to_string(info.fields));
    }
  }
  Current().records.push_back(std::move(record));
  return true;
}

bool Parser::Line(int number, std::string_view line) {
  // The length check comes first, so even an unreadable line is reported by its size.
  if (line.size() > kMaxLogLineChars) {
    return Damage(number, "line of " + std::to_string(line.size()) +
                              " characters, longer than any record (" +
                              std::to_string(kMaxLogLineChars) + ")");
  }
  if (line.empty()) return Damage(number, "empty line");
  // While a header is unfinished, only its next line is accepted. Any other line, "<Uninstalled>"
  // included, is reported as the missing record.
  if (expect_ == Expect::kVersion || expect_ == Expect::kStart) {
    const bool version = expect_ == Expect::kVersion;
    const std::string_view want = version ? "<Version>," : "<Start>";
    if (version && line == "<Version>") return Damage(number, "<Version> record without its comma");
    // <Version> need only begin with its comma, and the rest, possibly empty, is the version.
    // <Start> must be the whole line.
    if (version ? line.substr(0, want.size()) != want : line != want) {
      return Damage(number,
                    SectionAt() + " has no " + (version ? "<Version>" : "<Start>") + " record");
    }
    if (version) Current().version = std::string(line.substr(want.size()));
    expect_ = version ? Expect::kStart : Expect::kBody;
    return true;
  }
  // A header closes nothing. A section still in kBody keeps end kOpen when the next header starts
  // it off.
  if (line[0] == '[') {
    if (expect_ == Expect::kEnd) return Damage(number, kRemovedAlone);
    return Header(number, line);
  }
  if (line[0] != '<') return Damage(number, "not a record of the install log");
  const size_t close = line.find('>');
  if (close == std::string_view::npos) return Damage(number, "record tag without its \">\"");
  const std::string_view tag = line.substr(0, close + 1);
  const std::string_view rest = line.substr(close + 1);
  // Without a comma, fields stays empty. Bare tags instead require the whole rest to be empty.
  const bool hasComma = !rest.empty() && rest[0] == ',';
  const std::string_view fields = hasComma ? rest.substr(1) : std::string_view();
  const std::string tagText(tag);

  if (tag == "<Uninstalled>") {
    if (!hasComma) return Damage(number, tagText + " record without its comma");
    return Uninstalled(number, fields);
  }
  // Tags that take no fields. <Start> and <Version> reach this point only outside a header, where
  // they are always damage.
  for (const char* bare : {"<Start>", "<Version>", "<Unattended>", "<Removed>", "<End>"}) {
    if (tag != bare) continue;
    if (tag == "<Start>" || tag == "<Version>") {
      return Damage(number, tagText + " record outside a section header");
    }
    if (!rest.empty()) return Damage(number, tagText + " record with text after its tag");
    if (expect_ == Expect::kFirstSection) return Damage(number, "record before the first section");
    if (expect_ == Expect::kNextSection) {
      return Damage(number, "record after the end of " + SectionAt());
    }
    if (expect_ == Expect::kEnd && tag != "<End>") return Damage(number, kRemovedAlone);
    if (tag == "<Unattended>") {
      // Only right after <Start>, where the run writes it.
      if (Current().unattended || !Current().records.empty() || expect_ != Expect::kBody) {
        return Damage(number, "<Unattended> record inside " + SectionAt());
      }
      Current().unattended = true;
    } else if (tag == "<Removed>") {
      expect_ = Expect::kEnd;
    } else {
      // <End> after <Removed> gives kRemoved, otherwise kEnd. After it, only a header or an
      // <Uninstalled> record may follow.
      Current().end = expect_ == Expect::kEnd ? SectionEnd::kRemoved : SectionEnd::kEnd;
      expect_ = Expect::kNextSection;
    }
    return true;
  }
  // The state checks mirror those of the bare tags, except that any body record after <Removed> is
  // damage, since only <End> may follow it.
  for (const TagInfo& info : kBodyTags) {
    if (tag != info.tag) continue;
    if (!hasComma) return Damage(number, tagText + " record without its comma");
    if (expect_ == Expect::kFirstSection) return Damage(number, "record before the first section");
    if (expect_ == Expect::kNextSection) {
      return Damage(number, "record after the end of " + SectionAt());
    }
    if (expect_ == Expect::kEnd) return Damage(number, kRemovedAlone);
    return Body(number, info, fields);
  }
  return Damage(number, "unknown record " + tagText);
}

bool Parser::Finish(int lastLine) {
  // A header broken off by a failed write began a run that recorded nothing; only a whole one is
  // damage.
  if ((expect_ == Expect::kVersion || expect_ == Expect::kStart) && contents_->cutLine == 0) {
    return Damage(lastLine, SectionAt() + " ends before its <Start> record");
  }
  return true;
}

}  // namespace

bool ParseInstallLog(std::string_view text, InstallLogContents* contents, LogDamage* damage) {
  *contents = InstallLogContents();
  Parser parser(contents);
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    ++number;
    const size_t newline = text.find('\n', start);
    if (newline == std::string_view::npos) {
      // Set aside, but even a cut record is never longer than a whole one.
      if (text.size() - start > kMaxLogLineChars) {
        *damage = {number,
                   "line longer than any record (" + std::to_string(kMaxLogLineChars) + ")"};
        return false;
      }
      contents->cutLine = number;
      break;
    }
    std::string_view line = text.substr(start, newline - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!parser.Line(number, line)) {
      *damage = parser.damage();
      return false;
    }
    start = newline + 1;
  }
  if (!parser.Finish(number)) {
    *damage = parser.damage();
    return false;
  }
  return true;
}

platform::ApiRet ReadInstallLogText(const std::string& path, std::string* text) {
  platform::File file;
  if (platform::ApiRet rc = platform::Os().OpenFile(path, "rb", &file); rc != platform::NO_ERROR) {
    return rc;
  }
  text->clear();
  // Any read failure comes back as ERROR_NOT_READY, not as the code that ReadAll returned.
  return file.ReadAll(text) != platform::NO_ERROR ? platform::ERROR_NOT_READY : platform::NO_ERROR;
}

// The positions follow the field order documented on LogTag: folder, shadow and object records
// hold the object ID at index 3, and program records one later, after the program field.
int ObjectIdField(LogTag tag) {
  switch (tag) {
    case LogTag::kFolderAdd:
    case LogTag::kShadowAdd:
    case LogTag::kObjectAdd:
      return 3;
    case LogTag::kProgramAdd:
      return 4;
    default:
      return -1;
  }
}

}  // namespace quarix
