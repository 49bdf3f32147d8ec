/*
 * Runs the destination page: opening fills the drive list with the drives that have enough free
 * space and records each entry's drive number in driveNumbers, sets up the two-column container,
 * lists browseDir and puts a proposal into the entry field. Control notifications move browseDir,
 * either to another drive or one level up or down from a container record, then refill the
 * container and echo browseDir into the entry field. Records point at name strings the session
 * keeps and show the folder icon loaded on open, so opening must come before any notification, and
 * closing releases both.
 */
#include "wizard/destination_page.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <iterator>
#include <vector>

#include "actions/previous_dir.h"
#include "core/destination_check.h"
#include "core/free_space.h"
#include "core/messages.h"
#include "platform/env.h"
#include "resources/control_ids.h"

namespace quarix {

namespace {

// Both notifications share code 1, so the handler does not check which control sent it: focusing
// the entry field also recomputes browseDir from the drive list and replaces any typed text with
// it.
constexpr pm::USHORT kChanged = 1;  // CBN_EFCHANGE of the drive list, EN_SETFOCUS of the entry
// Drive numbers count A: as 1, so a letter is 'A' - 1 + number; for example 5 gives 'E'. A: and B:
// are never offered.
constexpr int kFirstDrive = 3;      // C:
constexpr int kLastDrive = 26;      // Z:
constexpr pm::LONG kIconSize = 15;
constexpr pm::LONG kSplitBar = 150;

pm::HWND Control(pm::HWND page, pm::ULONG id) { return pm::WinWindowFromID(page, id); }

// Called after every browse step so the entry field follows the container, overwriting whatever
// was typed there.
void ShowBrowseDir(const InstallState& s, pm::HWND page) {
  pm::WinSetWindowText(Control(page, kDirectoryEntry), s.browseDir.c_str());
}

// The subdirectories of browseDir, "." left out.
std::vector<std::string> ListDirectories(InstallContext& ctx) {
  std::vector<std::string> names;
  platform::Env& os = ctx.env();
  platform::FindHandle handle = 0;
  platform::FindResult found;
  // This mask keeps plain files out of the listing, so a file such as file.txt inside a folder is
  // not returned.
  const uint32_t attributes = platform::MUST_HAVE_DIRECTORY | platform::FILE_DIRECTORY;
  // A failed first search, such as a directory that does not exist, gives an empty list, and the
  // container then shows nothing.
  if (os.FindFirst(SearchPattern(ctx.state.browseDir), attributes, &handle, &found) !=
      platform::NO_ERROR) {
    return names;
  }
  do {
    // Only "." is dropped; ".." stays so the container offers a way up, while a root returns
    // neither.
    if (found.name != ".") names.push_back(found.name);
  } while (os.FindNext(handle, &found) == platform::NO_ERROR);
  // Reached once FindNext stops returning NO_ERROR, whether the listing ended or failed.
  os.FindClose(handle);
  return names;
}

}  // namespace

std::string ParentDirectory(const std::string& dir) {
  std::string parent = dir;
  // i runs from size-1 down to 1, so index 0 is never a cut point. For "C:\A\B" the cut falls at
  // 4, giving "C:\A".
  for (size_t i = parent.size(); i-- > 1;) {
    if (parent[i] == '\\') {
      parent.resize(i);
      break;
    }
  }
  // "C:\VORN" is cut to "C:" and gets "C:\" back; "C:\" is also cut to "C:" and restored, so a
  // root is its own parent.
  if (parent.size() == 2 && parent[1] == ':') parent += '\\';
  return parent;
}

bool EnterDirectory(std::string* dir, const std::string& name) {
  std::string entered = *dir;
  if (entered.empty() || entered.back() != '\\') entered += '\\';
  entered += name;
  // The copy leaves *dir untouched on refusal. For example, "C:\" plus three 120-character levels
  // is 365 characters; entering a 31-character name gives exactly 397, while a 32-character name
  // gives 398 and is refused.
  if (entered.size() > kMaxBrowseDir) return false;
  *dir = entered;
  return true;
}

std::string BrowseDirOnDrive(platform::Env& env, const std::string& dir, char letter) {
  const std::string root = std::string(1, letter) + ":\\";
  // Too short to hold a drive and backslash, as when nothing has been browsed yet, so only the
  // root is possible.
  if (dir.size() < 3) return root;
  std::string moved = dir;
  moved[0] = letter;
  platform::FileStatus status;
  // A file with the same name, or any query error, falls back to the root, so browseDir always
  // names a directory that was found. For example, "C:\OS2" becomes "D:\OS2" only if that is a
  // directory on D:.
  if (env.QueryPathInfo(moved, &status) != platform::NO_ERROR || !status.isDirectory) {
    return root;
  }
  return moved;
}

std::string DestinationEntryText(pm::HWND page) {
  const pm::HWND entry = Control(page, kDirectoryEntry);
  // One byte more than the reported length leaves room for the terminator; a negative length is
  // treated as 0.
  std::string text(
      static_cast<size_t>(std::max<pm::LONG>(pm::WinQueryWindowTextLength(entry), 0)) + 1, '\0');
  const pm::LONG length =
      pm::WinQueryWindowText(entry, static_cast<pm::LONG>(text.size()), text.data());
  // Trimmed to the count actually copied, so the result carries no terminator and an empty field
  // gives "".
  text.resize(static_cast<size_t>(std::max<pm::LONG>(length, 0)));
  return text;
}

std::string SearchPattern(const std::string& dir) {
  // For example, "C:\" gives "C:\*" and "C:\OS2" gives "C:\OS2\*".
  return dir + (!dir.empty() && dir.back() == '\\' ? "*" : "\\*");
}

void SetupDirectoryContainer(InstallContext& ctx, pm::HWND container) {
  auto* icon = static_cast<pm::FIELDINFO*>(pm::PVOIDFROMMR(
      pm::WinSendMsg(container, pm::CM_ALLOCDETAILFIELDINFO, pm::MPFROMSHORT(2), 0)));
  // Both column descriptions come from one allocation chained through pNextFieldInfo; without the
  // second, no columns are set up.
  if (icon == nullptr || icon->pNextFieldInfo == nullptr) {
    ShowMessage(ctx, "Error creating Directory container!");
    return;
  }
  pm::FIELDINFO* name = icon->pNextFieldInfo;
  icon->cb = sizeof(pm::FIELDINFO);
  icon->flData = pm::CFA_BITMAPORICON | pm::CFA_CENTER | pm::CFA_SEPARATOR | pm::CFA_HORZSEPARATOR;
  icon->flTitle = pm::CFA_FITITLEREADONLY;
  icon->pTitleData = const_cast<char*>("Icon");
  // The container reads each column's value at this offset from the start of the record, which is
  // why DirectoryRecord begins with the record core.
  icon->offStruct = offsetof(DirectoryRecord, icon);
  name->cb = sizeof(pm::FIELDINFO);
  name->flData = pm::CFA_STRING | pm::CFA_LEFT | pm::CFA_HORZSEPARATOR;
  name->flTitle = pm::CFA_FITITLEREADONLY;
  name->pTitleData = const_cast<char*>("Name");
  name->offStruct = offsetof(DirectoryRecord, name);

  pm::CNRINFO view{};
  view.cb = sizeof view;
  view.flWindowAttr = pm::CV_DETAIL | pm::CV_MINI;
  view.slBitmapOrIcon = {kIconSize, kIconSize};
  view.pFieldInfoLast = name;
  view.xVertSplitbar = kSplitBar;
  pm::WinSendMsg(container, pm::CM_SETCNRINFO, pm::MPFROMP(&view),
                 pm::CMA_FLWINDOWATTR | pm::CMA_SLBITMAPORICON | pm::CMA_PFIELDINFOLAST |
                     pm::CMA_XVERTSPLITBAR);

  pm::FIELDINFOINSERT insert{};
  insert.cb = sizeof insert;
  insert.pFieldInfoOrder = reinterpret_cast<pm::PFIELDINFO>(pm::CMA_FIRST);
  insert.fInvalidateFieldInfo = pm::FALSE;
  insert.cFieldInfoInsert = 2;
  // Inserts both chained descriptions at once; the count must match the two allocated.
  pm::WinSendMsg(container, pm::CM_INSERTDETAILFIELDINFO, pm::MPFROMP(icon), pm::MPFROMP(&insert));
}

void FillDirectoryContainer(PageSession& session, pm::HWND container) {
  // All records go before the names are cleared, because every record's texts point into
  // directoryNames.
  pm::WinSendMsg(container, pm::CM_REMOVERECORD, 0,
                 pm::MPFROM2SHORT(0, pm::CMA_FREE | pm::CMA_INVALIDATE));
  session.directoryNames.clear();  // no record points to them any more

  const std::vector<std::string> names = ListDirectories(session.ctx());
  // Nothing to list (a root without subdirectories, or a directory that does not exist): the
  // container stays empty, which is no error.
  if (names.empty()) return;
  // Each record is allocated with room for the icon and name fields after the record core.
  const pm::ULONG extra = sizeof(DirectoryRecord) - sizeof(pm::RECORDCORE);
  auto* first = static_cast<pm::RECORDCORE*>(
      pm::PVOIDFROMMR(pm::WinSendMsg(container, pm::CM_ALLOCRECORD, extra,
                                     pm::MPFROMSHORT(static_cast<pm::USHORT>(names.size())))));
  if (first == nullptr) {
    ShowMessage(session.ctx(), "Error populating directory");
    return;
  }
  pm::RECORDCORE* core = first;
  for (const std::string& name : names) {
    // Stops filling if the container's chain has fewer records than there are names.
    if (core == nullptr) break;
    auto* record = reinterpret_cast<DirectoryRecord*>(core);
    // The stored copy's text serves every text field of the record, so it must outlive the record.
    char* copy = session.directoryNames.emplace_back(name).data();
    record->icon = session.folderIcon;
    record->name = copy;
    core->hptrIcon = session.folderIcon;
    core->pszIcon = copy;
    core->pszText = copy;
    core->pszName = copy;
    core = core->preccNextRecord;
  }
  pm::RECORDINSERT insert{};
  insert.cb = sizeof insert;
  insert.pRecordOrder = reinterpret_cast<pm::PRECORDCORE>(pm::CMA_END);
  insert.pRecordParent = nullptr;
  insert.fInvalidateRecord = pm::TRUE;
  insert.zOrder = pm::CMA_TOP;
  insert.cRecordsInsert = static_cast<pm::ULONG>(names.size());
  pm::WinSendMsg(container, pm::CM_INSERTRECORD, pm::MPFROMP(first), pm::MPFROMP(&insert));
}

void OpenDestinationPage(PageSession& session) {
  InstallState& s = session.state();
  const pm::HWND page = session.window;
  // Loaded before any filling because every record shows it; CloseDestinationPage releases it.
  session.folderIcon = pm::WinLoadPointer(pm::HWND_DESKTOP, 0, kFolderIcon);
  const pm::HWND drives = Control(page, kDriveList);
  int listed = 0;
  bool selected = false;
  for (int drive = kFirstDrive; drive <= kLastDrive; ++drive) {
    // The same test as IsOfferedDrive, which a destination's check applies; the free space is
    // asked for once, for the entry's text as well.
    const uint32_t free = QueryFreeMegabytes(static_cast<uint32_t>(drive));
    // Skipped drives take no list position, so driveNumbers[i] is the drive of entry i. For
    // example, with C:, D: and E: at 100, 14 and 15 megabytes free, the list holds C: and E:, and
    // driveNumbers starts 3, 5.
    if (free < kMinimumDriveMegabytes) continue;
    const char letter = static_cast<char>('A' - 1 + drive);
    s.driveNumbers[listed] = drive;
    char text[64];
    std::snprintf(text, sizeof text, "Drive %c: %lu megabytes free.", letter,
                  static_cast<unsigned long>(free));
    pm::WinSendMsg(drives, pm::LM_INSERTITEM, pm::MPFROMSHORT(static_cast<pm::USHORT>(pm::LIT_END)),
                   pm::MPFROMP(text));
    // Selecting reports the new entry text, so browseDir takes this drive's letter at once.
    if (letter == s.bootDrive[0]) {
      pm::WinSendMsg(drives, pm::LM_SELECTITEM, pm::MPFROMSHORT(static_cast<pm::USHORT>(listed)),
                     pm::MPFROMSHORT(pm::TRUE));
      selected = true;
    }
    ++listed;
  }
  // Selecting entry 0 sends the same notification, so browseDir is set from the first offered
  // drive.
  if (!selected) {
    pm::WinSendMsg(drives, pm::LM_SELECTITEM, pm::MPFROMSHORT(0), pm::MPFROMSHORT(pm::TRUE));
  }
  const pm::HWND container = Control(page, kDirectoryContainer);
  SetupDirectoryContainer(session.ctx(), container);
  FillDirectoryContainer(session, container);
  // What the page held when last left, else the directory the command line named, else that of
  // an earlier installation.
  const std::string proposal = s.destinationEntry ? *s.destinationEntry
                               : s.presetUserPath ? *s.presetUserPath
                                                  : std::string(FindPreviousInstallDir(s));
  // Set after the drive selection, whose notification writes browseDir into the entry field, so
  // the proposal is what stays. browseDir itself is left on the selected drive.
  pm::WinSetWindowText(Control(page, kDirectoryEntry), proposal.c_str());
}

void DestinationPageControl(PageSession& session, pm::MPARAM mp1, pm::MPARAM mp2) {
  InstallState& s = session.state();
  const pm::HWND page = session.window;
  const pm::ULONG id = pm::SHORT1FROMMP(mp1);
  const pm::USHORT code = pm::SHORT2FROMMP(mp1);
  const pm::HWND container = Control(page, kDirectoryContainer);
  if (code == kChanged) {
    const pm::LONG selection =
        pm::LONGFROMMR(pm::WinSendMsg(Control(page, kDriveList), pm::LM_QUERYSELECTION,
                                      pm::MPFROMSHORT(static_cast<pm::USHORT>(pm::LIT_FIRST)), 0));
    // A negative selection (none) or one beyond driveNumbers leaves browseDir as it is, but the
    // container is still refilled and echoed below.
    if (selection >= 0 && selection < static_cast<pm::LONG>(std::size(s.driveNumbers))) {
      s.browseDir = BrowseDirOnDrive(session.ctx().env(), s.browseDir,
                                     static_cast<char>('A' - 1 + s.driveNumbers[selection]));
    }
  } else if (id == kDirectoryContainer && code == pm::CN_ENTER) {
    const auto* enter = static_cast<const pm::NOTIFYRECORDENTER*>(pm::PVOIDFROMMP(mp2));
    if (enter == nullptr || enter->pRecord == nullptr) return;
    // Copied before the refill, because FillDirectoryContainer frees this record and its text.
    const std::string name = reinterpret_cast<const DirectoryRecord*>(enter->pRecord)->name;
    if (name == "..") {
      s.browseDir = ParentDirectory(s.browseDir);
    } else if (!EnterDirectory(&s.browseDir, name)) {
      return;  // too deep for the path buffer: the page stays on the directory it shows
    }
  } else {
    return;
  }
  FillDirectoryContainer(session, container);
  ShowBrowseDir(s, page);
}

void CloseDestinationPage(PageSession& session) {
  session.directoryNames.clear();
  // Zero means no icon was loaded. Resetting it means a second close destroys nothing again.
  if (session.folderIcon != 0) pm::WinDestroyPointer(session.folderIcon);
  session.folderIcon = 0;
}

}  // namespace quarix
