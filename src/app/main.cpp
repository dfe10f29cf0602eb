/*
 * Passes the process arguments to RunQuenlow and returns its exit code.
 */
#include "quenlow_main.h"

int main(int argc, char* argv[]) { return RunQuenlow(argc, argv); }
