/*
 * Keeps the desktop object store as a tab-separated text file of escaped fields, plus a "#next"
 * line holding the next handle. LoadDesktopUnlocked parses it (or falls back to the predefined
 * objects), SaveDesktopUnlocked writes it through a temporary file that is renamed over the store,
 * and DesktopLock takes the flock that ChangeDesktop holds around the load, change and save.
 * SetupValue and IsFolderClass serve the checks made by CreateObject.
 */
#include "platform/workplace_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/text.h"

namespace platform {

namespace {

// A backslash is escaped as well, so Unescape can tell a written "\t" from a real tab; unescaped
// tabs would split fields and newlines would split lines.
std::string Escape(const std::string& field) {
  std::string out;
  for (char c : field) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool Unescape(const std::string& field, std::string* out) {
  out->clear();
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      *out += field[i];
      continue;
    }
    // A trailing lone backslash, or one followed by any other character, fails the field and with
    // it the whole line.
    if (++i == field.size()) return false;
    switch (field[i]) {
      case '\\':
        *out += '\\';
        break;
      case 't':
        *out += '\t';
        break;
      case 'n':
        *out += '\n';
        break;
      case 'r':
        *out += '\r';
        break;
      default:
        return false;
    }
  }
  return true;
}

// Used by SetupValue, so keys match with only A-Z and a-z folded.
bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
  }
  return true;
}

std::string StorePath(const std::string& dir) { return dir + "/desktop.db"; }

}  // namespace

std::vector<DesktopObject> PredefinedDesktopObjects() {
  struct Row {
    const char* className;
    const char* title;
    const char* id;
    const char* location;
  };
  // Handles are given in row order, 1 to 14, and each parent row comes before the rows placed in
  // it.
  static const Row rows[] = {
      {"WPDesktop", "Desktop", "<WP_DESKTOP>", ""},
      {"WPFolder", "OS/2 System", "<WP_OS2SYS>", "<WP_DESKTOP>"},
      {"WPFolder", "System Setup", "<WP_CONFIG>", "<WP_OS2SYS>"},
      {"WPSystem", "System", "<WP_SYSTEM>", "<WP_CONFIG>"},
      {"WPFolder", "Command Prompts", "<WP_PROMPTS>", "<WP_OS2SYS>"},
      {"WPFolder", "Productivity", "<WP_TOOLS>", "<WP_OS2SYS>"},
      {"WPFolder", "Games", "<WP_GAMES>", "<WP_OS2SYS>"},
      {"WPStartup", "Startup", "<WP_START>", "<WP_OS2SYS>"},
      {"WPDrives", "Drives", "<WP_DRIVES>", "<WP_OS2SYS>"},
      {"WPFolder", "Information", "<WP_INFO>", "<WP_DESKTOP>"},
      {"WPFolder", "Programs", "<WP_PROGRAMSFOLDER>", "<WP_DESKTOP>"},
      {"WPTemplates", "Templates", "<WP_TEMPS>", "<WP_DESKTOP>"},
      {"WPShredder", "Shredder", "<WP_SHRED>", "<WP_DESKTOP>"},
      // Holds objects that must exist but show nowhere; it has no location itself.
      {"WPFolder", "Nowhere", "<WP_NOWHERE>", ""},
  };
  std::vector<DesktopObject> objects;
  // Counting starts at 1 because 0 marks failure: ParseDesktopLine rejects it and CreateObject
  // returns it when nothing was stored.
  ObjectHandle handle = 1;
  for (const Row& row : rows) {
    DesktopObject object;
    object.handle = handle++;
    object.className = row.className;
    object.title = row.title;
    object.objectId = row.id;
    object.location = row.location;
    // The setup string repeats the ID, so SetupValue(setup, "OBJECTID") returns it, as it does for
    // created objects.
    object.setup = std::string("OBJECTID=") + row.id + ";";
    objects.push_back(object);
  }
  return objects;
}

bool IsPredefinedObjectId(const std::string& objectId) {
  // Built once on first use; C++ initialises a function-local static only once, even across
  // threads.
  static const std::vector<DesktopObject> predefined = PredefinedDesktopObjects();
  return std::any_of(predefined.begin(), predefined.end(),
                     [&](const DesktopObject& o) { return o.objectId == objectId; });
}

std::string FormatDesktopLine(const DesktopObject& o) {
  return std::to_string(o.handle) + "\t" + Escape(o.className) + "\t" + Escape(o.title) + "\t" +
         Escape(o.objectId) + "\t" + Escape(o.location) + "\t" + Escape(o.setup);
}

