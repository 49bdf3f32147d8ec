/*
 * Implements the quarix-machine subcommands, each returning 0, or 1 through Fail after a message
 * on stderr. Init and set check their arguments and hand them to InitMachine and SetMachineKey.
 * Show and trust first call UseMachine on the folder, after which CurrentMachine and the
 * platform::Os() calls act on that machine. Show prints the settings, the free space per drive,
 * the boot drive's level files and whether CMD.EXE exists. Trust appends a public key to the boot
 * drive's trust list by writing a temporary file and moving it into place.
 */
#include "tools/machine/commands.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/trust_list.h"
#include "platform/env.h"
#include "platform/machine.h"
#include "platform/syslevel.h"

namespace quarix {
namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "quarix-machine: %s\n", message.c_str());
  return 1;
}

bool ParseCount(const std::string& text, int* value) {
  // Accepts one to four decimal digits only, so the value lies in 0..9999 and cannot overflow.
  // Empty text, signs and blanks are rejected.
  if (text.empty() || text.size() > 4) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

std::string VersionName(uint8_t version) {
  char text[64];
  // Two byte values get a release name. Every other byte is printed in hex, with those below 0x30
  // under the 2.x heading.
  if (version < 0x30) {
    std::snprintf(text, sizeof text, "OS/2 2.x (version byte 0x%02X)", version);
  } else if (version == 0x30) {
    std::snprintf(text, sizeof text, "OS/2 Warp 3");
  } else if (version == 0x40) {
    std::snprintf(text, sizeof text, "OS/2 Warp 4");
  } else {
    std::snprintf(text, sizeof text, "version byte 0x%02X", version);
  }
  return text;
}

// Reads a level file of the boot drive through the platform layer, as the installer does.
std::string DescribeLevelFile(char boot, const char* name, bool withVersion) {
  // For boot 'C' and SYSLEVEL.FPK this is C:\OS2\INSTALL\SYSLEVEL.FPK. The three failure texts
  // separate a missing file, a failed read and content ReadSysLevelFile rejects.
  const std::string path = std::string(1, boot) + ":\\OS2\\INSTALL\\" + name;
  platform::File file;
  if (platform::Os().OpenFile(path, "rb", &file) != platform::NO_ERROR) return "absent";
  std::string bytes;
  if (file.ReadAll(&bytes) != platform::NO_ERROR) return "unreadable (a read failed)";
  uint8_t version = 0;
  int fixpak = 0;
  if (!platform::ReadSysLevelFile(bytes, &version, &fixpak)) return "unreadable (too short)";
  std::string text = withVersion ? VersionName(version) + ", " : "";
  return text + "FixPak " + std::to_string(fixpak);
}

}  // namespace

int MachineInitCommand(const std::vector<std::string>& args) {
  platform::MachineInitOptions options;
  std::string dir;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An argument longer than two characters that starts with "--" takes the next argument as its
    // value, even one that itself starts with "--". A bare "--" counts as the folder.
    if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      if (i + 1 >= args.size()) return Fail("option " + arg + " needs a value");
      const std::string& value = args[++i];
      int number = 0;
      if (arg == "--boot") {
        if (value.size() != 1) return Fail("bad value '" + value + "' for --boot (a letter)");
        options.boot = value[0];
      } else if (arg == "--os") {
        options.os = value;
      } else if (arg == "--fixpak") {
        if (!ParseCount(value, &number)) return Fail("bad value '" + value + "' for --fixpak");
        options.fixpak = number;
      } else if (arg == "--fpk") {
        if (!ParseCount(value, &number)) return Fail("bad value '" + value + "' for --fpk");
        options.fpk = number;
      } else if (arg == "--drives") {
        options.drives = value;
      } else {
        return Fail("unknown option '" + arg + "'");
      }
    } else if (dir.empty()) {
      // The first plain argument names the folder; any further one is refused.
      dir = arg;
    } else {
      return Fail("unexpected argument '" + arg + "'");
    }
  }
  if (dir.empty()) return Fail("init needs a folder: quarix-machine init DIR [options]");
  std::string error;
  if (!platform::InitMachine(dir, options, &error)) return Fail(error);
  return 0;
}

