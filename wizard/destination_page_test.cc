// The destination page: its drive list, the directory container and the entry field, driven as a
// user would through the controls' messages.
#include "wizard/destination_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/install_context.h"
#include "pm/controls.h"
#include "pm/display.h"
#include "pm/pm.h"
#include "pm/resources.h"
#include "resources/control_ids.h"
#include "resources/resources.h"
#include "testing/machine.h"
#include "testing/window_system.h"

namespace quarix {
namespace {

using quarix::testing::MachineOptions;
using quarix::testing::ScopedMachine;

// The page's session comes as the dialog's creation data and stays in its window words.
pm::MRESULT DestinationProc(pm::HWND page, pm::ULONG msg, pm::MPARAM mp1, pm::MPARAM mp2) {
  if (msg == pm::WM_INITDLG) pm::WinSetWindowPtr(page, pm::QWL_USER, pm::PVOIDFROMMP(mp2));
  auto* session = static_cast<PageSession*>(pm::WinQueryWindowPtr(page, pm::QWL_USER));
  switch (msg) {
    case pm::WM_INITDLG:
      session->window = page;
      OpenDestinationPage(*session);
      return 0;
    case pm::WM_CONTROL:
      DestinationPageControl(*session, mp1, mp2);
      return 0;
    case pm::WM_DESTROY:
      CloseDestinationPage(*session);
      return 0;
    default:
      return pm::WinDefDlgProc(page, msg, mp1, mp2);
  }
}

class DestinationPageTest : public ::testing::Test {
 protected:
  // Makes the machine, lets `prepare` add to it, then opens the page.
  void Open(const MachineOptions& options,
            const std::function<void(const ScopedMachine&)>& prepare = {}) {
    machine_ = std::make_unique<ScopedMachine>(options);
    if (prepare) prepare(*machine_);
    ctx_ = std::make_unique<InstallContext>();
    ctx_->state.bootDrive = std::string(1, options.boot);
    ctx_->state.logPath[0] = options.boot;
    ctx_->state.previousDir[0] = options.boot;
    session_ = PageSession{};
    session_.context = ctx_.get();
    RegisterInstallerResources();
    page_ = pm::WinLoadDlg(pm::HWND_DESKTOP, pm::HWND_DESKTOP, DestinationProc, 0, 337, &session_);
    ASSERT_NE(page_, pm::NULLHANDLE);
  }
  void TearDown() override {
    if (page_ != pm::NULLHANDLE) pm::WinDestroyWindow(page_);
    machine_.reset();
  }

  pm::ControlView View(pm::ULONG id) {
    pm::ControlView view;
    EXPECT_TRUE(pm::QueryControlView(pm::WinWindowFromID(page_, id), &view)) << id;
    return view;
  }
  // The names the container lists, in order.
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    for (const pm::ContainerRecordView& r : View(kDirectoryContainer).records) {
      names.push_back(r.texts.at(1));
    }
    return names;
  }
  std::string Entry() {
    char text[512] = {};
    pm::WinQueryDlgItemText(page_, kDirectoryEntry, sizeof text, text);
    return text;
  }
  // Enter on the record with this name, as the container reports a double click.
  void OpenRecord(const std::string& name) {
    const pm::HWND container = pm::WinWindowFromID(page_, kDirectoryContainer);
    pm::SEARCHSTRING search{sizeof(pm::SEARCHSTRING), name.c_str(), pm::FALSE, pm::TRUE, 0};
    void* record = pm::PVOIDFROMMR(
        pm::WinSendMsg(container, pm::CM_SEARCHSTRING, pm::MPFROMP(&search), pm::CMA_FIRST));
    ASSERT_NE(record, nullptr) << name;
    pm::WinSendMsg(container, pm::CM_SETRECORDEMPHASIS, pm::MPFROMP(record),
                   pm::MPFROM2SHORT(pm::TRUE, pm::CRA_CURSORED));
    pm::testing::PressKey(container, pm::VK_ENTER);
  }
  void SelectDrive(int item) {
    pm::WinSendDlgItemMsg(page_, kDriveList, pm::LM_SELECTITEM,
                          pm::MPFROMSHORT(static_cast<pm::USHORT>(item)),
                          pm::MPFROMSHORT(pm::TRUE));
  }

