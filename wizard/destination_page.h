// The destination page (337): a drop-down list of the drives with room for the product, a container
// that walks the directory tree, and the entry field whose directory Next takes as userPath.
//
// browseDir (the directory the container lists) and driveNumbers (the drive of each list entry)
// live in InstallState and outlive the page. Wizard thread only.
#ifndef QUARIX_WIZARD_DESTINATION_PAGE_H_
#define QUARIX_WIZARD_DESTINATION_PAGE_H_

#include <string>

#include "pm/controls.h"
#include "pm/pm.h"
#include "wizard/page_session.h"

namespace quarix {

// browseDir never grows beyond this: its search pattern (a backslash and "*" more) must fit the
// 400-byte path buffer too.
inline constexpr size_t kMaxBrowseDir = 397;

// The container's record: the standard record core and the two fields of the page.
struct DirectoryRecord {
  pm::RECORDCORE core;
  pm::HPOINTER icon;  // the folder icon
  char* name;         // the directory's name; the page keeps the text while the record is shown
};

// The page `session` shows has opened: fills the drive list with the drives the installation is
// offered on (IsOfferedDrive; the boot drive selected, else the first entry), sets up the
// container's columns and view, lists browseDir, and puts into the entry field the text it held
// when the page was last left (destinationEntry), else the directory the command line named
// (presetUserPath), else the directory of an earlier installation (FindPreviousInstallDir).
void OpenDestinationPage(PageSession& session);

// WM_CONTROL of the page `session` shows. Code 1 from any control (the drive list's new selection,
// the entry field gaining the focus): browseDir takes the selected drive's letter, or becomes that
// drive's root when the drive has no such directory; the container lists it and the entry field
// shows it. CN_ENTER on a container record: ".." goes up, any other name goes down; then the same.
// Everything else is ignored.
void DestinationPageControl(PageSession& session, pm::MPARAM mp1, pm::MPARAM mp2);

// The whole text of the page's entry field (it holds at most 400 characters).
std::string DestinationEntryText(pm::HWND page);

// browseDir after choosing drive `letter`: the same directory on that drive when it exists there
// (asked of `env`), else that drive's root.
std::string BrowseDirOnDrive(platform::Env& env, const std::string& dir, char letter);

// The page is being destroyed: releases the folder icon and the records' names the session holds
// (the container frees the records themselves).
void CloseDestinationPage(PageSession& session);

// Gives the container its two columns, "Icon" and "Name", and the details view with mini icons.
// Shows "Error creating Directory container!" (through ctx) when the container gives no column
// descriptions.
void SetupDirectoryContainer(InstallContext& ctx, pm::HWND container);

// Replaces the container's records by the subdirectories of the session's browseDir ("." left out,
// ".." kept), in the order the file system returns them. The directory is searched once and that
// many records are asked for, so the records always match one listing. Shows "Error populating
// directory" when the container gives no records. The records' icon and names are the session's.
void FillDirectoryContainer(PageSession& session, pm::HWND container);

// browseDir after "..": cut at its last backslash (from the second character on); a bare drive
// gets its backslash back.
std::string ParentDirectory(const std::string& dir);
// browseDir after entering `name`: a backslash (unless dir ends with one) and the name. False, with
// *dir unchanged, when the result would be longer than kMaxBrowseDir.
bool EnterDirectory(std::string* dir, const std::string& name);
// The search pattern of a directory: "*" after a trailing backslash, else "\*".
std::string SearchPattern(const std::string& dir);

}  // namespace quarix

#endif  // QUARIX_WIZARD_DESTINATION_PAGE_H_