int MachineSetCommand(const std::vector<std::string>& args) {
  // The three arguments go unchanged to SetMachineKey, whose error text is reported.
  if (args.size() != 3) return Fail("set needs three arguments: quarix-machine set DIR KEY VALUE");
  std::string error;
  if (!platform::SetMachineKey(args[0], args[1], args[2], &error)) return Fail(error);
  return 0;
}

int MachineShowCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) return Fail("show needs one argument: quarix-machine show DIR");
  std::string error;
  if (!platform::UseMachine(args[0], &error)) return Fail(error);
  const platform::Machine& machine = platform::CurrentMachine();
  const platform::MachineSettings& s = machine.settings;
  std::string modules;
  for (const auto& name : s.modulesLoaded) modules += (modules.empty() ? "" : ",") + name;
  std::printf("machine         %s\n", machine.root.c_str());
  std::printf("boot            %c:\n", s.boot);
  std::printf("ftpapi          %s\n", s.ftpapi ? "yes" : "no");
  std::printf("ftpapi.timeout  %d s\n", s.ftpTimeoutSeconds);
  std::printf("modules.loaded  %s\n", modules.empty() ? "(none)" : modules.c_str());
  std::printf("update.server   %s\n", s.updateServer.c_str());
  std::printf("oemhlp          %s\n", s.oemhlp.c_str());
  std::printf("dos             %s\n", s.dos ? "yes" : "no");
  std::printf("screen          %dx%d\n", s.screenWidth, s.screenHeight);
  // Drive letters become 1-based numbers, 'A' being 1. A drive whose query fails shows its error,
  // and the loop goes on to the next drive.
  for (char drive : machine.Drives()) {
    platform::FsAllocation allocation;
    platform::ApiRet rc = platform::Os().QueryFsInfo(static_cast<uint32_t>(drive - 'A' + 1),
                                                     platform::FSIL_ALLOC, &allocation);
    if (rc != platform::NO_ERROR) {
      std::printf("drive %c:        free space unknown (error %u)\n", drive, rc);
      continue;
    }
    // Whole MiB as the installer computes them: in floating point, truncated.
    double bytes = static_cast<double>(allocation.availableUnits) * allocation.sectorsPerUnit *
                   allocation.bytesPerSector;
    // For example, 1000 free units of 8 sectors of 512 bytes give 4,096,000 bytes, which is 3.9
    // MiB and prints as 3.
    auto mib = static_cast<unsigned long long>(bytes / 1048576.0);
    // Drives listed in freeMegabytes get a " (free.X)" note. The temporary string lives until
    // printf returns, so its c_str() stays valid.
    bool fixed = s.freeMegabytes.count(drive) != 0;
    std::printf("drive %c:        %llu MiB free%s\n", drive, mib,
                fixed ? (std::string(" (free.") + drive + ")").c_str() : "");
  }
  if (machine.DriveFolder(s.boot).empty()) {
    std::printf("boot drive %c:   missing (no folder %c)\n", s.boot, s.boot);
  }
  std::printf("SYSLEVEL.OS2    %s\n", DescribeLevelFile(s.boot, "SYSLEVEL.OS2", true).c_str());
  std::printf("SYSLEVEL.FPK    %s\n", DescribeLevelFile(s.boot, "SYSLEVEL.FPK", false).c_str());
  platform::FileStatus status;
  // CMD.EXE counts as present when the platform can query its path on the boot drive.
  bool cmd = (platform::Os().QueryPathInfo(std::string(1, s.boot) + ":\\OS2\\CMD.EXE", &status) ==
              platform::NO_ERROR);
  std::printf("CMD.EXE         %s\n", cmd ? "present" : "absent");
  return 0;
}