bool ParseDesktopLine(const std::string& line, DesktopObject* object) {
  std::vector<std::string> fields;
  size_t start = 0;
  // Every tab splits, so five tabs give six fields; tabs inside fields were written as "\t" text
  // and do not split.
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(
        line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  if (fields.size() != 6) return false;
  char* end = nullptr;
  const unsigned long handle = std::strtoul(fields[0].c_str(), &end, 10);
  // strtoul is checked for an empty field, trailing characters, zero, and a value beyond 32 bits
  // where unsigned long is wider.
  if (fields[0].empty() || *end != '\0' || handle == 0 || handle > 0xFFFFFFFFul) return false;
  DesktopObject o;
  o.handle = static_cast<ObjectHandle>(handle);
  if (!Unescape(fields[1], &o.className) || !Unescape(fields[2], &o.title) ||
      !Unescape(fields[3], &o.objectId) || !Unescape(fields[4], &o.location) ||
      !Unescape(fields[5], &o.setup)) {
    return false;
  }
  *object = std::move(o);
  return true;
}

bool IsFolderClass(const std::string& className) {
  // Only these classes can hold objects, so CreateObject refuses, for example, WPDrives or
  // WPShredder as a location.
  static const char* const containers[] = {"WPFolder", "WPDesktop", "WPStartup", "WPTemplates"};
  for (const char* name : containers) {
    if (className == name) return true;
  }
  return false;
}

std::string SetupValue(const std::string& setup, const std::string& key) {
  size_t start = 0;
  // Using <= lets a last setting without ';' be read; with "OBJECTID=<X>;TITLE=a" and key
  // "objectid" the result is "<X>". Only the first '=' splits, so a value may itself contain '='.
  while (start <= setup.size()) {
    size_t end = setup.find(';', start);
    if (end == std::string::npos) end = setup.size();
    const std::string setting = setup.substr(start, end - start);
    const size_t equals = setting.find('=');
    if (equals != std::string::npos && EqualsNoCase(setting.substr(0, equals), key)) {
      return setting.substr(equals + 1);
    }
    start = end + 1;
  }
  return "";
}

DesktopLock::DesktopLock(const std::string& machineDir, bool exclusive) {
  // The lock lives on its own file, because desktop.db is replaced by rename and a lock on the old
  // file would not exclude a process opening the new one; O_CLOEXEC keeps child processes from
  // inheriting it.
  fd_ = open((machineDir + "/desktop.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) return;
  // flock is retried when interrupted by a signal; any other failure leaves fd_ at -1, so locked()
  // is false.
  while (flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
    if (errno != EINTR) {
      close(fd_);
      fd_ = -1;
      return;
    }
  }
}

DesktopLock::~DesktopLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}

DesktopStore LoadDesktopUnlocked(const std::string& machineDir) {
  DesktopStore store;
  std::ifstream in(StorePath(machineDir), std::ios::binary);
  if (!in) {
    store.objects = PredefinedDesktopObjects();
  } else {
    std::string line;
    while (std::getline(in, line)) {
      // Tested before the general '#' skip below, which would otherwise drop it; an unreadable
      // number gives 0, which the loop after reading corrects.
      if (line.rfind("#next\t", 0) == 0) {
        store.nextHandle = static_cast<ObjectHandle>(std::strtoul(line.c_str() + 6, nullptr, 10));
        continue;
      }
      if (line.empty() || line[0] == '#') continue;
      DesktopObject object;
      // A damaged line is passed over; the rest of the store stays usable.
      if (ParseDesktopLine(line, &object)) store.objects.push_back(std::move(object));
    }
  }
  // nextHandle is raised past the largest handle, so handles are not reused even when "#next" is
  // missing or low; the predefined objects alone give 15.
  for (const DesktopObject& o : store.objects) {
    if (o.handle >= store.nextHandle) store.nextHandle = o.handle + 1;
  }
  return store;
}

bool SaveDesktopUnlocked(const std::string& machineDir, const DesktopStore& store) {
  const std::string path = StorePath(machineDir);
  const std::string temporary = path + ".tmp";
  // The temporary file sits in the same folder as the store, so the rename stays within one file
  // system.
  FILE* out = std::fopen(temporary.c_str(), "wb");
  if (out == nullptr) return false;
  std::string text = "# handle\tclass\ttitle\tobject id\tlocation\tsetup\n#next\t" +
                     std::to_string(store.nextHandle) + "\n";
  for (const DesktopObject& object : store.objects) text += FormatDesktopLine(object) + "\n";
  bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // Each step runs even after an earlier one failed, so the file is always closed; fsync puts the
  // data on disk before the rename makes it the store.
  ok = std::fflush(out) == 0 && ok;
  ok = fsync(fileno(out)) == 0 && ok;
  ok = std::fclose(out) == 0 && ok;
  // On any failure the temporary file is removed and the previous desktop.db is left as it was.
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
