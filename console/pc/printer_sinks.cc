// The printer's sinks: a file or device that every line is appended to, or a command's pipe.
//
// Lines are written as the UTF-8 glyphs of their CP437 bytes, so no data byte reaches a printer
// or a terminal viewing the output as a control code; only a form-feed line keeps its byte 12.
#include "console/pc/printer_sinks.h"

#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/env/command_pipe.h"
#include "console/env/env.h"
#include "console/pc/cp437.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"

namespace console {
namespace {

bool IsFormFeed(std::string_view bytes) { return bytes == "\f"; }

std::string Encode(std::string_view bytes) {
  if (IsFormFeed(bytes)) return "\f\n";
  std::string out = Cp437ToUtf8(bytes);
  out += '\n';
  return out;
}

// The printer's error for a failed write: out of paper when the medium is full.
int WriteError(int errno_value) {
  return errno_value == ENOSPC || errno_value == EDQUOT ? kOutOfPaper : kDeviceFault;
}

// Appends each line to a file or device, opened for that line alone: the output is on disk as
// soon as the line is printed, and a file removed meanwhile is simply made again. A device or
// named pipe nobody reads from does not answer (24).
class FileSink : public PrinterSink {
 public:
  // An empty `path` is PRINTER.TXT in the data directory, reported as the device PRN.
  explicit FileSink(std::string_view path) : path_(path) {}

  std::string File() const override { return path_; }

  void Line(std::string_view bytes) override {
    env::Env& env = machine().env();
    const std::string line = Encode(bytes);
    const std::string path = path_.empty() ? machine().data_directory() + "/PRINTER.TXT" : path_;
    const std::string name = path_.empty() ? "PRN" : path_;
    env::Env::Handle file;
    env::FileInfo info;
    if (const int error = env.Open(path, env::Env::OpenMode::kAppend, file, &info)) {
      Skip(name, path + ": " + env.ErrorText(error));
      return;
    }
    const int error = env.Append(file, line);
    // A line that a full disk cut short is taken off a file again: no cut line stays.
    if (error != 0 && info.kind == env::FileKind::kRegular) env.Truncate(file, info.size);
    env.Close(file);
    if (error == 0) return;
    if (error == EINTR) EndForSignal();
    if (error == ETIMEDOUT) {
      Skip(name, path + ": takes nothing");
      return;
    }
    Fail(WriteError(error), name, path + ": " + env.ErrorText(error));
  }

 private:
  // A printer that does not answer (24): the program goes on without the line.
  void Skip(const std::string& name, const std::string& detail) {
    Fail(kDeviceTimeout, name, detail);
    Lost(1, detail);
  }

  std::string path_;
};

// Pipes the lines to a command run through /bin/sh. The command starts at the first line of a
// print job and its pipe is closed after each form feed, so that a spooler such as lp receives
// one job per page run.
//
// The command is judged by how it ended, never by when: the shell's status 126 or 127 (not found,
// cannot be executed) is a printer that cannot be started (24), and every line of its job is lost;
// any other non-zero status, an end while lines are still coming, or input left unread is a device
// fault (25). What the command last said on its standard error is part of the report.
class PipeSink : public PrinterSink {
 public:
  PipeSink(std::string_view target, std::chrono::milliseconds timeout)
      : target_(target), command_(target.substr(1)), timeout_(timeout), pipe_(timeout) {}

  void Line(std::string_view bytes) override {
    const std::string encoded = Encode(bytes);
    if (!pipe_.Running()) {
      if (const int error = pipe_.Start(command_)) {
        const std::string detail =
            command_ + ": cannot be started (" + machine().env().ErrorText(error) + ")";
        Fail(kDeviceTimeout, target_, detail);
        Lost(1, detail);
        return;
      }
      job_lines_ = 0;
    }
    // On a fault the command is stopped: the next line starts it afresh.
    if (const std::optional<Fault> fault = Write(encoded)) {
      Fail(fault->error, target_, fault->detail);
      LoseJob(*fault, 1);
      return;
    }
    ++job_lines_;
    if (IsFormFeed(bytes)) EndJob();
  }

  void Finish() override { EndJob(); }

 private:
  struct Fault {
    int error;
    std::string detail;
  };

  std::optional<Fault> Write(std::string_view data) {
    env::CommandPipe::End end;
    const int result = pipe_.Write(data, end);
    if (result == 0) return std::nullopt;
    if (result == EINTR) EndForSignal();
    if (result == ETIMEDOUT)
      return Fault{kDeviceTimeout, command_ + ": took nothing for " + Seconds() + " (stopped)"};
    if (result == env::CommandPipe::kEnded) return Judge(end, /*early=*/true);
    return Fault{WriteError(result), command_ + ": " + machine().env().ErrorText(result)};
  }

  // The printer's error for a command that ended as `end` says, or none when it did its work;
  // `early` when it ended before its input did.
  std::optional<Fault> Judge(const env::CommandPipe::End& end, bool early) const {
    const std::string said = end.said.empty() ? "" : ", saying \"" + end.said + "\"";
    if (end.exited) {
      const std::string code = std::to_string(end.code);
      if (end.code == 126 || end.code == 127)
        return Fault{kDeviceTimeout, command_ + ": cannot be started (status " + code + ")" + said};
      if (end.code != 0)
        return Fault{kDeviceFault, command_ + ": ended with status " + code + said};
    } else if (end.signal != 0) {
      return Fault{kDeviceFault,
                   command_ + ": ended by signal " + std::to_string(end.signal) + said};
    }
    if (early) return Fault{kDeviceFault, command_ + ": closed its input early" + said};
    return std::nullopt;
  }

  // After a fault the command is stopped: a printer that could not be started (24) has lost the
  // lines of its job so far, and `current` more.
  void LoseJob(const Fault& fault, int current) {
    if (fault.error == kDeviceTimeout) Lost(job_lines_ + current, fault.detail);
    job_lines_ = 0;
  }

  // The end of a print job: the command sees the end of its input and is judged. The job's
  // lines are gone either way.
  void EndJob() {
    if (!pipe_.Running()) return;
    const env::CommandPipe::End end = pipe_.Stop();
    if (end.interrupted) EndForSignal();
    const std::optional<Fault> fault =
        end.timed_out
            ? Fault{kDeviceTimeout, command_ + ": did not end within " + Seconds() + " (stopped)"}
            : Judge(end, end.unread);
    if (fault) {
      Fail(fault->error, target_, fault->detail);
      LoseJob(*fault, 0);
    }
  }

  std::string Seconds() const {
    if (timeout_ < std::chrono::seconds(1)) return std::to_string(timeout_.count()) + " ms";
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout_).count()) +
           " seconds";
  }

  std::string target_;
  std::string command_;
  std::chrono::milliseconds timeout_;
  env::CommandPipe pipe_;
  int job_lines_ = 0;  // the lines of the running command's job
};

}  // namespace

std::unique_ptr<PrinterSink> MakePrinterSink(std::string_view target,
                                             std::chrono::milliseconds timeout) {
  if (!target.empty() && target.front() == '|') return std::make_unique<PipeSink>(target, timeout);
  return std::make_unique<FileSink>(target);
}

}  // namespace console
