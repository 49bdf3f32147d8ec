// The ids of the installer's dialogs, of the controls in them and of the pointers the wizard shows:
// the templates create their controls with these ids, and the wizard and the update check find
// them by the same names. The numbers are part of the installer's interface (scripts and
// transcripts name controls by them), so they never change.
#ifndef QUARIX_RESOURCES_CONTROL_IDS_H_
#define QUARIX_RESOURCES_CONTROL_IDS_H_

#include "pm/pm.h"

namespace quarix {

// Dialog 269, the question before a newer file is replaced. The buttons' ids are the commands by
// which the question is answered.
inline constexpr pm::ULONG kOverwriteDialog = 269;
inline constexpr pm::ULONG kYesButton = 265;
inline constexpr pm::ULONG kNoButton = 266;
inline constexpr pm::ULONG kCancelButton = 267;
inline constexpr pm::ULONG kAllButton = 268;
inline constexpr pm::ULONG kOverwriteQuestion = 270;  // the question's text

// The frame every wizard page shares (resources/wizard_page_frame.h).
inline constexpr pm::ULONG kExitButton = 258;       // "Exit Installation"
inline constexpr pm::ULONG kButtonSeparator = 348;  // the line above the buttons
inline constexpr pm::ULONG kPageTitle = 349;        // the title beside the side picture
inline constexpr pm::ULONG kBackButton = 370;       // "<< Back"
inline constexpr pm::ULONG kNextButton = 371;       // "Next >>", or the page's own word for it

// The page's column of its own controls: the ids LayoutPage moves with the title.
inline constexpr pm::ULONG kFirstColumnControl = 355;
inline constexpr pm::ULONG kLastColumnControl = 373;

// The column's texts. Most pages stack them in this order from the top; the update check page
// (332) puts its question, kNoteText, first.
inline constexpr pm::ULONG kLeadText = 356;
inline constexpr pm::ULONG kBodyText = 357;
inline constexpr pm::ULONG kNoteText = 358;
inline constexpr pm::ULONG kStatusText = kNoteText;  // 340: the progress page's status line

inline constexpr pm::ULONG kReleaseNotesButton = 359;  // 330 and 334
inline constexpr pm::ULONG kLicenceText = 360;         // 331: the licence's multi-line edit control
inline constexpr pm::ULONG kLicenceCheck = 361;        // 331: "I have read and agree ..."

// Radio buttons, top to bottom: a page's first and second choice (on 335 the first two download
// sites, on 341 "Reboot now"); the third and fourth download site on 335; the group box around a
// page's choices.
inline constexpr pm::ULONG kFirstChoice = 362;
inline constexpr pm::ULONG kSecondChoice = 363;
inline constexpr pm::ULONG kThirdSite = 365;
inline constexpr pm::ULONG kFourthSite = 364;
inline constexpr pm::ULONG kRebootLater = 368;  // 341: "Reboot later"
inline constexpr pm::ULONG kChoiceGroup = 373;

// The destination page (337).
inline constexpr pm::ULONG kDirectoryContainer = 366;  // the folders of the directory shown
inline constexpr pm::ULONG kDirectoryEntry = 367;      // the target directory's path
inline constexpr pm::ULONG kDriveList = 368;           // the drives, a drop-down list

// The progress page (340).
inline constexpr pm::ULONG kProgressSlider = 369;
inline constexpr pm::ULONG kProgressGroup = 372;  // "Progress", around the slider

// Pointers.
inline constexpr pm::ULONG kInstallerIcon = 261;  // every page's icon
inline constexpr pm::ULONG kDocumentIcon = 380;
inline constexpr pm::ULONG kFolderIcon = 381;  // the destination page's folders

}  // namespace quarix

#endif  // QUARIX_RESOURCES_CONTROL_IDS_H_
