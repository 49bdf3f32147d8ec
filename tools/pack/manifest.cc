/*
 * Parses a TOML manifest into an InstallerHeader and a list of package sources, and rejects any
 * value the header's text format cannot carry. LoadManifest parses the file and then runs one
 * Reader through a fixed order of checks: unknown top-level keys, the required texts, the two
 * picture integers, each record list kind from ListKinds, the CONFIG.SYS lines, and last the
 * packages, whose paths are resolved against the manifest's folder. All Reader methods share one
 * error string, and each step runs only if the steps before it succeeded. Each list kind writes
 * its comma-joined text into its header field through a member pointer. The filled result is moved
 * into *manifest only on success.
 */
#include "tools/pack/manifest.h"

#include <toml++/toml.h>

#include <filesystem>
#include <set>

#include "core/header.h"

namespace quarix {

namespace {

namespace fs = std::filesystem;

// One kind of record list: its manifest table name, raw override key, items and target.
struct ListKind {
  const char* table;
  const char* raw;
  std::vector<const char*> items;
  // Pointer to the InstallerHeader member that receives the joined list, used as h.*kind.field.
  std::string InstallerHeader::*field;
};

const std::vector<ListKind>& ListKinds() {
  // The static table is built once, on the first call.
  static const std::vector<ListKind> kinds = {
      {"folder",
       "folder_list",
       {"title", "icon", "location", "object_id", "setup"},
       &InstallerHeader::folderList},
      {"program",
       "program_list",
       {"title", "exe", "icon", "location", "object_id", "setup"},
       &InstallerHeader::programList},
      {"shadow",
       "shadow_list",
       {"title", "target", "location", "object_id"},
       &InstallerHeader::shadowList},
      {"object",
       "object_list",
       {"title", "class", "location", "object_id", "setup"},
       &InstallerHeader::objectList},
      {"set", "set_list", {"name", "value", "mode"}, &InstallerHeader::setVariableList},
      {"path_add", "path_list", {"name", "value"}, &InstallerHeader::pathAdditionList},
  };
  return kinds;
}

class Reader {
 public:
  Reader(const toml::table& root, std::string* error) : root_(root), error_(error) {}

  // Only the first message is kept, so later failures in a chain do not overwrite the real cause.
  // Returning false lets a caller write return Fail(...).
  bool Fail(const std::string& message) {
    if (error_->empty()) *error_ = message;
    return false;
  }

  // A header text: no separator and no terminator inside.
  bool CheckText(const std::string& where, const std::string& text) {
    if (text.find('-') != std::string::npos) {
      return Fail("field " + where + " contains \"-\", which the header cannot carry");
    }
    if (text.find('~') != std::string::npos) {
      return Fail("field " + where + " contains \"~\", which the header cannot carry");
    }
    // A line break in a product name or a CONFIG.SYS line would end up inside an install-log
    // record, where it starts a forged record of its own.
    for (char c : text) {
      // The cast keeps bytes of 0x80 and above (UTF-8) from reading as negative, so only 0x00 to
      // 0x1F and DEL are rejected.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        return Fail("field " + where + " contains a control character, which the header cannot " +
                    "carry");
      }
    }
    return true;
  }

  // A list item additionally holds no comma, which would shift every later item.
  bool CheckItem(const std::string& where, const std::string& text) {
    if (!CheckText(where, text)) return false;
    if (text.find(',') != std::string::npos) {
      return Fail("field " + where + " contains \",\", which would split the list item");
    }
    return true;
  }

  // A missing node yields empty text and success; callers that need the field check for its
  // presence themselves.
  bool String(const toml::node* node, const std::string& where, std::string* out) {
    if (node == nullptr) {
      out->clear();
      return true;
    }
    if (!node->is_string()) return Fail("field " + where + " must be a text");
    *out = node->as_string()->get();
    return true;
  }

  bool RequiredText(const char* key, std::string* out) {
    const toml::node* node = root_.get(key);
    if (node == nullptr) return Fail("required field " + std::string(key) + " is missing");
    return String(node, key, out) && CheckText(key, *out);
  }

