// The result of reading or extracting one entry of a package archive.
#ifndef QUARIX_PAYLOAD_ENTRY_RESULT_H_
#define QUARIX_PAYLOAD_ENTRY_RESULT_H_

namespace quarix {

// Where the archive library has a code of the same meaning, the value is that code, so that a value
// seen in a debugger reads the same either way.
enum class [[nodiscard]] EntryResult{
    kOk = 0,
    // The target could not be opened for writing, or a write failed (the file was named in a
    // message).
    kWriteFailed = -1,
    // The archive's records disagree (a local header that differs from the central record, data
    // that is not where its header says) or the archive library found the archive damaged.
    kDamaged = -103,
    // No memory for the read buffer.
    kNoBuffer = -104,
    // The data does not match its CRC or its declared size (found after the file was written).
    kCrcMismatch = -105,
    kCancelled = -120,
    // An entry whose name could reach outside the installation (a drive or a leading separator of
    // its own, a ".." component), holds a control character, or does not fit the 259-character
    // name buffer.
    kNameRefused = -121,
    // A read of the archive failed: its bytes lie past the end of the package, or the installer
    // file could not be read. Never taken for a failed write.
    kReadFailed = -122,
    // Another failure of the archive library (its data cannot be inflated, say).
    kLibraryError = -123,
};

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_ENTRY_RESULT_H_
