/*
 * Wraps file streams so that tests can make chosen files fail in controlled ways, and supplies an
 * in-memory stream for tests that need no disk. FaultyFiles::OpenFile asks its chooser whether a
 * path and mode should misbehave. If so, it either fails the open outright or opens the real file
 * and wraps it in FaultyStream. FaultyStream applies the FileFaults read range, write count, write
 * budget and flush failure, and passes every other call to the real stream. AnyFile, WrittenFile
 * and PathHolding are ready-made choosers.
 */
#include "testing/faulty_files.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quarix::testing {
namespace {

using platform::ApiRet;
using platform::NO_ERROR;

class FaultyStream final : public platform::FileStream {
 public:
  FaultyStream(std::unique_ptr<platform::FileStream> real, const FileFaults& faults)
      : real_(std::move(real)), faults_(faults) {}

  ApiRet Read(void* buffer, size_t size, size_t* got) override {
    *got = 0;
    // position_ is the wrapper's own count of how far reads and writes have reached. *got is
    // zeroed first, so an injected error reports no bytes read.
    if (Touches(position_, size)) return faults_.readError;
    const ApiRet rc = real_->Read(buffer, size, got);
    position_ += *got;
    return rc;
  }
  ApiRet ReadAt(uint64_t offset, void* buffer, size_t size, size_t* got) override {
    *got = 0;
    // Uses the given offset and leaves position_ untouched.
    if (Touches(offset, size)) return faults_.readError;
    return real_->ReadAt(offset, buffer, size, got);
  }
  ApiRet Write(const void* data, size_t size) override {
    // Counts every call, failing ones included. With failWriteFrom 3, the third write and every
    // later one fail; 0 turns this fault off.
    ++writes_;
    // The remaining budget is writeBudget minus the bytes written, held at zero by the min so it
    // cannot wrap. With a budget of 10 and 8 bytes written, a 2-byte write passes, but a 3-byte
    // write fails whole and writes nothing.
    if ((faults_.failWriteFrom > 0 && writes_ >= faults_.failWriteFrom) ||
        size > faults_.writeBudget - std::min(faults_.writeBudget, written_)) {
      return faults_.writeError;
    }
    const ApiRet rc = real_->Write(data, size);
    // Only writes the real stream accepts count towards the budget and the position.
    if (rc == NO_ERROR) {
      written_ += size;
      position_ += size;
    }
    return rc;
  }
  ApiRet Flush() override {
    if (faults_.failFlush) {
      real_->Truncate();  // what waited in the buffer is lost, and the disk holds nothing more
      return faults_.writeError;
    }
    return real_->Flush();
  }
  ApiRet Seek(uint64_t offset) override {
    const ApiRet rc = real_->Seek(offset);
    if (rc == NO_ERROR) position_ = offset;
    return rc;
  }
  ApiRet Tell(uint64_t* offset) override { return real_->Tell(offset); }
  ApiRet Size(uint64_t* size) override { return real_->Size(size); }
  ApiRet SetTimes(time_t accessTime, time_t modificationTime) override {
    return real_->SetTimes(accessTime, modificationTime);
  }
  ApiRet Truncate() override {
    const ApiRet rc = real_->Truncate();
    // position_ and written_ reset even when the real truncate fails, so the write budget starts
    // over.
    position_ = 0;
    written_ = 0;
    return rc;
  }
  ApiRet SetBuffer(char* buffer, size_t size) override { return real_->SetBuffer(buffer, size); }
  ApiRet Close() override {
    // Runs the failing Flush first, which empties the real file, then closes it. It reports
    // writeError whatever the real Close returned.
    if (faults_.failFlush) {
      Flush();
      real_->Close();
      return faults_.writeError;
    }
    return real_->Close();
  }

 private:
  bool Touches(uint64_t offset, size_t size) const {
    // The failing range is half-open, [readFailFrom, readFailTo). With 100 and 200, a 50-byte read
    // at 60 touches it, a read at 200 does not, and an empty read never does.
    return size > 0 && offset < faults_.readFailTo && offset + size > faults_.readFailFrom;
  }

  std::unique_ptr<platform::FileStream> real_;
  FileFaults faults_;
  int writes_ = 0;
  uint64_t written_ = 0;
  uint64_t position_ = 0;
};

class MemoryStream final : public platform::FileStream {
 public:
  explicit MemoryStream(std::string content) : content_(std::move(content)) {}

  ApiRet Read(void* buffer, size_t size, size_t* got) override {
    // Reading past the end still succeeds, with *got 0.
    ReadAt(position_, buffer, size, got);
    position_ += *got;
    return NO_ERROR;
  }
  ApiRet ReadAt(uint64_t offset, void* buffer, size_t size, size_t* got) override {
    *got = offset < content_.size() ? std::min<size_t>(size, content_.size() - offset) : 0;
    if (*got > 0) std::memcpy(buffer, content_.data() + offset, *got);
    return NO_ERROR;
  }
  ApiRet Write(const void* data, size_t size) override {
    // Writing after a Seek past the end grows the string, and resize fills the gap with zero
    // bytes.
    if (content_.size() < position_ + size) content_.resize(position_ + size);
    std::memcpy(content_.data() + position_, data, size);
    position_ += size;
    return NO_ERROR;
  }
  ApiRet Flush() override { return NO_ERROR; }
  ApiRet Seek(uint64_t offset) override {
    position_ = offset;
    return NO_ERROR;
  }
  ApiRet Tell(uint64_t* offset) override {
    *offset = position_;
    return NO_ERROR;
  }
  ApiRet Size(uint64_t* size) override {
    *size = content_.size();
    return NO_ERROR;
  }
  ApiRet SetTimes(time_t, time_t) override { return NO_ERROR; }
  ApiRet Truncate() override {
    content_.clear();
    position_ = 0;
    return NO_ERROR;
  }
  ApiRet SetBuffer(char*, size_t) override { return NO_ERROR; }
  ApiRet Close() override { return NO_ERROR; }

 private:
  std::string content_;
  uint64_t position_ = 0;
};

}  // namespace

platform::File WithFaults(platform::File file, const FileFaults& faults) {
  // An empty file comes back as it is. Otherwise its stream is released into the wrapper, which
  // then owns it.
  if (!file) return file;
  return platform::File(std::make_unique<FaultyStream>(file.release(), faults));
}

ApiRet FaultyFiles::OpenFile(const std::string& path, const char* mode, platform::File* file) {
  if (!chosen_(path, mode)) return EnvWrapper::OpenFile(path, mode, file);
  // chosen_count_ counts every chosen open, including those failed by openError. openError also
  // stops the real open, so the file is never touched.
  ++chosen_count_;
  if (faults_.openError != NO_ERROR) return faults_.openError;
  platform::File real;
  if (const ApiRet rc = EnvWrapper::OpenFile(path, mode, &real); rc != NO_ERROR) return rc;
  *file = WithFaults(std::move(real), faults_);
  return NO_ERROR;
}

bool AnyFile(const std::string&, const char*) { return true; }

// Only modes starting with w or a are chosen, so "r+" opens are not.
bool WrittenFile(const std::string&, const char* mode) { return mode[0] == 'w' || mode[0] == 'a'; }

FaultyFiles::Chooser PathHolding(std::string part) {
  return [part = std::move(part)](const std::string& path, const char*) {
    // A plain substring test, so an empty part matches every path.
    return path.find(part) != std::string::npos;
  };
}

platform::File MemoryFile(std::string content) {
  return platform::File(std::make_unique<MemoryStream>(std::move(content)));
}

}  // namespace quarix::testing
