// What the installer knows of the product it carries besides its header: names, the built-in
// version, the paths on the boot drive (written with drive C:, whose letter is replaced by the boot
// drive's at start-up), the product's runtime module and setup command, and the wizard's texts.
#ifndef QUARIX_CORE_PRODUCT_H_
#define QUARIX_CORE_PRODUCT_H_

namespace quarix::product {

inline constexpr char kName[] = "Marowin VORN Graphics";  // %PRODUCT%
inline constexpr char kVersion[] = "7.1.0";    // %VERSION%; the update check compares with it
inline constexpr char kDriverKind[] = "SVGA";  // %PRI%

// Paths on the boot drive.
inline constexpr char kDefaultUserPath[] = "C:\\VORN";
inline constexpr char kConfigSysPath[] = "C:\\CONFIG.SYS";
inline constexpr char kConfigBackupPath[] = "C:\\CONFIG.QEB";
inline constexpr char kLogPath[] = "C:\\OS2\\INSTALL\\QUARIX.LOG";
// An earlier installation of the product is present when this file exists.
inline constexpr char kDriverMarkerPath[] = "C:\\OS2\\DRIVERS\\VORN\\GRAPHICS.BPD";
// The WIN-OS/2 folders (%WINPATH%, %WINJPATH%, %WINTPATH%, %WINHPATH%).
inline constexpr char kWinPath[] = "C:\\OS2\\MDOS\\WINOS2";
inline constexpr char kWinJPath[] = "C:\\OS2\\MDOS\\WINJOS2";
inline constexpr char kWinTPath[] = "C:\\OS2\\MDOS\\WINTOS2";
inline constexpr char kWinHPath[] = "C:\\OS2\\MDOS\\WINHOS2";

// The product's runtime library, loaded while its display driver is active.
inline constexpr char kRuntimeModule[] = "QEBPMI.DLL";
// The product's option utility, installed into the user directory: the install log's record of it
// names the directory of an earlier installation.
inline constexpr char kOptionUtility[] = "vxoption.exe";

// The product's setup command file, run through CMD.EXE after a finished run, and the folder the
// run changes to first (both expanded).
inline constexpr char kSetupDirectory[] = "%USERPATH%\\disk";
inline constexpr char kSetupParametersUnattended[] = "/c %USERPATH%\\disk\\setup.cmd qeb /u";
inline constexpr char kSetupParametersWizard[] = "/c %USERPATH%\\disk\\setup.cmd qeb ";

}  // namespace quarix::product

#endif  // QUARIX_CORE_PRODUCT_H_
