// A signal that asks the program to end (SIGINT, SIGTERM, SIGHUP), noted by its handler and
// acted on where the program may stop: at a key wait, between two records of a long search, or
// in a wait for a device or a command, which it cuts short.
#pragma once

namespace console::env {

// Safe to call from a signal handler.
void NoteEndSignal(int signal);
// The signal noted, or 0.
int EndSignal();

}  // namespace console::env
