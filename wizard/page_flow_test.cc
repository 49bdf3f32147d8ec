// The page flow without windows: what Next records and where Next and Back lead, from the install
// state alone.
#include "wizard/page_flow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/install_state.h"

namespace quarix {
namespace {

class PageFlowTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetState(); }
  void TearDown() override { ResetState(); }
};

// Given the state a path leaves behind, Next on each page should lead to the page that path takes.
TEST_F(PageFlowTest, NextFollowsThePaths) {
  struct Case {
    const char* name;
    int32_t page;
    std::function<void(InstallState&)> given;
    NextChoices choices;
    int32_t expected;
  } cases[] = {
      {"welcome", kWelcomePage, {}, {}, kLicencePage},
      {"licence without FTP", kLicencePage, {}, {.licenceChecked = true}, kInstallTypePage},
      {"licence with FTP",
       kLicencePage,
       [](InstallState& s) { s.ftpAvailable = true; },
       {.licenceChecked = true},
       kUpdateCheckPage},
      {"update check declined", kUpdateCheckPage, {}, {.firstChoice = false}, kInstallTypePage},
      {"newer version, new one wanted",
       kNewerVersionPage,
       {},
       {.secondChoice = false},
       kDownloadSitePage},
      {"newer version, current kept",
       kNewerVersionPage,
       {},
       {.secondChoice = true},
       kInstallTypePage},
      {"download site", kDownloadSitePage, {}, {.downloadSite = 2}, kInstallTypePage},
      {"express", kInstallTypePage, {}, {.firstChoice = true}, kReadyPage},
      {"custom", kInstallTypePage, {}, {.firstChoice = false}, kDestinationPage},
      {"destination", kDestinationPage, {}, {.entryText = "C:\\X"}, kDriverOptionsPage},
      {"destination, runtime loaded",
       kDestinationPage,
       {},
       {.entryText = "C:\\X", .runtimeLoaded = true},
       kReadyPage},
      {"driver options", kDriverOptionsPage, {}, {}, kReadyPage},
      {"ready", kReadyPage, {}, {}, kProgressPage},
      {"progress", kProgressPage, {}, {}, kFinishPage},
  };
  for (const Case& c : cases) {
    ResetState();
    if (c.given) c.given(State());
    State().pageIndex = c.page;
    const NextStep step = RecordNext(c.page, false, c.choices);
    EXPECT_EQ(step.kind, NextStep::kShowPage) << c.name;
    EXPECT_EQ(State().pageIndex, c.expected) << c.name;
    EXPECT_FALSE(step.refuseLicence) << c.name;
    EXPECT_FALSE(step.startUpdateCheck) << c.name;
  }
}

// Given the licence box left clear, Next should ask for the message and stay; checked later, the
// same page should move on and remember the box for its next opening.
TEST_F(PageFlowTest, LicenceRefusedThenAccepted) {
  State().pageIndex = kLicencePage;
  NextStep step = RecordNext(kLicencePage, false, {.licenceChecked = false});
  EXPECT_EQ(step.kind, NextStep::kStay);
  EXPECT_TRUE(step.refuseLicence);
  EXPECT_EQ(State().pageIndex, kLicencePage);
  EXPECT_FALSE(State().licenseAccepted);

  step = RecordNext(kLicencePage, false, {.licenceChecked = true});
  EXPECT_EQ(step.kind, NextStep::kShowPage);
  EXPECT_FALSE(step.refuseLicence);
  EXPECT_TRUE(State().licenseAccepted);
}

// Given the check chosen, Next should mark the check running and name page 332 again before the
// check starts; the check's ending (pageIndex 3 or 5) then leads to 334 or 336, and a Next of the
// waiting form before the check has ended changes nothing.
TEST_F(PageFlowTest, UpdateCheckWaitsOnItsPage) {
  InstallState& s = State();
  s.pageIndex = kUpdateCheckPage;
  NextStep step = RecordNext(kUpdateCheckPage, false, {.firstChoice = true});
  EXPECT_EQ(step.kind, NextStep::kShowPage);
  EXPECT_TRUE(step.startUpdateCheck);
  EXPECT_TRUE(s.checkForUpdates);
  EXPECT_TRUE(s.updateCheckRunning);
  EXPECT_EQ(s.pageIndex, kUpdateCheckPage);

  step = RecordNext(kUpdateCheckPage, true, {});
  EXPECT_EQ(step.kind, NextStep::kStay);
  EXPECT_EQ(s.pageIndex, kUpdateCheckPage);

  for (const auto& [set, expected] : {std::pair{3, kNewerVersionPage}, {5, kInstallTypePage}}) {
    s.pageIndex = set;
    step = RecordNext(kUpdateCheckPage, true, {});
    EXPECT_EQ(step.kind, NextStep::kShowPage) << set;
    EXPECT_FALSE(step.startUpdateCheck) << set;
    EXPECT_EQ(s.pageIndex, expected) << set;
  }
}

