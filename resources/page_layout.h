// The layout of a wizard page around its side picture, applied when the page opens. The wizard, the
// page tests and the resource preview tool all lay pages out through it.
#ifndef QUARIX_RESOURCES_PAGE_LAYOUT_H_
#define QUARIX_RESOURCES_PAGE_LAYOUT_H_

#include "pm/pm.h"

namespace quarix {

// Lays out `page` as the dialog manager created it from its template (pixels, origin bottom left):
//
// - the page becomes as wide as the title (kPageTitle) plus pictureWidth plus 40, and as high as
//   pictureHeight plus its title bar, the y of the separator (kButtonSeparator) and 55; it is
//   centred on the screen (the halves truncated), shown and activated, in one move;
// - the separator spans the page less 10 pixels at either side;
// - the title stands pictureWidth + 25 from the left, pictureHeight + the separator's y + 25 from
//   the bottom, 20 high;
// - every control with an id from kFirstColumnControl to kLastColumnControl moves left as far as
//   the title did; shiftY is the title's new y less the highest y among the title and those
//   controls in the template: the controls above mainControl rise by shiftY, and mainControl grows
//   by shiftY.
//
// The picture and the Exit button keep their places. A page without title or separator is left as
// it is. Call on the page's thread.
void LayoutPage(pm::HWND page, pm::ULONG mainControl, pm::LONG pictureWidth,
                pm::LONG pictureHeight);

// The main control of wizard page `dialogId` (330 to 341): the one LayoutPage stretches. 0 for an
// id without a page (333 among them).
pm::ULONG PageMainControl(pm::ULONG dialogId);

}  // namespace quarix

#endif  // QUARIX_RESOURCES_PAGE_LAYOUT_H_
