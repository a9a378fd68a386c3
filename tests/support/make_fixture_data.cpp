// Writes the stand-in artwork into the directory named on the command line.
#include <cstdio>

#include "fixture_data.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: parvona-fixture-data DIR\n", stderr);
    return 2;
  }
  return WriteFixtureData(argv[1]) ? 0 : 1;
}
