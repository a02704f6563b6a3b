// The program's entry: the command line and its environment, the data directory (settled,
// locked, recovered, backed up), and the run, of the program on the terminal or of a data tool,
// in the order they happen.
#pragma once

namespace launcher {

// Runs what the command line and the environment say and returns the exit status: the program
// on the terminal back-end (it ends through EndProgram), or one data tool without it.
int RunProgram(int argc, char** argv);

}  // namespace launcher
