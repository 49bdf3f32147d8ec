// quarix-resource-preview DIR: renders the installer's resources as PNG files into DIR, so that
// they can be looked at without a display: every side picture at its size and doubled, one strip
// with all of them, every pointer enlarged on a checkered ground that shows its mask, and every
// wizard page sketched as its template stands and as the wizard lays it out, with the problems the
// page checks find printed on stderr. Exit status 1 when a file cannot be written or a check finds
// a problem.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "pm/display.h"
#include "pm/pm.h"
#include "pm/resources.h"
#include "resources/page_layout.h"
#include "resources/resources.h"
#include "testing/page_check.h"
#include "tools/resource_preview/page_render.h"
#include "tools/resource_preview/png.h"

namespace quarix::preview {
namespace {

// The resource's pixels with (0, 0) at the top left, each `scale` times enlarged.
template <typename Resource>
RgbImage Render(const Resource& r, int scale, bool checkered) {
  RgbImage out(r.cx * scale, r.cy * scale, 0);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      uint32_t p = r.pixel(x / scale, r.cy - 1 - y / scale);
      if (pm::IsTransparent(p)) p = ((x / 8 + y / 8) % 2) ? 0xD0D0D0 : 0xF0F0F0;
      if (!checkered && pm::IsTransparent(p)) p = 0;
      out.Set(x, y, p);
    }
  }
  return out;
}

void Paste(RgbImage& into, const RgbImage& from, int left, int top) {
  for (int y = 0; y < from.height; ++y) {
    for (int x = 0; x < from.width; ++x) into.Set(left + x, top + y, from.Get(x, y));
  }
}

bool Write(const RgbImage& image, const std::filesystem::path& path) {
  std::string error;
  if (!WritePng(image, path.string(), &error)) {
    std::fprintf(stderr, "quarix-resource-preview: %s\n", error.c_str());
    return false;
  }
  return true;
}

// Texts the wizard writes when a page opens, with plausible values of their variables.
struct SampleText {
  pm::ULONG page, id;
  const char* text;
} constexpr kSamples[] = {
    {330, 349, "Welcome to Marowin VORN Graphics 7.1.0"},
    {334, 356,
     "The version of Marowin VORN Graphics that you have is not the most recent version.  Marowin "
     "VORN Graphics 7.2.0 was released on 2003-11-20. Marowin Software recommends you use this new "
     "version as it includes numerous new features and enhancements."},
    {334, 357,
     "If you would like to get version 7.2.0, click \"Select download site and install new "
     "version\" then \"Next >>\""},
    {335, 362, "ftp.marowin.com (Europe, Amsterdam)"},
    {335, 363, "ftp2.marowin.com (North America, Seattle)"},
    {335, 365, "mirror.os2site.example.org (Asia)"},
    {335, 364, "ftp.hobbes.example.edu (USA)"},
    {340, 358, "Press \"Exit Installation\" to Abort."},
};

bool Report(pm::ULONG page, const char* state, const std::vector<std::string>& problems) {
  for (const std::string& p : problems) {
    std::fprintf(stderr, "page %u (%s): %s\n", static_cast<unsigned>(page), state, p.c_str());
  }
  return problems.empty();
}

