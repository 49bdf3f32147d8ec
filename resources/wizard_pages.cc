// The wizard's page templates, dialogs 330 to 341. The wizard brings them with its pages; until
// then the table is empty and WinDlgBox reports DID_ERROR for a page.
#include "resources/resources.h"

namespace quarix {

std::span<const pm::DialogTemplate> WizardPageTemplates() { return {}; }

}  // namespace quarix
