// The ids of the controls of the wizard's pages that the wizard reads or sets.
#ifndef QUARIX_WIZARD_PAGE_IDS_H_
#define QUARIX_WIZARD_PAGE_IDS_H_

#include "pm/pm.h"
#include "wizard/window_messages.h"  // kExitButton, kNextButton, kStatusText

namespace quarix {

inline constexpr pm::ULONG kBackButton = 370;
inline constexpr pm::ULONG kReleaseNotesButton = 359;  // pages 330 and 334
inline constexpr pm::ULONG kTitle = 349;
inline constexpr pm::ULONG kText356 = 356;
inline constexpr pm::ULONG kText357 = 357;
inline constexpr pm::ULONG kText358 = 358;
inline constexpr pm::ULONG kLicenceText = 360;   // 331: the licence's multi-line edit control
inline constexpr pm::ULONG kLicenceCheck = 361;  // 331: "I have read and agree ..."
// Radio buttons: the first and second choice of a page; the third and fourth download site are
// 365 and 364, in this order from the top.
inline constexpr pm::ULONG kFirstChoice = 362;
inline constexpr pm::ULONG kSecondChoice = 363;
inline constexpr pm::ULONG kChoice364 = 364;
inline constexpr pm::ULONG kChoice365 = 365;
inline constexpr pm::ULONG kChoiceGroup = 373;
inline constexpr pm::ULONG kRebootLater = 368;  // 341: "Reboot later"; 362 is "Reboot now"

}  // namespace quarix

#endif  // QUARIX_WIZARD_PAGE_IDS_H_
