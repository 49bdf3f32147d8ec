// The commands of a wizard page: Next, Back, Exit and the release-notes button, and the viewer's
// end.
#ifndef QUARIX_WIZARD_PAGE_COMMANDS_H_
#define QUARIX_WIZARD_PAGE_COMMANDS_H_

#include "wizard/page_session.h"

namespace quarix {

// Next (371): reads the page's controls, records them (RecordNext) and acts: the licence message,
// the update check's start, the next page, or the end of the wizard (after the person's choices
// are written for /W: (RecordChoices) and after a reboot when asked for). In the waiting form,
// moving on from the update check's end also records its outcome (newerVersionFound,
// noUpdateOffered, updateCheckRunning) as the check sets it, so that the pages that follow never
// see the flags of a check that is still finishing.
void PageNext(PageSession& page);

// Back (370): the page BackTarget names. Ignored where the page has no Back and in the waiting
// form.
void PageBack(PageSession& page);

// Exit (258), also the page's close: while the install run works it only requests the abort
// (installPhase 1 becomes 2; after the extraction it is too late to abort and Exit does nothing);
// otherwise the wizard ends at once (on the finish page after RecordChoices, without a reboot).
void PageExit(PageSession& page);

// The release-notes button (359): extracts "readme.txt", disables 359 and Next and starts the
// viewer. Package 0's archive marker missing ends the wizard with ExitCode::kNoMarker.
void PageReleaseNotes(PageSession& page);

// kViewerClosedMessage: enables 359 where the page has it, and Next unless the page holds it
// disabled for a reason of its own (the progress page until its run has ended, the waiting form).
void PageViewerClosed(PageSession& page);

}  // namespace quarix

#endif  // QUARIX_WIZARD_PAGE_COMMANDS_H_
