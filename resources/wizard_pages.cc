// The wizard's page templates, dialogs 330 to 341 (there is no page 333), in page order.
#include <vector>

#include "resources/resources.h"
#include "resources/wizard_page_frame.h"

namespace quarix {

std::span<const pm::DialogTemplate> WizardPageTemplates() {
  // Copies of the templates; their controls stay where the pages keep them.
  static const std::vector<pm::DialogTemplate> pages = {
      pages::WelcomePage(),      pages::LicencePage(),       pages::UpdateCheckPage(),
      pages::NewerVersionPage(), pages::DownloadSitePage(),  pages::InstallTypePage(),
      pages::DestinationPage(),  pages::DriverOptionsPage(), pages::ReadyPage(),
      pages::ProgressPage(),     pages::FinishPage(),
  };
  return pages;
}

}  // namespace quarix
