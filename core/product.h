// What the installer knows of the product it carries besides its header: names, the built-in
// version, the paths on the boot drive (written with drive C:, whose letter is replaced by the boot
// drive's at start-up), the product's runtime module and setup command, the auxiliary files of
// package 0, and the wizard's texts.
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

// Files of package 0 that the wizard takes one at a time into the boot drive's root and deletes
// after use: the licence shown on its page, and the product description the viewer shows.
inline constexpr char kLicenceFile[] = "license.txt";
inline constexpr char kReadmeFile[] = "readme.txt";

// The update check: the maker's FTP server (the FTP library answers for it with the machine's
// update server), the anonymous login's password (an e-mail address, as anonymous FTP asks), the
// update information file on the server and its local copy in the boot drive's root, which each
// check replaces and leaves there.
inline constexpr char kUpdateServer[] = "ftp.marowin.com";
inline constexpr char kUpdateUser[] = "anonymous";
inline constexpr char kUpdatePassword[] = "installer@marowin.com";
inline constexpr char kUpdateInfoRemote[] = "/update/zudar2.idu";
inline constexpr char kUpdateInfoLocal[] = "zudar2.idu";
// The message of a check that could not fetch or open the file.
inline constexpr char kUpdateFailedText[] =
    "Unable to connect to Marowin.  We cannot tell if you have the current version.";

// The wizard's texts that the code sets (expanded where they hold variables).
inline constexpr char kWelcomeTitle[] = "Welcome to %PRODUCT% %WEB_VER%";
inline constexpr char kAbortHint[] = "Press \"Exit Installation\" to Abort.";
// The update page while the check runs.
inline constexpr char kUpdateWaitTitle[] = "Getting Information from Marowin";
inline constexpr char kUpdateWaitText[] = "Please wait while Marowin Software is contacted...";
// The newer-version page.
inline constexpr char kNewerVersionText[] =
    "The version of %PRODUCT% that you have is not the most recent version.  %PRODUCT% %WEB_VER% "
    "was released on %WEB_DATE%. Marowin Software recommends you use this new version as it "
    "includes numerous new features and enhancements.";
inline constexpr char kNewerVersionHint[] =
    "If you would like to get version %WEB_VER%, click \"Select download site and install new "
    "version\" then \"Next >>\"";
// The download sites, top to bottom.
inline constexpr const char* kDownloadSiteLabels[4] = {"%WEB_LOCATION1%", "%WEB_LOCATION2%",
                                                       "%WEB_LOCATION3%", "%WEB_LOCATION4%"};
// Next on the licence page with its box clear.
inline constexpr char kLicenceRefusal[] =
    "To continue, please read the license agreement and tick the box \"I have read and agree to "
    "the terms of this license agreement.\"";
// The question after an install run that did not finish.
inline constexpr char kDeleteCopiedQuestion[] =
    "Do you wish to delete the files that were already copied?";

}  // namespace quarix::product

#endif  // QUARIX_CORE_PRODUCT_H_
