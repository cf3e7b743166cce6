// Qv4, the main program.

#include "shell/main/qv4program.h"

int main(int argc, char** argv) { return RunQv4(argc, argv, TESS_VERSION); }
