// KOLVANDRA: the program starts here and runs on the terminal back-end.
#include "console/launcher/launcher.h"
#include "shell/start_up.h"

int main(int argc, char** argv) { return console::RunProgram(argc, argv, &shell::StartUp, {}); }
