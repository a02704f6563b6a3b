// Placeholder: builds HVR.DTA from the readable seed source (filled in with the seed set).
#include <fstream>
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::ofstream out(argv[2], std::ios::binary);
  return out ? 0 : 1;
}
