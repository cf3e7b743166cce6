// Ostrel5, the portfolio manager and scanner.

#include "portfolio/portmanform.h"

int main(int argc, char** argv) { return RunOstrel5(argc, argv); }
