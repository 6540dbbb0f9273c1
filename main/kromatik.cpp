// KROMATIK: recolours a TurboLane driver file.
#include "host/platform.h"
#include "main/run_program.h"

int main(int argc, char** argv) { return kromatik::runProgram(kromatik::programArguments(argc, argv)); }