// Given each page's choices, Next should record them in the state.
TEST_F(PageFlowTest, NextRecordsTheChoices) {
  InstallState& s = State();
  s.bootDrive = "E";
  RecordNext(kInstallTypePage, false, {.firstChoice = true});
  EXPECT_TRUE(s.expressInstall);
  EXPECT_EQ(s.userPath, "E:\\VORN");

  RecordNext(kNewerVersionPage, false, {.secondChoice = true});
  EXPECT_TRUE(s.keepCurrentVersion);

  RecordNext(kDownloadSitePage, false, {.downloadSite = 3});
  EXPECT_EQ(s.downloadSite, 3);
  RecordNext(kDownloadSitePage, false, {.downloadSite = -1});  // none checked: kept
  EXPECT_EQ(s.downloadSite, 3);

  RecordNext(kDriverOptionsPage, false, {.firstChoice = false});
  EXPECT_FALSE(s.runSetup);
  RecordNext(kDestinationPage, false, {.entryText = "D:\\APPS\\", .runtimeLoaded = true});
  EXPECT_EQ(s.userPath, "D:\\APPS");
  EXPECT_TRUE(s.runSetup);  // the runtime module is loaded: the driver is activated
}

// Given the finish page, Next should end the wizard, with a reboot exactly when 362 is checked.
TEST_F(PageFlowTest, FinishEndsTheWizard) {
  for (bool rebootNow : {false, true}) {
    const NextStep step = RecordNext(kFinishPage, false, {.firstChoice = rebootNow});
    EXPECT_EQ(step.kind, NextStep::kEndWizard);
    EXPECT_EQ(step.reboot, rebootNow);
  }
}

TEST_F(PageFlowTest, DestinationFromEntry) {
  struct Case {
    std::string entry, expected;
  } cases[] = {
      {"C:\\VORN", "C:\\VORN"},
      {"D:\\", "D:"},
      {"D:\\APPS\\\\", "D:\\APPS\\"},  // only one backslash goes
      {"", ""},
      // Cut to the 399 characters of userPath first, then the one backslash.
      {std::string(398, 'x') + "\\\\", std::string(398, 'x')},
      {std::string(399, 'x') + "\\YZ", std::string(399, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(DestinationFromEntry(c.entry), c.expected) << c.entry;
}

// Given the state each path leaves, Back should retrace it; pages without Back have no target.
TEST_F(PageFlowTest, BackRetracesThePaths) {
  struct Case {
    const char* name;
    int32_t page;
    std::function<void(InstallState&)> given;
    bool runtimeLoaded;
    int32_t expected;
  } cases[] = {
      {"licence", kLicencePage, {}, false, kWelcomePage},
      {"update check", kUpdateCheckPage, {}, false, kLicencePage},
      {"newer version", kNewerVersionPage, {}, false, kUpdateCheckPage},
      {"download site", kDownloadSitePage, {}, false, kNewerVersionPage},
      {"type without FTP", kInstallTypePage, {}, false, kLicencePage},
      {"type, check declined", kInstallTypePage,
       [](InstallState& s) {
         s.ftpAvailable = true;
         s.checkForUpdates = false;
       },
       false, kUpdateCheckPage},
      {"type, nothing newer", kInstallTypePage,
       [](InstallState& s) {
         s.ftpAvailable = true;
         s.noUpdateOffered = true;
       },
       false, kUpdateCheckPage},
      {"type, newer found", kInstallTypePage, [](InstallState& s) { s.ftpAvailable = true; }, false,
       kDownloadSitePage},
      {"destination", kDestinationPage, {}, false, kInstallTypePage},
      {"driver options", kDriverOptionsPage, {}, false, kDestinationPage},
      {"ready, express", kReadyPage, {}, true, kInstallTypePage},
      {"ready, custom", kReadyPage, [](InstallState& s) { s.expressInstall = false; }, false,
       kDriverOptionsPage},
      {"ready, custom, runtime loaded", kReadyPage,
       [](InstallState& s) { s.expressInstall = false; }, true, kDestinationPage},
      {"welcome", kWelcomePage, {}, false, -1},
      {"progress", kProgressPage, {}, false, -1},
      {"finish", kFinishPage, {}, false, -1},
  };
  for (const Case& c : cases) {
    ResetState();
    if (c.given) c.given(State());
    EXPECT_EQ(BackTarget(c.page, c.runtimeLoaded), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace quarix
