/*
 * Splits a comma-separated list into records of fieldCount fields each: a comma closes a field,
 * and the comma after a record's last field closes that record. For example, "a,b,c,d" with 2
 * gives the record {a,b}, and {c,d} goes to *rest.
 */
#include "core/lists.h"

namespace quarix {

std::vector<std::vector<std::string>> SplitListRecords(std::string_view list, size_t fieldCount,
                                                       std::vector<std::string>* rest) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> fields(1);
  for (char c : list) {
    if (c != ',') {
      fields.back().push_back(c);
    } else if (fields.size() == fieldCount) {
      records.push_back(std::move(fields));
      fields.assign(1, std::string());
    } else {
      fields.emplace_back();
    }
  }
  rest->clear();
  // A list ending in a comma leaves one empty field behind, so *rest stays empty.
  if (!(fields.size() == 1 && fields[0].empty())) *rest = std::move(fields);
  return records;
}

}  // namespace quarix
