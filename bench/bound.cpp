// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The tarvik authors
//
// bound - the floor for any program that reads tarvik.in the way tarvik
// does: every byte through the same single-byte read with the same stdio
// buffer, numbers summed, nothing else. Prints the sum.

#include <cstdint>
#include <cstdio>

static char buf[1 << 16];  // as tarvik's input buffer

int main() {
  if (std::freopen("tarvik.in", "r", stdin) == nullptr) {
    std::perror("bound: tarvik.in");
    return 1;
  }
  std::setvbuf(stdin, buf, _IOFBF, sizeof buf);
  uint32_t sum = 0, x = 0;
  int ch;
  while ((ch = getchar_unlocked()) != EOF) {
    if (ch >= '0' && ch <= '9') {
      x = x * 10 + static_cast<uint32_t>(ch - '0');
    } else {
      sum += x;
      x = 0;
    }
  }
  std::printf("%u\n", sum + x);
  return 0;
}
