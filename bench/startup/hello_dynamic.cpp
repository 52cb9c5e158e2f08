// The floor of starting a C++ program as Debian links it: a dynamically linked hello world.
#include <iostream>

int main() {
  std::cout << "hello, world\n";
  return 0;
}
