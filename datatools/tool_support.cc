#include "datatools/tool_support.h"

#include <cerrno>
#include <cstdint>
#include <utility>

#include "console/dos/files.h"
#include "console/env/env.h"
#include "console/pc/cp437.h"

namespace datatools {
namespace {

// The bytes a host file is read and written in at a time.
constexpr std::size_t kBlockBytes = 64 * 1024;

}  // namespace

std::string FailureWords(const console::Failure& failure) {
  std::string words;
  if (!failure.file.empty()) words += failure.file + ": ";
  words += console::ErrorWords(failure.error);
  if (!failure.detail.empty()) words += "; " + failure.detail;
  return words;
}

// With `cut` set the dots follow even a short item, since part of it is already gone.
std::string Excerpt(std::string_view item, bool cut) {
  if (item.size() <= kShownCharacters && !cut) return std::string(item);
  return std::string(item.substr(0, kShownCharacters)) + "...";
}

void EndOnFailure() {
  console::OnError(
      [](const console::Failure& failure) { console::EndProgram(1, FailureWords(failure)); });
}

common::SettingsItems SettingsOrEnd() {
  common::SettingsItems items;
  if (!common::ReadSettingsItems(items))
    console::EndProgram(1, std::string(common::kSettingsFile) + ": holds no settings");
  return items;
}

DataFileReader::DataFileReader(std::string_view name) {
  const bool exists = console::dos::FileExists(name);
  // Checked before `exists` is used: after a failure, that answer does not show the file to be
  // missing.
  if (Failed()) return;
  if (!exists) {
    state_ = DataFileRead::kMissing;
    return;
  }
  // A record file opens an existing file for reading (and writing where it may), so the file
  // layer's names, drives, links and refusals all hold; nothing is written to it.
  file_ = std::make_unique<console::dos::RecordFile>(name);
  if (file_->IsOpen()) length_ = file_->Length();
  Failed();
}

DataFileReader::~DataFileReader() {
  if (file_) file_->Close();
}

bool DataFileReader::Failed() {
  if (log_.failures().empty()) return false;
  state_ = DataFileRead::kFailed;
  return true;
}

bool DataFileReader::Next(std::string& block) {
  if (state_ != DataFileRead::kRead || !file_ || record_ * console::dos::kRecordSize >= length_)
    return false;
  file_->Get(++record_, block);
  if (Failed()) return false;
  // The last record may be short: in a file of 600 bytes, record 3 starts at 512 and its block is
  // cut to 88.
  const std::int64_t rest = length_ - (record_ - 1) * console::dos::kRecordSize;
  if (rest < console::dos::kRecordSize) block.resize(static_cast<std::size_t>(rest));
  return true;
}

// Blocks reach the caller before a later read can fail, so on an error it must drop what it took,
// as ImportVerses does by returning before Finish.
int ReadHostFile(console::env::Env& env, const std::string& path,
                 const std::function<void(std::string_view)>& block) {
  console::env::Env::Handle handle;
  if (const int error = env.Open(path, console::env::Env::OpenMode::kRead, handle)) return error;
  int error = 0;
  std::string chunk;
  for (std::int64_t at = 0;; at += static_cast<std::int64_t>(chunk.size())) {
    if ((error = env.ReadAt(handle, at, kBlockBytes, chunk)) || chunk.empty()) break;
    block(chunk);
  }
  env.Close(handle);
  return error;
}

HostFileOutput::HostFileOutput(console::env::Env& env, std::string path)
    : env_(env), path_(std::move(path)) {}

HostFileOutput::~HostFileOutput() {
  if (handle_ >= 0) env_.Close(handle_);
}

int HostFileOutput::Open() {
  console::env::FileInfo info;
  const int state = env_.Stat(path_, info);
  // A pipe, FIFO, device or terminal is written straight through, by the name given: the
  // system's links to one (/dev/stdout, /dev/fd/63 of a process substitution) name no file.
  if (state == 0 && info.kind != console::env::FileKind::kRegular) {
    if (info.kind == console::env::FileKind::kDirectory) return error_ = EISDIR;
    if ((error_ = env_.Open(path_, console::env::Env::OpenMode::kAppend, handle_))) return error_;
    streams_ = true;
    return 0;
  }
  if (state != 0 && state != ENOENT) return error_ = state;
  // A symbolic link stays: the file it leads to is written, as a data file's is, keeping the old
  // file's permission bits.
  std::string path;
  if ((error_ = console::env::ResolveLink(env_, path_, path))) return error_;
  path_ = std::move(path);
  file_ = std::make_unique<console::env::AtomicFile>(env_, path_, temporaries_);
  return error_ = file_->Open(state == 0 ? std::optional<std::uint32_t>(info.mode) : std::nullopt);
}

int HostFileOutput::Write(std::string_view bytes) {
  if (error_) return error_;
  pending_ += bytes;
  return pending_.size() >= kBlockBytes ? Flush() : 0;
}

int HostFileOutput::Flush() {
  if (error_ || pending_.empty()) return error_;
  error_ = file_ ? file_->Write(pending_) : env_.Append(handle_, pending_);
  pending_.clear();
  return error_;
}

int HostFileOutput::Commit() {
  if (Flush()) return error_;
  if (!file_) {
    env_.Close(handle_);
    handle_ = -1;
    return 0;
  }
  return error_ = file_->Replace();
}

ScratchFile::~ScratchFile() {
  if (!open_) return;
  env_.Close(handle_);
  env_.Remove(path_);
}

int ScratchFile::Open(std::string_view name) {
  path_ = console::dos::NewTemporaryPath(name);
  // Read back as well as written, and never through a link put in its place. A file of the name
  // can only be the leftover of a process of the same number long gone.
  env_.Remove(path_);
  const int error = env_.Open(path_, console::env::Env::OpenMode::kCreatePrivate, handle_);
  open_ = error == 0;
  return error;
}

int ScratchFile::Append(std::string_view bytes) {
  pending_ += bytes;
  return pending_.size() >= kBlockBytes ? Flush() : 0;
}

// Keeps no error, unlike HostFileOutput: the caller must stop at the first one, as Import does
// with scratch_error_.
int ScratchFile::Flush() {
  if (pending_.empty()) return 0;
  const int error = env_.WriteAt(handle_, written_, pending_);
  written_ += static_cast<std::int64_t>(pending_.size());
  pending_.clear();
  return error;
}

int ScratchFile::ReadAt(std::int64_t offset, std::size_t size, std::string& out) {
  // Appended bytes may still be waiting: ten verses are 2560 bytes, far below a block, and reach
  // the file only here.
  if (const int error = Flush()) return error;
  return env_.ReadAt(handle_, offset, size, out);
}

}  // namespace datatools