int MachineTrustCommand(const std::vector<std::string>& args) {
  if (args.size() != 2) return Fail("trust needs two arguments: quarix-machine trust DIR FILE.pub");
  std::string text;
  {
    // The key file is read from the host with std::ifstream, not through the platform layer. Only
    // the first key it lists is added, and a file with no key is refused.
    std::ifstream in(args[1], std::ios::binary);
    if (!in) return Fail("cannot read " + args[1]);
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  const TrustList given = ParseTrustList(text);
  if (given.state != TrustList::State::kRead || given.keys.empty()) {
    return Fail(args[1] + " is not a public key file (a line \"ed25519 HEX [comment]\")");
  }
  const PublicKeyLine& key = given.keys.front();

  std::string error;
  if (!platform::UseMachine(args[0], &error)) return Fail(error);
  const char boot = platform::CurrentMachine().settings.boot;
  // kTrustListPath has its first character replaced by the boot drive letter.
  std::string path = kTrustListPath;
  path[0] = boot;
  const TrustList list = ReadTrustList(path);
  // A malformed or unreadable list stops the command before anything is written.
  if (list.state == TrustList::State::kMalformed) {
    return Fail("line " + std::to_string(list.badLine) + " of " + path +
                " is not a public key; correct the list first");
  }
  if (list.state == TrustList::State::kUnreadable) {
    return Fail(path + " cannot be read (error " + std::to_string(list.error) + ")");
  }
  const std::string fingerprint = KeyFingerprint(key.key);
  // A key that is already listed leaves the file untouched and counts as success.
  if (list.Lists(key.key)) {
    std::printf("key %s is listed already in %s\n", fingerprint.c_str(), path.c_str());
    return 0;
  }
  // The list is written anew beside itself and then put in its place, so that a failure leaves
  // the old list whole (a half-written line would refuse every installer).
  std::string old;
  if (list.state == TrustList::State::kAbsent) {
    // For boot C, C:\OS2 and then C:\OS2\INSTALL are created. ERROR_ACCESS_DENIED is accepted like
    // success; any other error fails.
    const std::string os2 = std::string(1, boot) + ":\\OS2";
    for (const std::string& dir : {os2, os2 + "\\INSTALL"}) {
      const platform::ApiRet rc = platform::Os().CreateDir(dir);
      if (rc != platform::NO_ERROR && rc != platform::ERROR_ACCESS_DENIED) {
        return Fail("cannot create " + dir + " (error " + std::to_string(rc) + ")");
      }
    }
  } else {
    platform::File in;
    if (platform::Os().OpenFile(path, "rb", &in) != platform::NO_ERROR) {
      return Fail("cannot read " + path);
    }
    // Keys that could not be read would be lost with the rewrite.
    if (in.ReadAll(&old) != platform::NO_ERROR) return Fail("cannot read " + path);
    // If the old text doesn't end in a newline, CR LF is added so the new key starts on its own
    // line.
    if (!old.empty() && old.back() != '\n') old += "\r\n";
  }
  const std::string temp = path + ".NEW";
  const std::string updated = old + FormatPublicKeyLine(key) + "\r\n";
  platform::File file;
  // rc keeps the first failure among open, write, close and move. After a successful open, any
  // failure deletes the .NEW file; a failed open leaves nothing to delete.
  platform::ApiRet rc = platform::Os().OpenFile(temp, "wb", &file);
  if (rc == platform::NO_ERROR) {
    rc = file.Write(updated.data(), updated.size());
    const platform::ApiRet closed = file.Close();
    if (rc == platform::NO_ERROR) rc = closed;
    if (rc == platform::NO_ERROR) rc = platform::Os().MoveReplace(temp, path);
    if (rc != platform::NO_ERROR) (void)platform::Os().DeleteFile(temp);
  }
  if (rc != platform::NO_ERROR) {
    return Fail("cannot write " + path + " (error " + std::to_string(rc) + ")");
  }
  std::printf("key %s added to %s\n", fingerprint.c_str(), path.c_str());
  return 0;
}

}  // namespace quarix
