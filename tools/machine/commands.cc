#include "tools/machine/commands.h"

#include <cstdio>
#include <string>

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
  const std::string path = std::string(1, boot) + ":\\OS2\\INSTALL\\" + name;
  platform::File file;
  if (platform::Os().OpenFile(path, "rb", &file) != platform::NO_ERROR) return "absent";
  std::string bytes;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, n);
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
    auto mib = static_cast<unsigned long long>(bytes / 1048576.0);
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
  bool cmd = (platform::Os().QueryPathInfo(std::string(1, s.boot) + ":\\OS2\\CMD.EXE", &status) ==
              platform::NO_ERROR);
  std::printf("CMD.EXE         %s\n", cmd ? "present" : "absent");
  return 0;
}

}  // namespace quarix
