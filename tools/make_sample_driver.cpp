// Writes a 96-byte driver file holding 0, 1, 2, ... 95, so that every byte
// a scheme changes shows in a hex dump.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_sample_driver FILE\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  for (int i = 0; i < 96; ++i) out.put(static_cast<char>(i));
  out.close();
  if (!out) {
    std::cerr << "make_sample_driver: " << argv[1] << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  return 0;
}
