/* The floor of starting a program: a static C hello world. */
#include <stdio.h>

int main(void) {
  puts("hello, world");
  return 0;
}
