// The program's entry: check that there is a terminal to run in, take it
// over, and hand control to the program driver.
#include "flow/driver.h"

int main() { run_program(); }