// The pages on a throw-away machine with a 1024 x 768 screen and the default font metrics.
bool Pages(const std::filesystem::path& dir) {
  char machineDir[] = "/tmp/quarix-preview-XXXXXX";
  if (mkdtemp(machineDir) == nullptr) {
    std::fprintf(stderr, "quarix-resource-preview: cannot make a temporary folder\n");
    return false;
  }
  std::string error;
  std::string machine = std::string(machineDir) + "/machine";
  bool ok = platform::InitMachine(machine, platform::MachineInitOptions{}, &error) &&
            platform::SetMachineKey(machine, "screen", "1024x768", &error) &&
            platform::UseMachine(machine, &error);
  if (!ok) {
    std::fprintf(stderr, "quarix-resource-preview: %s\n", error.c_str());
    std::filesystem::remove_all(machineDir);
    return false;
  }
  pm::HAB hab = pm::WinInitialize(0);
  pm::HMQ hmq = pm::WinCreateMsgQueue(hab, 0);
  for (const pm::DialogTemplate& pg : WizardPageTemplates()) {
    for (bool laidOut : {false, true}) {
      pm::HWND page =
          pm::WinLoadDlg(pm::HWND_DESKTOP, pm::HWND_DESKTOP, nullptr, 0, pg.id, nullptr);
      if (page == pm::NULLHANDLE) {
        std::fprintf(stderr, "quarix-resource-preview: page %u missing\n",
                     static_cast<unsigned>(pg.id));
        ok = false;
        break;
      }
      if (laidOut) {
        LayoutPage(page, PageMainControl(pg.id), 100, 275);
        pm::WinSetWindowText(page, "Marowin VORN Graphics Installation");
        for (const SampleText& t : kSamples) {
          if (t.page == pg.id) pm::WinSetDlgItemText(page, t.id, t.text);
        }
      }
      const char* state = laidOut ? "laid out" : "template";
      ok = Report(pg.id, state, page_check::OutsideProblems(page)) && ok;
      ok = Report(pg.id, state, page_check::OverlapProblems(page, 100, 275)) && ok;
      if (laidOut) ok = Report(pg.id, state, page_check::TextProblems(page)) && ok;
      std::string name = "page-" + std::to_string(pg.id) + (laidOut ? "" : "-template") + ".png";
      ok = Write(RenderDialog(page), dir / name) && ok;
      pm::WinDestroyWindow(page);
    }
  }
  pm::WinDestroyMsgQueue(hmq);
  pm::WinTerminate(hab);
  std::filesystem::remove_all(machineDir);
  return ok;
}

int Run(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "quarix-resource-preview: cannot create %s: %s\n", dir.c_str(),
                 ec.message().c_str());
    return 1;
  }
  RegisterInstallerResources();
  bool ok = true;
  int strip = 0;
  RgbImage all(8 * 110 + 10, 275 + 20, 0x404040);
  for (pm::ULONG id = 316; id <= 323; ++id) {
    const pm::BitmapResource* b = pm::FindBitmap(0, id);
    if (b == nullptr) {
      std::fprintf(stderr, "quarix-resource-preview: bitmap %u missing\n",
                   static_cast<unsigned>(id));
      return 1;
    }
    ok = Write(Render(*b, 1, false), dir / ("picture-" + std::to_string(id) + ".png")) && ok;
    ok = Write(Render(*b, 2, false), dir / ("picture-" + std::to_string(id) + "-x2.png")) && ok;
    Paste(all, Render(*b, 1, false), 10 + 110 * strip++, 10);
  }
  ok = Write(all, dir / "pictures.png") && ok;
  RgbImage icons(3 * 140 + 10, 180, 0xFFFFFF);
  int n = 0;
  for (pm::ULONG id : {261u, 380u, 381u}) {
    const pm::PointerResource* p = pm::FindPointer(0, id);
    if (p == nullptr) {
      std::fprintf(stderr, "quarix-resource-preview: pointer %u missing\n",
                   static_cast<unsigned>(id));
      return 1;
    }
    ok = Write(Render(*p, 4, true), dir / ("pointer-" + std::to_string(id) + ".png")) && ok;
    Paste(icons, Render(*p, 4, true), 10 + 140 * n, 2);
    // Actual size, on a light and on a dark ground.
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        uint32_t px = p->pixel(x, 31 - y);
        icons.Set(10 + 140 * n + x, 140 + y, pm::IsTransparent(px) ? 0xFFFFFF : px);
        icons.Set(50 + 140 * n + x, 140 + y, pm::IsTransparent(px) ? 0x1B4F8A : px);
      }
    }
    ++n;
  }
  ok = Write(icons, dir / "pointers.png") && ok;
  return ok && Pages(dir) ? 0 : 1;
}

}  // namespace
}  // namespace quarix::preview

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quarix-resource-preview DIR\n");
    return 2;
  }
  return quarix::preview::Run(argv[1]);
}
