// A command run through /bin/sh, its standard input a pipe from the program, its output
// discarded and its standard error kept aside (either would land on the full screen): the
// printer's command.
//
// The pipe's read end stays open here as well: what the command did not read stays in the pipe
// to be counted once it has ended, and no write finds the pipe closed just because the command
// ended a moment sooner. Results do not depend on timing.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace console::env {

class CommandPipe {
 public:
  // `timeout`: how long a command may take nothing (accept no byte, or not end once its input
  // is closed) before it counts as not answering.
  explicit CommandPipe(std::chrono::milliseconds timeout) : timeout_(timeout) {}
  ~CommandPipe();  // stops a command still running
  CommandPipe(const CommandPipe&) = delete;
  CommandPipe& operator=(const CommandPipe&) = delete;

  // How a stopped command ended.
  struct End {
    bool exited = false;  // with `code`
    int code = 0;
    int signal = 0;            // or by this signal (0: none)
    bool unread = false;       // input was left in the pipe
    bool timed_out = false;    // it did not end within the timeout and was stopped
    bool interrupted = false;  // an end signal came first; it was left to end by itself
    std::string said;          // the last line it wrote on its standard error, if any
  };

  // Starts the command; 0 or the errno of the failure.
  int Start(const std::string& command);
  bool Running() const { return fd_ >= 0; }

  // Writes all of `data`, waiting while the pipe is full until the command reads or ends.
  // Returns 0; kEnded when the command was found ended before all was written (it is then
  // stopped and `end` says how it ended); ETIMEDOUT when it took no byte for the timeout (it is
  // stopped); EINTR when an end signal came (the command is left as it is); or the errno of a
  // failed write (stopped).
  static constexpr int kEnded = -1;
  int Write(std::string_view data, End& end);

  // Closes the pipe, waits for the command to end (for the timeout at most; then it is
  // terminated), and says how it ended.
  End Stop();

 private:
  bool Reaped();
  // Until the pipe has room, the command ends, an end signal comes or the time is up: false in
  // the last two cases.
  bool WaitForRoom(std::chrono::steady_clock::time_point deadline) const;
  // Waits until the command has ended or the deadline; true when it has.
  bool AwaitEnd(std::chrono::steady_clock::time_point deadline);
  void Terminate();
  void CloseAll();

  std::chrono::milliseconds timeout_;
  int fd_ = -1;      // the pipe's write end, while a command runs
  int reader_ = -1;  // its read end, the command's input
  int pidfd_ = -1;   // the command as a descriptor that polls readable when it ends
  int errors_ = -1;  // a file in memory that is the command's standard error
  int pid_ = -1;     // the command until it has been waited for
  int status_ = 0;   // its wait status once it has ended
};

}  // namespace console::env