  pm::testing::ThreadQueue queue_;
  std::unique_ptr<ScopedMachine> machine_;
  std::unique_ptr<InstallContext> ctx_;
  PageSession session_;
  pm::HWND page_ = pm::NULLHANDLE;
};

// Given drives with 100, 14 and 15 MiB free, the list should offer C: and E: (not the 14 MiB
// drive) with their space, the boot drive selected, and the boot drive's VORN proposed.
TEST_F(DestinationPageTest, DriveListOffersDrivesWithRoom) {
  Open({.drives = "CDE", .ini = "free.C = 100\nfree.D = 14\nfree.E = 15\n"});
  const pm::ControlView drives = View(kDriveList);
  EXPECT_EQ(drives.items, (std::vector<std::string>{"Drive C: 100 megabytes free.",
                                                    "Drive E: 15 megabytes free."}));
  EXPECT_EQ(drives.selected, 0);
  EXPECT_EQ(ctx_->state.driveNumbers[0], 3);
  EXPECT_EQ(ctx_->state.driveNumbers[1], 5);
  EXPECT_EQ(Entry(), "C:\\VORN");
  EXPECT_EQ(ctx_->state.browseDir, "C:\\");
}

// Given a boot drive that is not listed, the first entry should be selected and browsed.
TEST_F(DestinationPageTest, WithoutTheBootDriveTheFirstEntryIsSelected) {
  Open({.drives = "CDE", .boot = 'D', .ini = "free.C = 20\nfree.D = 3\nfree.E = 40\n"});
  const pm::ControlView drives = View(kDriveList);
  EXPECT_EQ(drives.items, (std::vector<std::string>{"Drive C: 20 megabytes free.",
                                                    "Drive E: 40 megabytes free."}));
  EXPECT_EQ(drives.selected, 0);
  EXPECT_EQ(ctx_->state.browseDir, "C:\\");
  EXPECT_EQ(Entry(), "D:\\VORN");  // the proposal stays the boot drive's
}

// Given a log whose last option-utility record names C:\APPS\VORN, the page should propose it.
TEST_F(DestinationPageTest, ProposesThePreviousInstallation) {
  Open({.drives = "C", .ini = "free.C = 100\n"}, [](const ScopedMachine& m) {
    m.Write("C/OS2/INSTALL/QUARIX.LOG",
            "[Marowin VORN Graphics]\r\n<Version>,3.0\r\n<Start>\r\n"
            "<FileInst>,C:\\APPS\\VORN\\vxoption.exe\r\n<End>\r\n");
  });
  EXPECT_EQ(Entry(), "C:\\APPS\\VORN");
}

// Given a tree on C:, the container should list a root's folders without "." or "..", go into a
// folder (entry field following), offer ".." there also when it is empty, and go up to the root
// with its backslash.
TEST_F(DestinationPageTest, BrowsesIntoFoldersAndBack) {
  Open({.drives = "C", .ini = "free.C = 100\n"}, [](const ScopedMachine& m) {
    m.MakeFolder("C/APPS/Empty");
    m.Write("C/APPS/file.txt", "not a folder");
  });
  std::vector<std::string> root = Listed();
  EXPECT_NE(std::find(root.begin(), root.end(), "APPS"), root.end());
  EXPECT_NE(std::find(root.begin(), root.end(), "OS2"), root.end());
  EXPECT_EQ(std::find(root.begin(), root.end(), ".."), root.end());
  EXPECT_EQ(std::find(root.begin(), root.end(), "."), root.end());
  EXPECT_EQ(Entry(), "C:\\VORN");  // the proposal, until the user browses

  OpenRecord("APPS");
  EXPECT_EQ(ctx_->state.browseDir, "C:\\APPS");
  EXPECT_EQ(Entry(), "C:\\APPS");
  std::vector<std::string> apps = Listed();
  std::sort(apps.begin(), apps.end());
  EXPECT_EQ(apps, (std::vector<std::string>{"..", "Empty"}));  // folders only

  OpenRecord("Empty");
  EXPECT_EQ(Entry(), "C:\\APPS\\Empty");
  EXPECT_EQ(Listed(), (std::vector<std::string>{".."}));

  OpenRecord("..");
  OpenRecord("..");
  EXPECT_EQ(ctx_->state.browseDir, "C:\\");
  EXPECT_EQ(Entry(), "C:\\");
}

// Given a folder browsed on C:, choosing another drive should keep the rest of the path.
TEST_F(DestinationPageTest, AnotherDriveKeepsThePath) {
  Open({.drives = "CD", .ini = "free.C = 100\nfree.D = 100\n"},
       [](const ScopedMachine& m) { m.MakeFolder("D/OS2/SUB"); });
  OpenRecord("OS2");
  EXPECT_EQ(Entry(), "C:\\OS2");
  SelectDrive(1);
  EXPECT_EQ(ctx_->state.browseDir, "D:\\OS2");
  EXPECT_EQ(Entry(), "D:\\OS2");
  std::vector<std::string> listed = Listed();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"..", "SUB"}));
}

