#include "console/env/atomic_file.h"

#include <cerrno>
#include <utility>

namespace console::env {
namespace {

// Keeps the temporary's name within the system's 255 bytes whatever the file is called.
constexpr std::size_t kMaxNameInTemporary = 200;

}  // namespace

AtomicFile::AtomicFile(Env& env, std::string path, unsigned& serial)
    : env_(env), path_(std::move(path)), serial_(serial) {}

AtomicFile::~AtomicFile() {
  if (handle_ >= 0) env_.Close(handle_);
  if (!temporary_.empty()) env_.Remove(temporary_);
}

int AtomicFile::Open(std::optional<std::uint32_t> mode) {
  const std::string directory = DirectoryOf(path_);
  const std::string name = path_.substr(path_.rfind('/') + 1, kMaxNameInTemporary);
  for (;;) {
    std::string temporary = TemporaryPath(env_, directory, name, ++serial_);
    const int error = env_.Open(temporary, Env::OpenMode::kCreateNew, handle_);
    if (error == EEXIST) continue;  // left by an earlier process of this number
    if (error) return error;
    temporary_ = std::move(temporary);
    break;
  }
  return mode ? env_.SetMode(handle_, *mode) : 0;
}

int AtomicFile::Write(std::string_view bytes) {
  if (handle_ < 0) return EBADF;
  const int error = env_.WriteAt(handle_, size_, bytes);
  if (!error) size_ += static_cast<std::int64_t>(bytes.size());
  return error;
}

int AtomicFile::Flush() {
  if (handle_ < 0) return EBADF;
  const int error = env_.Sync(handle_);
  flushed_ = error == 0;
  return error;
}

int AtomicFile::Replace() {
  if (handle_ < 0) return EBADF;
  if (!flushed_) {
    if (const int error = Flush()) return error;
  }
  env_.Close(handle_);
  handle_ = -1;
  if (const int error = env_.Rename(temporary_, path_)) return error;
  temporary_.clear();
  return env_.SyncDirectory(DirectoryOf(path_));
}

}  // namespace console::env
