// KOLVANDRA: the program starts here.
#include "launcher/launcher.h"

int main(int argc, char** argv) { return launcher::RunProgram(argc, argv); }
