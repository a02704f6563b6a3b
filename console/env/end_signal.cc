/*
 * Holds the latest noted signal in a flag that a signal handler may write.
 */
#include "console/env/end_signal.h"

#include <csignal>

namespace console::env {
namespace {

volatile std::sig_atomic_t end_signal = 0;

}  // namespace

void NoteEndSignal(int signal) { end_signal = signal; }

int EndSignal() { return end_signal; }

}  // namespace console::env
