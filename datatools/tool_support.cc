#include "datatools/tool_support.h"

#include <cerrno>
#include <cstdint>
#include <utility>

#include "console/dos/files.h"
#include "console/env/env.h"
#include "console/pc/cp437.h"
#include "console/pc/machine.h"

namespace datatools {
namespace {

console::Env& TheEnv() { return console::machine().env; }

}  // namespace

std::string FailureWords(const console::Failure& failure) {
  std::string words;
  if (!failure.file.empty()) words += failure.file + ": ";
  words += console::ErrorWords(failure.error);
  if (!failure.detail.empty()) words += "; " + failure.detail;
  return words;
}

void EndOnFailure() {
  console::OnError([](const console::Failure& failure) -> console::Resume {
    console::EndProgram(1, FailureWords(failure));
  });
}

shell::SettingsItems SettingsOrEnd() {
  shell::SettingsItems items;
  if (!shell::ReadSettingsItems(items))
    console::EndProgram(1, std::string(shell::kSettingsFile) + ": holds no settings");
  return items;
}

FailureLog::FailureLog() : before_(console::machine().error_handler) {
  console::OnError([this](const console::Failure& failure) {
    failures_.push_back(failure);
    return console::Resume::kNext;
  });
}

FailureLog::~FailureLog() { console::OnError(std::move(before_)); }

DataFileRead ReadDataFile(std::string_view name, std::string& bytes, console::Failure* failure) {
  bytes.clear();
  FailureLog log;
  auto failed = [&] {
    if (log.failures().empty()) return false;
    if (failure != nullptr) *failure = log.failures().front();
    bytes.clear();
    return true;
  };
  const bool exists = console::FileExists(name);
  if (failed()) return DataFileRead::kFailed;
  if (!exists) return DataFileRead::kMissing;
  // A record file opens an existing file for reading (and writing where it may), so the file
  // layer's names, drives, links and refusals all hold; nothing is written to it.
  console::RecordFile file(name);
  const std::int64_t length = file.IsOpen() ? file.Length() : 0;
  bytes.reserve(static_cast<std::size_t>(length));
  for (std::int64_t n = 1; static_cast<std::int64_t>(bytes.size()) < length && !failed(); ++n)
    bytes += file.Get(n);
  file.Close();
  if (failed()) return DataFileRead::kFailed;
  bytes.resize(static_cast<std::size_t>(length));
  return DataFileRead::kRead;
}

TextData TextOf(std::string_view bytes) {
  const std::size_t mark = bytes.find(console::kEndOfFile);
  if (mark == std::string_view::npos) return {std::string(bytes), false};
  return {std::string(bytes.substr(0, mark)), true};
}

std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

int ReadHostFile(const std::string& path, std::string& bytes) {
  return console::ReadWholeFile(TheEnv(), path, bytes);
}

int WriteHostFile(const std::string& written, std::string_view bytes) {
  console::Env& env = TheEnv();
  // A symbolic link stays: the file it leads to is written, as a data file's is.
  std::string path;
  if (const int error = console::ResolveLink(env, written, path)) return error;
  console::FileInfo info;
  const int state = env.Stat(path, info);
  if (state == 0 && info.kind != console::FileKind::kRegular) {
    if (info.kind == console::FileKind::kDirectory) return EISDIR;
    console::Env::Handle handle;
    if (const int error = env.Open(path, console::Env::OpenMode::kAppend, handle)) return error;
    const int error = env.Append(handle, bytes);
    env.Close(handle);
    return error;
  }
  if (state != 0 && state != ENOENT) return state;
  const std::string directory = console::DirectoryOf(path);
  const std::string base = path.substr(path.rfind('/') + 1, 200);
  const std::string temporary =
      directory + "/." + base + ".kolvandra-" + std::to_string(env.ProcessId());
  console::Env::Handle handle;
  int error = env.Open(temporary, console::Env::OpenMode::kCreateNew, handle);
  if (error == EEXIST && env.Remove(temporary) == 0)
    error = env.Open(temporary, console::Env::OpenMode::kCreateNew, handle);
  if (error) return error;
  error = env.WriteAt(handle, 0, bytes);
  if (!error && state == 0) error = env.SetMode(handle, info.mode);
  if (!error) error = env.Sync(handle);
  env.Close(handle);
  if (!error) error = env.Rename(temporary, path);
  if (error) {
    env.Remove(temporary);
    return error;
  }
  env.SyncDirectory(directory);
  return 0;
}

std::string SystemWords(int error) { return TheEnv().ErrorText(error); }

}  // namespace datatools
