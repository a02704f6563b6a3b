// The command line, the data directory, the back-end, signals and the exit status.
#pragma once

namespace console {

// Runs `program` (which normally never returns but ends through EndProgram) on the terminal
// back-end as the command line and environment say, and returns the exit status.
int RunProgram(int argc, char** argv, void (*program)());

}  // namespace console
