// Creating a machine folder and changing its machine.ini.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/machine.h"
#include "platform/syslevel.h"
#include "platform/text.h"

namespace platform {
namespace {

// lstat, so a dangling symlink still counts as present and blocks InitMachine from using that
// name.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool WriteFile(const std::string& path, const std::string& bytes, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // The stream is tested after close, so an error while flushing at close is reported too.
  if (!out) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool MakeFolder(const std::string& path, std::string* error) {
  // EEXIST counts as success whatever the existing entry is.
  if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
    *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string ConfigSys(char boot) {
  const std::string b(1, boot);
  const char* lines[] = {
      "IFS=@:\\OS2\\HPFS.IFS /CACHE:2048 /CRECL:4 /AUTOCHECK:@",
      "PROTSHELL=@:\\OS2\\PMSHELL.EXE",
      "SET USER_INI=@:\\OS2\\OS2.INI",
      "SET SYSTEM_INI=@:\\OS2\\OS2SYS.INI",
      "SET OS2_SHELL=@:\\OS2\\CMD.EXE",
      "SET RUNWORKPLACE=@:\\OS2\\PMSHELL.EXE",
      "SET COMSPEC=@:\\OS2\\CMD.EXE",
      "LIBPATH=.;@:\\OS2\\DLL;@:\\OS2\\MDOS;@:\\;@:\\OS2\\APPS\\DLL;",
      "SET PATH=@:\\OS2;@:\\OS2\\SYSTEM;@:\\OS2\\INSTALL;@:\\;@:\\OS2\\MDOS;@:\\OS2\\APPS;",
      "SET DPATH=@:\\OS2;@:\\OS2\\SYSTEM;@:\\OS2\\INSTALL;@:\\;@:\\OS2\\BITMAP;@:\\OS2\\MDOS;",
      "SET PROMPT=$i[$p]",
      "SET HELP=@:\\OS2\\HELP;@:\\OS2\\HELP\\TUTORIAL;",
      "BUFFERS=90",
      "DISKCACHE=D,LW",
      "MEMMAN=SWAP,PROTECT",
      "SWAPPATH=@:\\OS2\\SYSTEM 2048 4096",
      "DEVICE=@:\\OS2\\BOOT\\TESTCFG.SYS",
      "DEVICE=@:\\OS2\\BOOT\\DOS.SYS",
      "DEVICE=@:\\OS2\\BOOT\\OEMHLP.SYS",
      "BASEDEV=IBMKBD.SYS",
      "BASEDEV=IBM1S506.ADD",
  };
  std::string text;
  for (const char* line : lines) {
    std::string l = line;
    // Each '@' becomes the boot letter; with boot 'D', "@:\\OS2\\CMD.EXE" becomes
    // "D:\OS2\CMD.EXE". The search resumes after the replaced character, which is safe because the
    // replacement is one character long.
    for (size_t at = l.find('@'); at != std::string::npos; at = l.find('@', at + 1)) {
      l.replace(at, 1, b);
    }
    // CONFIG.SYS gets CRLF line ends.
    text += l + "\r\n";
  }
  return text;
}

// Moves the prepared children of `temp` into the existing folder `dir`, machine.ini last so that a
// machine is visible only when complete; undoes the moves on failure.
bool MoveChildren(const std::string& temp, const std::string& dir,
                  const std::vector<std::string>& names, std::string* error) {
  // Names are moved in the order given, and the caller lists machine.ini last. On a failure the
  // names already moved are renamed back, and errors from those renames are ignored.
  std::vector<std::string> moved;
  for (const auto& name : names) {
    if (rename((temp + "/" + name).c_str(), (dir + "/" + name).c_str()) != 0) {
      *error = "cannot move " + name + " into " + dir + ": " + std::strerror(errno);
      for (const auto& back : moved) {
        rename((dir + "/" + back).c_str(), (temp + "/" + back).c_str());
      }
      return false;
    }
    moved.push_back(name);
  }
  return true;
}

}  // namespace

// Options are validated first. The whole machine is then built in a hidden folder beside the
// target, in the same parent so that a rename can move it, and is either renamed over an absent
// target or moved child by child into an existing one.
bool InitMachine(const std::string& dir, const MachineInitOptions& options, std::string* error) {
  char boot = options.boot;
  boot = ToUpperAscii(boot);
  if (boot < 'A' || boot > 'Z') {
    *error = std::string("bad boot drive '") + options.boot + "' (expected a letter A-Z)";
    return false;
  }
  int version = 0;
  // The version number is passed as-is to MakeSysLevelFile; "none" leaves it 0, so no SYSLEVEL.OS2
  // is written.
  if (options.os == "2.x") {
    version = 0x20;
  } else if (options.os == "warp3") {
    version = 0x30;
  } else if (options.os == "warp4") {
    version = 0x40;
  } else if (options.os != "none") {
    *error = "bad system '" + options.os + "' (expected 2.x, warp3, warp4 or none)";
    return false;
  }
  if (options.fixpak < 0 || options.fixpak > 9999) {
    *error = "bad FixPak number " + std::to_string(options.fixpak) + " (expected 0 to 9999)";
    return false;
  }
  if (options.fpk && (*options.fpk < 0 || *options.fpk > 9999)) {
    *error = "bad FixPak number " + std::to_string(*options.fpk) + " for SYSLEVEL.FPK " +
             "(expected 0 to 9999)";
    return false;
  }
  // The list starts with the boot letter, so the boot drive is always created, and duplicates are
  // dropped: boot 'C' with drives "cdC" gives "CD".
  std::string drives(1, boot);
  for (char c : options.drives) {
    const char d = ToUpperAscii(c);
    if (d < 'A' || d > 'Z') {
      *error = "bad drive list '" + options.drives + "' (expected letters such as CDE)";
      return false;
    }
    if (drives.find(d) == std::string::npos) drives += d;
  }
  if (dir.empty()) {
    *error = "no machine folder given";
    return false;
  }
  std::string target = dir;
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  std::vector<std::string> names;
  for (char d : drives) names.push_back(std::string(1, d));
  // machine.ini goes last: MoveChildren moves in this order, so the file that makes the folder a
  // machine appears only after every drive folder is in place.
  names.push_back("machine.ini");
  struct stat st;
  bool existing = stat(target.c_str(), &st) == 0;
  if (existing) {
    if (!S_ISDIR(st.st_mode)) {
      *error = "'" + dir + "' exists and is not a folder";
      return false;
    }
    // machine.ini first: an existing machine is reported as such.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
      const std::string& name = *it;
      if (Exists(target + "/" + name)) {
        *error = "'" + dir + "' already holds " + name +
                 (name == "machine.ini" ? " (it is a machine already)" : "");
        return false;
      }
    }
  }
  size_t slash = target.rfind('/');
  std::string parent =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // "/data/m" gives the pattern "/data/.m.init-XXXXXX", and a bare "m" gives "./.m.init-XXXXXX".
  std::string pattern = parent + "/." + base + ".init-XXXXXX";
  std::vector<char> tempName(pattern.begin(), pattern.end());
  tempName.push_back('\0');
  if (mkdtemp(tempName.data()) == nullptr) {
    *error = "cannot create the machine folder '" + dir + "': " + std::strerror(errno);
    return false;
  }
  const std::string temp = tempName.data();
  // mkdtemp creates the folder with mode 0700; it is widened so that the folder renamed into place
  // has ordinary permissions.
  chmod(temp.c_str(), 0755);
  bool ok = true;
  // Each step runs only while ok is true, so nothing is attempted after the first failure, and
  // *error keeps that first message.
  for (char d : drives) ok = ok && MakeFolder(temp + "/" + d, error);
  const std::string bootFolder = temp + "/" + boot;
  ok = ok && MakeFolder(bootFolder + "/OS2", error) &&
       MakeFolder(bootFolder + "/OS2/INSTALL", error) &&
       WriteFile(bootFolder + "/CONFIG.SYS", ConfigSys(boot), error) &&
       WriteFile(bootFolder + "/OS2/CMD.EXE",
                 "Quarix command processor marker: quarix-cmd runs in its place.\r\n", error);
  if (ok && version != 0) {
    ok = WriteFile(bootFolder + "/OS2/INSTALL/SYSLEVEL.OS2",
                   MakeSysLevelFile(static_cast<uint8_t>(version), options.fixpak), error);
  }
  if (ok && options.fpk) {
    // SYSLEVEL.FPK is written with the same level byte whatever os was chosen, even "none".
    ok = WriteFile(bootFolder + "/OS2/INSTALL/SYSLEVEL.FPK", MakeSysLevelFile(0x40, *options.fpk),
                   error);
  }
  std::ostringstream ini;
  // The new machine.ini holds only a comment and boot; every other key keeps its default.
  ini << "# Emulated OS/2 machine (quarix-machine set DIR KEY VALUE changes it)\n"
      << "boot = " << boot << "\n";
  ok = ok && WriteFile(temp + "/machine.ini", ini.str(), error);
  if (ok) {
    if (!existing) {
      // The target does not exist here, so the rename creates it from the temporary folder in one
      // step.
      if (rename(temp.c_str(), target.c_str()) != 0) {
        *error = "cannot create the machine folder '" + dir + "': " + std::strerror(errno);
        ok = false;
      }
    } else {
      ok = MoveChildren(temp, target, names, error);
    }
  }
  // The temporary folder is removed on failure, and also after a successful MoveChildren, when it
  // holds nothing of use. After a successful rename it has become the target and must stay.
  if (!ok || existing) {
    std::error_code ignored;
    std::filesystem::remove_all(temp, ignored);
  }
  return ok;
}

bool SetMachineKey(const std::string& dir, const std::string& key, const std::string& value,
                   std::string* error) {
  // The key and value are validated before anything is read, so a bad pair never touches the file.
  if (!ValidateMachineKey(key, value, error)) return false;
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *error = "machine folder '" + dir + "' does not exist";
    return false;
  }
  const std::string path = dir + "/machine.ini";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "'" + dir + "' is not a machine: it has no machine.ini";
    return false;
  }
  std::stringstream current;
  current << in.rdbuf();
  in.close();
  auto lower = [](const std::string& s) { return LowerAscii(s); };
  // This trim drops only space, tab and '\r', not the full std::isspace set that the parser's Trim
  // uses.
  auto trim = [](const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  };
  std::string wanted = lower(key);
  std::string written = key;
  // free.x keys are written as "free.X" with the drive letter upper-cased; every other key is
  // written in lower case.
  if (wanted.size() == 6 && wanted.compare(0, 5, "free.") == 0) {
    written = "free." + std::string(1, ToUpperAscii(wanted[5]));
  } else {
    written = wanted;
  }
  std::string text, line;
  bool replaced = false;
  std::istringstream lines(current.str());
  // Lines that do not match are copied unchanged, with any '\r' they carry. The first matching
  // line is replaced in place and later lines of the same key are dropped; commented-out lines
  // never match.
  while (std::getline(lines, line)) {
    std::string t = trim(line);
    size_t eq = t.find('=');
    if (!t.empty() && t[0] != '#' && t[0] != ';' && eq != std::string::npos &&
        lower(trim(t.substr(0, eq))) == wanted) {
      if (!replaced) text += written + " = " + trim(value) + "\n";
      replaced = true;  // later duplicates of the key go
      continue;
    }
    text += line + "\n";
  }
  // A key not yet in the file is appended at the end.
  if (!replaced) text += written + " = " + trim(value) + "\n";
  MachineSettings check;
  std::string message;
  // The whole new text is parsed before writing, so an existing fault in machine.ini also makes
  // the call fail. The "machine.ini: " prefix is swapped for the full path: "machine.ini: unknown
  // key 'x'" becomes "DIR/machine.ini: unknown key 'x'".
  if (!ParseMachineIni(text, &check, &message)) {
    *error = path + ": " + message.substr(message.find(':') + 2);
    return false;
  }
  // The text is written to a ".new" file and renamed over machine.ini, so a reader sees either the
  // old file or the new one. The ".new" file is removed when either step fails.
  const std::string temp = path + ".new";
  if (!WriteFile(temp, text, error)) {
    unlink(temp.c_str());
    return false;
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    *error = "cannot replace " + path + ": " + std::strerror(errno);
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
