// KROMATIK: recolours a TurboLane driver file.
#include <string>
#include <vector>

#include "main/run_program.h"

int main(int argc, char** argv) {
  return kromatik::runProgram(std::vector<std::string>(argv + 1, argv + argc));
}
