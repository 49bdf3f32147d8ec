// The check of an installer's payload against its integrity record (core/layout.h) and the
// machine's trust list (core/trust_list.h). The installer makes it at start-up, after the header is
// read and before anything is written; the packer's `verify` and `header` read the same way.
//
// Nothing here trusts the record before it is checked: it is found by its seal marker between the
// header and package 0's segment, and the closing seal marker at the end of the file tells a
// payload whose record was cut out or changed beyond recognition from one built without a record.
#ifndef QUARIX_CORE_PAYLOAD_CHECK_H_
#define QUARIX_CORE_PAYLOAD_CHECK_H_

#include <cstdint>
#include <string>

#include "core/layout.h"
#include "core/trust_list.h"
#include "platform/file.h"

namespace quarix {

// Where an installer file's integrity record stands.
struct RecordLocation {
  enum class State {
    kNone,     // built without a record: package 0 (or the end) right after the header, no seal
    kFound,    // a record that reads, at a place and with lengths that fit the file
    kDamaged,  // the payload claims a record that cannot be read or does not fit: `detail`
  };
  State state = State::kNone;
  IntegrityRecord record;
  uint64_t payloadStart = 0;  // the header marker's position
  uint64_t recordStart = 0;
  uint64_t recordEnd = 0;  // the position after the record's "~"
  std::string detail;
};

// Finds the record of `file`. headerPosition is where the header marker was found, or -1 when it
// was not (the record then tells where the payload starts). Moves the stream's position.
RecordLocation LocateIntegrityRecord(platform::File& file, int64_t headerPosition);

enum class PayloadStatus {
  kNoRecord,           // built without a record, and the trust list enforces nothing: as before
  kIntact,             // every byte as built; a signature holds
  kDamaged,            // a byte changed, missing or added, or the record unreadable: `detail`
  kBadSignature,       // the record is signed and the signature does not hold (damage too)
  kNoLibrary,          // a signature or a digest needs libcrypto, which cannot be loaded
  kUnsigned,           // the trust list lists keys and the installer is not signed
  kUntrustedKey,       // signed by a key the trust list does not list
  kTrustListUnusable,  // the trust list is malformed or cannot be read
};

struct PayloadCheck {
  PayloadStatus status = PayloadStatus::kNoRecord;
  RecordLocation location;
  std::string detail;  // what was found, for the packer's report
  bool accepted() const {
    return status == PayloadStatus::kNoRecord || status == PayloadStatus::kIntact;
  }
};

// Checks `file` in this order: the record's place and form, the signature, the digest (the only
// step that reads the whole payload), then the trust list's form and keys. Damage comes before
// every other answer: a damaged installer is to be downloaded again whatever else is wrong. Moves
// the stream's position.
[[nodiscard]] PayloadCheck CheckPayload(platform::File& file, int64_t headerPosition,
                                        const TrustList& trust);

// The message that tells the user why the installer refuses to go on (empty when it is accepted).
// trustListPath is the list's OS/2 path on this machine.
std::string PayloadRefusalMessage(const PayloadCheck& check, const TrustList& trust,
                                  const std::string& trustListPath);

}  // namespace quarix

#endif  // QUARIX_CORE_PAYLOAD_CHECK_H_
