/*
 * Tests the desktop tree on objects built by hand and the desktop command on a folder that holds
 * no machine. The expected strings are the exact text of each line: class, quoted title, object ID
 * or "(no id)", location or "-", and the quoted setup string. Indentation is two blanks for each
 * level under the folder whose object ID equals the object's location.
 */
#include "tools/machine/desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarix {
namespace {

// Fills every field of one object; the handle is set but never appears in the tree text.
platform::DesktopObject Object(platform::ObjectHandle handle, const char* cls, const char* title,
                               const char* id, const char* location, const char* setup) {
  platform::DesktopObject o;
  o.handle = handle;
  o.className = cls;
  o.title = title;
  o.objectId = id;
  o.location = location;
  o.setup = setup;
  return o;
}

// Given objects in creation order, the tree should show each under its folder, children in creation
// order, and objects whose folder is unknown at the top level.
TEST(FormatDesktopTree, IndentsUnderFolders) {
  const std::vector<platform::DesktopObject> objects = {
      Object(1, "WPDesktop", "Desktop", "<WP_DESKTOP>", "", "OBJECTID=<WP_DESKTOP>;"),
      Object(2, "WPFolder", "Marowin VORN^Graphics/Pro", "<M>", "<WP_DESKTOP>", ";OBJECTID=<M>"),
      Object(3, "WPProgram", "Uninstall", "", "<M>", "EXENAME=C:\\VORN\\UNINSTAL.EXE"),
      Object(4, "WPFolder", "Other", "<O>", "<WP_DESKTOP>", ""),
      Object(5, "WPShadow", "readme", "<R>", "<M>", "SHADOWID=C:\\VORN\\readme.txt;"),
      Object(6, "WPUrl", "Lost", "", "<GONE>", "URL=x;"),
  };
  // Object 6 names <GONE>, which no object carries as its ID, so it comes out at the top level
  // after the whole desktop subtree. Objects 3 and 5 both sit in <M> and appear in vector order.
  // Object 3 has no ID, so nothing is looked up beneath it.
  EXPECT_EQ(FormatDesktopTree(objects),
            "WPDesktop \"Desktop\" <WP_DESKTOP> in - setup \"OBJECTID=<WP_DESKTOP>;\"\n"
            "  WPFolder \"Marowin VORN^Graphics/Pro\" <M> in <WP_DESKTOP> setup \";OBJECTID=<M>\"\n"
            "    WPProgram \"Uninstall\" (no id) in <M> setup \"EXENAME=C:\\VORN\\UNINSTAL.EXE\"\n"
            "    WPShadow \"readme\" <R> in <M> setup \"SHADOWID=C:\\VORN\\readme.txt;\"\n"
            "  WPFolder \"Other\" <O> in <WP_DESKTOP> setup \"\"\n"
            "WPUrl \"Lost\" (no id) in <GONE> setup \"URL=x;\"\n");
}

// Objects whose locations form a loop are still each shown once.
TEST(FormatDesktopTree, LoopOfLocationsShowsEachOnce) {
  const std::vector<platform::DesktopObject> objects = {
      Object(1, "WPFolder", "A", "<A>", "<B>", ""),
      Object(2, "WPFolder", "B", "<B>", "<A>", ""),
  };
  // Neither object has an empty location and both locations are known, so only the last pass shows
  // anything. A comes first at depth 0 and B under it; B's child A is already shown, which ends
  // the loop.
  EXPECT_EQ(FormatDesktopTree(objects),
            "WPFolder \"A\" <A> in <B> setup \"\"\n  WPFolder \"B\" <B> in <A> setup \"\"\n");
}

TEST(MachineDesktopCommand, RefusesFolderWithoutMachine) {
  // LoadMachine fails on a missing folder, so the command returns 1 before any output.
  EXPECT_EQ(MachineDesktopCommand("/nonexistent/quarix-machine"), 1);
}

}  // namespace
}  // namespace quarix