// Given a folder browsed on C: that D: does not have, choosing D: should browse D:'s root, and
// choosing C: again its root too (the folder is not remembered across drives).
TEST_F(DestinationPageTest, AnotherDriveWithoutTheFolderShowsItsRoot) {
  Open({.drives = "CD", .ini = "free.C = 100\nfree.D = 100\n"}, [](const ScopedMachine& m) {
    m.MakeFolder("C/APPS/SUB");
    m.MakeFolder("D/TOOLS");
    m.Write("D/APPS", "a file with the folder's name");
  });
  OpenRecord("APPS");
  ASSERT_EQ(ctx_->state.browseDir, "C:\\APPS");
  SelectDrive(1);
  EXPECT_EQ(ctx_->state.browseDir, "D:\\");
  EXPECT_EQ(Entry(), "D:\\");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"TOOLS"}));
  OpenRecord("TOOLS");
  SelectDrive(0);
  EXPECT_EQ(ctx_->state.browseDir, "C:\\");
}

// Given the entry text kept from the page's last visit, the page should show it instead of the
// earlier installation's directory; the whole text is read back, also at the field's 400
// characters.
TEST_F(DestinationPageTest, KeptEntryTextComesBack) {
  Open({.drives = "C", .ini = "free.C = 100\n"});
  pm::WinDestroyWindow(page_);
  ctx_->state.destinationEntry = "D:\\TYPED";
  session_ = PageSession{};
  session_.context = ctx_.get();
  page_ = pm::WinLoadDlg(pm::HWND_DESKTOP, pm::HWND_DESKTOP, DestinationProc, 0, 337, &session_);
  ASSERT_NE(page_, pm::NULLHANDLE);
  EXPECT_EQ(Entry(), "D:\\TYPED");
  EXPECT_EQ(DestinationEntryText(page_), "D:\\TYPED");
  const std::string full = "C:\\" + std::string(397, 'x');
  pm::WinSetDlgItemText(page_, kDirectoryEntry, (full + "yz").c_str());  // the field keeps 400
  EXPECT_EQ(DestinationEntryText(page_), full);
}

// Given text typed into the entry field, clicking into it again should put browseDir back.
TEST_F(DestinationPageTest, FocusOnTheEntryFieldShowsBrowseDir) {
  Open({.drives = "C", .ini = "free.C = 100\n"});
  const pm::HWND entry = pm::WinWindowFromID(page_, kDirectoryEntry);
  pm::WinSetWindowText(entry, "C:\\SOMEWHERE");
  EXPECT_EQ(Entry(), "C:\\SOMEWHERE");
  pm::WinSetFocus(pm::HWND_DESKTOP, entry);
  EXPECT_EQ(Entry(), "C:\\");
}

