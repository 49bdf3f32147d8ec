// The page flow without windows: what Next records and where Next and Back lead, from the install
// state alone.
#include "wizard/page_flow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/install_context.h"

namespace quarix {
namespace {

// What the destination check gives for an accepted directory.
DestinationCheck Accepted(const std::string& directory) {
  DestinationCheck check;
  check.directory = directory;
  return check;
}

class PageFlowTest : public ::testing::Test {
 protected:
  InstallState state_;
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
      {"destination",
       kDestinationPage,
       {},
       {.entryText = "C:\\X", .destination = Accepted("C:\\X")},
       kDriverOptionsPage},
      {"destination, runtime loaded",
       kDestinationPage,
       {},
       {.entryText = "C:\\X", .destination = Accepted("C:\\X"), .runtimeLoaded = true},
       kReadyPage},
      {"driver options", kDriverOptionsPage, {}, {}, kReadyPage},
      {"ready", kReadyPage, {}, {}, kProgressPage},
      {"progress", kProgressPage, {}, {}, kFinishPage},
  };
  for (const Case& c : cases) {
    InstallState state;
    if (c.given) c.given(state);
    state.pageIndex = c.page;
    const NextStep step = RecordNext(state, c.page, false, c.choices);
    EXPECT_EQ(step.kind, NextStep::kShowPage) << c.name;
    EXPECT_EQ(state.pageIndex, c.expected) << c.name;
    EXPECT_EQ(step.message, "") << c.name;
    EXPECT_FALSE(step.startUpdateCheck) << c.name;
  }
}

// Given the licence box left clear, Next should stay with a message that says what to do; checked
// later, the same page should move on and remember the box for its next opening.
TEST_F(PageFlowTest, LicenceRefusedThenAccepted) {
  state_.pageIndex = kLicencePage;
  NextStep step = RecordNext(state_, kLicencePage, false, {.licenceChecked = false});
  EXPECT_EQ(step.kind, NextStep::kStay);
  EXPECT_EQ(step.message,
            "To continue, please read the license agreement and tick the box \"I have read and "
            "agree to the terms of this license agreement.\"");
  EXPECT_EQ(state_.pageIndex, kLicencePage);
  EXPECT_FALSE(state_.licenseAccepted);

  step = RecordNext(state_, kLicencePage, false, {.licenceChecked = true});
  EXPECT_EQ(step.kind, NextStep::kShowPage);
  EXPECT_EQ(step.message, "");
  EXPECT_TRUE(state_.licenseAccepted);
}

// Given the check chosen, Next should mark the check running and name page 332 again before the
// check starts; the check's ending (pageIndex 3 or 5) then leads to 334 or 336, and a Next of the
// waiting form before the check has ended changes nothing.
TEST_F(PageFlowTest, UpdateCheckWaitsOnItsPage) {
  InstallState& s = state_;
  s.pageIndex = kUpdateCheckPage;
  NextStep step = RecordNext(state_, kUpdateCheckPage, false, {.firstChoice = true});
  EXPECT_EQ(step.kind, NextStep::kShowPage);
  EXPECT_TRUE(step.startUpdateCheck);
  EXPECT_TRUE(s.checkForUpdates);
  EXPECT_TRUE(s.updateCheckRunning);
  EXPECT_EQ(s.pageIndex, kUpdateCheckPage);

  step = RecordNext(state_, kUpdateCheckPage, true, {});
  EXPECT_EQ(step.kind, NextStep::kStay);
  EXPECT_EQ(s.pageIndex, kUpdateCheckPage);

  for (const auto& [set, expected] : {std::pair{3, kNewerVersionPage}, {5, kInstallTypePage}}) {
    s.pageIndex = set;
    step = RecordNext(state_, kUpdateCheckPage, true, {});
    EXPECT_EQ(step.kind, NextStep::kShowPage) << set;
    EXPECT_FALSE(step.startUpdateCheck) << set;
    EXPECT_EQ(s.pageIndex, expected) << set;
  }
}

// Given each page's choices, Next should record them in the state.
TEST_F(PageFlowTest, NextRecordsTheChoices) {
  InstallState& s = state_;
  s.bootDrive = "E";
  RecordNext(state_, kInstallTypePage, false, {.firstChoice = true});
  EXPECT_TRUE(s.expressInstall);
  EXPECT_EQ(s.userPath, "E:\\VORN");

  RecordNext(state_, kNewerVersionPage, false, {.secondChoice = true});
  EXPECT_TRUE(s.keepCurrentVersion);

  RecordNext(state_, kDownloadSitePage, false, {.downloadSite = 3});
  EXPECT_EQ(s.downloadSite, 3);
  RecordNext(state_, kDownloadSitePage, false, {.downloadSite = -1});  // none checked: kept
  EXPECT_EQ(s.downloadSite, 3);

  RecordNext(state_, kDriverOptionsPage, false, {.firstChoice = false});
  EXPECT_FALSE(s.runSetup);
  RecordNext(
      state_, kDestinationPage, false,
      {.entryText = "D:\\APPS\\", .destination = Accepted("D:\\APPS"), .runtimeLoaded = true});
  EXPECT_EQ(s.userPath, "D:\\APPS");
  EXPECT_TRUE(s.runSetup);  // the runtime module is loaded: the driver is activated
}

// Given a directory named on the command line, Express should install there instead of the boot
// drive's C:\VORN; the destination page's choice still wins over it.
TEST_F(PageFlowTest, ExpressTakesTheDirectoryOfTheCommandLine) {
  InstallState& s = state_;
  s.bootDrive = "E";
  s.presetUserPath = "D:\\APPS\\VORN";
  RecordNext(state_, kInstallTypePage, false, {.firstChoice = true});
  EXPECT_EQ(s.userPath, "D:\\APPS\\VORN");
  RecordNext(state_, kInstallTypePage, false, {.firstChoice = false});
  RecordNext(state_, kDestinationPage, false,
             {.entryText = "C:\\ELSE", .destination = Accepted("C:\\ELSE")});
  EXPECT_EQ(s.userPath, "C:\\ELSE");
}

// Given the finish page, Next should end the wizard, with a reboot exactly when 362 is checked.
TEST_F(PageFlowTest, FinishEndsTheWizard) {
  for (bool rebootNow : {false, true}) {
    const NextStep step = RecordNext(state_, kFinishPage, false, {.firstChoice = rebootNow});
    EXPECT_EQ(step.kind, NextStep::kEndWizard);
    EXPECT_EQ(step.reboot, rebootNow);
  }
}

// Given a destination the check refused, Next should stay on the page with the check's message,
// keep userPath and the driver choice as they were, and keep the text for the page's next opening;
// an accepted one then moves on with the checked directory.
TEST_F(PageFlowTest, RefusedDestinationKeepsThePage) {
  InstallState& s = state_;
  s.pageIndex = kDestinationPage;
  s.runSetup = false;
  DestinationCheck relative;
  relative.problem = DestinationProblem::kNotFullPath;
  relative.detail = "VORN";
  NextStep step = RecordNext(state_, kDestinationPage, false,
                             {.entryText = "VORN", .destination = relative, .runtimeLoaded = true});
  EXPECT_EQ(step.kind, NextStep::kStay);
  EXPECT_EQ(step.message, DestinationMessage(relative));
  EXPECT_EQ(s.pageIndex, kDestinationPage);
  EXPECT_EQ(s.userPath, "C:\\VORN");
  EXPECT_FALSE(s.runSetup);
  EXPECT_EQ(s.destinationEntry, "VORN");

  step = RecordNext(state_, kDestinationPage, false,
                    {.entryText = "d:\\apps\\", .destination = Accepted("D:\\apps")});
  EXPECT_EQ(step.kind, NextStep::kShowPage);
  EXPECT_EQ(step.message, "");
  EXPECT_EQ(s.pageIndex, kDriverOptionsPage);
  EXPECT_EQ(s.userPath, "D:\\apps");
  EXPECT_EQ(s.destinationEntry, "d:\\apps\\");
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
    InstallState state;
    if (c.given) c.given(state);
    EXPECT_EQ(BackTarget(state, c.page, c.runtimeLoaded), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace quarix