  // An absent key takes the fallback. The range 0 to 100000 is enforced before narrowing to
  // int32_t, so 200000 or -1 fails.
  bool Integer(const char* key, int32_t fallback, int32_t* out) {
    const toml::node* node = root_.get(key);
    if (node == nullptr) {
      *out = fallback;
      return true;
    }
    if (!node->is_integer()) return Fail("field " + std::string(key) + " must be an integer");
    int64_t v = node->as_integer()->get();
    if (v < 0 || v > 100000) return Fail("field " + std::string(key) + " is out of range");
    *out = static_cast<int32_t>(v);
    return true;
  }

  // Records of one kind joined as the header's list, or the raw override.
  bool List(const ListKind& kind, std::string* out) {
    const toml::node* records = root_.get(kind.table);
    const toml::node* raw = root_.get(kind.raw);
    if (records && raw) {
      return Fail("fields " + std::string(kind.table) + " and " + kind.raw +
                  " are both given; use one");
    }
    // A raw override passes only CheckText, not CheckItem, so its commas are kept verbatim as list
    // separators.
    if (raw) return String(raw, kind.raw, out) && CheckText(kind.raw, *out);
    out->clear();
    if (!records) return true;
    const toml::array* array = records->as_array();
    if (array == nullptr) {
      return Fail("field " + std::string(kind.table) + " must be a list of tables ([[" +
                  kind.table + "]])");
    }
    for (size_t r = 0; r < array->size(); ++r) {
      const std::string name = std::string(kind.table) + "[" + std::to_string(r) + "]";
      const toml::table* record = (*array)[r].as_table();
      if (record == nullptr) return Fail("field " + name + " must be a table");
      // Any key outside the kind's items fails, even in a record whose other keys are valid.
      std::set<std::string> known(kind.items.begin(), kind.items.end());
      for (const auto& [key, value] : *record) {
        if (!known.count(std::string(key.str()))) {
          return Fail("field " + name + "." + std::string(key.str()) + " is not known");
        }
      }
      // Every item is emitted even when absent, so positions stay fixed: a program record with
      // only title = "A" gives "A,,,,," (six items, five commas).
      for (const char* item : kind.items) {
        const std::string where = name + "." + item;
        const toml::node* node = record->get(item);
        std::string text;
        // Only "mode" may be an integer, written as decimal text, so mode = 2 gives "2". An
        // integer in any other item fails in String.
        if (node && node->is_integer() && std::string(item) == "mode") {
          text = std::to_string(node->as_integer()->get());
        } else if (!String(node, where, &text)) {
          return false;
        }
        if (!CheckItem(where, text)) return false;
        // A comma goes before every item except the first item of the first record. Records are
        // therefore joined into one flat list, and two shadow records give eight fields.
        if (!out->empty() || r > 0 || item != kind.items.front()) *out += ',';
        *out += text;
      }
    }
    return true;
  }

  // Same override rule as List, but each array element is one whole line; ["A=1","B=2"] gives
  // "A=1,B=2", and an empty array gives "".
  bool ConfigLines(std::string* out) {
    const toml::node* lines = root_.get("config_lines");
    const toml::node* raw = root_.get("config_list");
    if (lines && raw) return Fail("fields config_lines and config_list are both given; use one");
    if (raw) return String(raw, "config_list", out) && CheckText("config_list", *out);
    out->clear();
    if (!lines) return true;
    const toml::array* array = lines->as_array();
    if (array == nullptr) return Fail("field config_lines must be a list of texts");
    for (size_t i = 0; i < array->size(); ++i) {
      const std::string where = "config_lines[" + std::to_string(i) + "]";
      std::string text;
      // A non-text element, or a line holding a comma or a forbidden character, stops the whole
      // read.
      if (!String(&(*array)[i], where, &text) || !CheckItem(where, text)) return false;
      if (i > 0) *out += ',';
      *out += text;
    }
    return true;
  }

