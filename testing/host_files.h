// Whole-file reads and writes of host files for tests.
#ifndef QUARIX_TESTING_HOST_FILES_H_
#define QUARIX_TESTING_HOST_FILES_H_

#include <string>

namespace quarix::testing {

// The file's bytes; a file that cannot be read records a test failure and gives "".
std::string ReadHostFile(const std::string& path);
// Writes the bytes, creating missing parent folders; fails the test (Fail) when it cannot.
void WriteHostFile(const std::string& path, const std::string& content);
bool HostFileExists(const std::string& path);

}  // namespace quarix::testing

#endif  // QUARIX_TESTING_HOST_FILES_H_