// Given folders nested near the limit of the path buffer, a step that would make browseDir longer
// than 397 characters should be refused, leaving the page where it is.
TEST_F(DestinationPageTest, OverlongPathIsRefused) {
  const std::string a(120, 'a'), b(120, 'b'), c(120, 'c');
  const std::string fits(31, 'd'), tooLong(32, 'e');
  Open({.drives = "C", .ini = "free.C = 100\n"}, [&](const ScopedMachine& m) {
    m.MakeFolder("C/" + a + "/" + b + "/" + c + "/" + fits);
    m.MakeFolder("C/" + a + "/" + b + "/" + c + "/" + tooLong);
  });
  OpenRecord(a);
  OpenRecord(b);
  OpenRecord(c);
  const std::string deep = "C:\\" + a + "\\" + b + "\\" + c;
  ASSERT_EQ(ctx_->state.browseDir, deep);
  OpenRecord(tooLong);
  EXPECT_EQ(ctx_->state.browseDir, deep);
  EXPECT_EQ(Entry(), deep);
  OpenRecord(fits);
  EXPECT_EQ(ctx_->state.browseDir, deep + "\\" + fits);
  EXPECT_EQ(ctx_->state.browseDir.size(), kMaxBrowseDir);
  EXPECT_EQ(Listed(), (std::vector<std::string>{".."}));
}

// Given the page open, every record should show the folder icon in the Icon column and the name in
// the Name column, in a details view with mini icons; when the page closes, the icon is released.
TEST_F(DestinationPageTest, ColumnsRecordsAndTheFolderIcon) {
  Open({.drives = "C", .ini = "free.C = 100\n"});
  const pm::ControlView view = View(kDirectoryContainer);
  ASSERT_EQ(view.columns.size(), 2u);
  EXPECT_EQ(view.columns[0].title, "Icon");
  EXPECT_EQ(view.columns[0].flData,
            pm::CFA_BITMAPORICON | pm::CFA_CENTER | pm::CFA_SEPARATOR | pm::CFA_HORZSEPARATOR);
  EXPECT_EQ(view.columns[1].title, "Name");
  EXPECT_EQ(view.columns[1].flData, pm::CFA_STRING | pm::CFA_LEFT | pm::CFA_HORZSEPARATOR);
  EXPECT_EQ(view.containerAttr, pm::CV_DETAIL | pm::CV_MINI);
  EXPECT_EQ(view.iconCx, 15);
  ASSERT_FALSE(view.records.empty());
  const pm::HPOINTER icon = view.records[0].icons[0];
  const pm::PointerResource* folder = pm::PointerFromHandle(icon);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->id, 381u);
  for (const pm::ContainerRecordView& r : view.records) EXPECT_EQ(r.icons[0], icon);

  pm::WinDestroyWindow(page_);
  page_ = pm::NULLHANDLE;
  EXPECT_EQ(pm::PointerFromHandle(icon), nullptr);
}

TEST(BrowseDirTest, ParentAndEnter) {
  struct Case {
    std::string dir, parent;
  } parents[] = {
      {"C:\\VORN", "C:\\"}, {"C:\\A\\B", "C:\\A"}, {"C:\\", "C:\\"},  // nothing lies above a root
  };
  for (const Case& c : parents) EXPECT_EQ(ParentDirectory(c.dir), c.parent) << c.dir;

  std::string dir = "C:\\";
  ASSERT_TRUE(EnterDirectory(&dir, "OS2"));
  EXPECT_EQ(dir, "C:\\OS2");
  ASSERT_TRUE(EnterDirectory(&dir, "X"));
  EXPECT_EQ(dir, "C:\\OS2\\X");
  EXPECT_EQ(SearchPattern("C:\\"), "C:\\*");
  EXPECT_EQ(SearchPattern("C:\\OS2"), "C:\\OS2\\*");
}

}  // namespace
}  // namespace quarix