  bool Packages(const fs::path& base, Manifest* manifest) {
    const toml::node* node = root_.get("package");
    if (node == nullptr) return true;
    const toml::array* array = node->as_array();
    if (array == nullptr) return Fail("field package must be a list of tables ([[package]])");
    // The count is checked before any record is read.
    if (array->size() > static_cast<size_t>(kMaxPackPackages)) {
      return Fail("there are " + std::to_string(array->size()) + " packages; at most " +
                  std::to_string(kMaxPackPackages) + " are allowed");
    }
    for (size_t i = 0; i < array->size(); ++i) {
      const std::string name = "package[" + std::to_string(i) + "]";
      const toml::table* record = (*array)[i].as_table();
      if (record == nullptr) return Fail("field " + name + " must be a table");
      for (const auto& [key, value] : *record) {
        std::string k(key.str());
        if (k != "name" && k != "folder" && k != "zip") {
          return Fail("field " + name + "." + k + " is not known");
        }
      }
      PackageSource source;
      // String would accept a missing name as empty, so presence is checked here.
      if (!record->get("name")) return Fail("required field " + name + ".name is missing");
      if (!String(record->get("name"), name + ".name", &source.name) ||
          !CheckText(name + ".name", source.name)) {
        return false;
      }
      std::string folder, zip;
      if (!String(record->get("folder"), name + ".folder", &folder) ||
          !String(record->get("zip"), name + ".zip", &zip)) {
        return false;
      }
      // This one test catches both given and neither given; an empty string counts as not given.
      if (folder.empty() == zip.empty()) {
        return Fail("field " + name + " needs exactly one of folder and zip");
      }
      if (!folder.empty()) {
        // An absolute path in the manifest replaces base through operator/.
        source.folder = (base / folder).string();
        // Existence is checked now, at load time.
        if (!fs::is_directory(source.folder)) {
          return Fail("package folder " + source.folder + " (" + name + ".folder) does not exist");
        }
      } else {
        source.zip = (base / zip).string();
        if (!fs::is_regular_file(source.zip)) {
          return Fail("package zip " + source.zip + " (" + name + ".zip) does not exist");
        }
      }
      // packages and packageNames grow together, so index i names the same package in both.
      manifest->packages.push_back(source);
      manifest->header.packageNames.push_back(source.name);
    }
    manifest->header.packageCount = static_cast<int32_t>(manifest->packages.size());
    return true;
  }

  bool UnknownKeys() {
    static const std::set<std::string> known = {"product",      "version",       "caption",
                                                "install_root", "picture_width", "picture_height",
                                                "config_lines", "config_list",   "package"};
    for (const auto& [key, value] : root_) {
      std::string k(key.str());
      bool isList = false;
      // Each list kind's table name and raw name count as known keys.
      for (const ListKind& kind : ListKinds()) isList |= k == kind.table || k == kind.raw;
      if (!isList && !known.count(k)) return Fail("field " + k + " is not known");
    }
    return true;
  }

 private:
  const toml::table& root_;
  std::string* error_;
};

}  // namespace

bool LoadManifest(const std::string& path, Manifest* manifest, std::string* error) {
  error->clear();
  toml::table root;
  try {
    // A parse_error carries the source position, which is appended as " at " plus its line and
    // column.
    root = toml::parse_file(path);
  } catch (const toml::parse_error& e) {
    std::ostringstream where;
    where << e.source().begin;
    *error = path + ": " + std::string(e.description()) + " at " + where.str();
    return false;
  }
  Manifest m;
  InstallerHeader& h = m.header;
  Reader reader(root, error);
  // UnknownKeys runs first, so a misspelt key is reported before a missing required field.
  bool ok = reader.UnknownKeys() && reader.RequiredText("product", &h.productName) &&
            reader.RequiredText("version", &h.version) &&
            reader.RequiredText("caption", &h.caption) &&
            reader.RequiredText("install_root", &h.installRoot) &&
            reader.Integer("picture_width", 100, &h.pictureWidth) &&
            reader.Integer("picture_height", 275, &h.pictureHeight);
  // ok && skips the remaining list kinds once one has failed.
  for (const ListKind& kind : ListKinds()) ok = ok && reader.List(kind, &(h.*kind.field));
  ok = ok && reader.ConfigLines(&h.configLineList) &&
       reader.Packages(fs::path(path).parent_path(), &m);
  // The length of install_root is checked only after every other check has passed.
  if (ok && h.installRoot.size() > kMaxPath) {
    ok = reader.Fail("field install_root is longer than " + std::to_string(kMaxPath) +
                     " characters");
  }
  if (!ok) {
    *error = path + ": " + *error;
    return false;
  }
  *manifest = std::move(m);
  return true;
}

}  // namespace quarix
