// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The tarvik authors
//
// tarvik-fuzz - the whole program, its command line and its input, from
// one file of the fuzzer's.
//
// Usage: tarvik-fuzz FILE. The bytes of FILE up to its first two NUL
// bytes in a row are the arguments, each ended by a NUL, at most 16 of
// them; the bytes after the two NULs are the input. A FILE without two
// NULs in a row is all input, with no argument. The input is written as
// tarvik.in in the working folder and is standard input as well, so that
// "-", an operand "tarvik.in" and no operand read the same bytes. A '/' in
// an argument becomes '_': an operand then names a file in the working
// folder, or none, and never a device such as /dev/zero. Then tarvik runs
// as it would with these arguments. fuzz/check.py reads FILE by the same
// rules.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#define main tarvik_main
#include "../src/tarvik.cpp"
#undef main

namespace {

constexpr int MOST = 16;           // arguments taken
char data[(1 << 20) + 2];          // FILE, and two NULs past its end
char *args[MOST + 2] = {nullptr};  // "tarvik", the arguments, nullptr

[[noreturn]] void fail(const char *what) {
  std::fprintf(stderr, "tarvik-fuzz: %s: %s\n", what, std::strerror(errno));
  std::exit(125);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fputs("usage: tarvik-fuzz FILE\n", stderr);
    return 125;
  }
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) fail(argv[1]);
  ssize_t k, size = 0;
  while ((k = read(fd, data + size, sizeof data - 2 - static_cast<size_t>(size))) > 0) size += k;
  if (k < 0) fail(argv[1]);
  close(fd);
  char *input = data, *end = data + size;
  char *split = static_cast<char *>(memmem(data, static_cast<size_t>(size), "\0\0", 2));
  int argn = 0;
  args[argn++] = const_cast<char *>("tarvik");
  if (split != nullptr) {
    input = split + 2;
    for (char *p = data; p < split && argn <= MOST; p += std::strlen(p) + 1) {
      for (char *q = p; *q != '\0'; ++q)
        if (*q == '/') *q = '_';
      args[argn++] = p;
    }
  }
  args[argn] = nullptr;
  int out = open("tarvik.in", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) fail("tarvik.in");
  for (char *p = input; p < end; p += k)
    if ((k = write(out, p, static_cast<size_t>(end - p))) < 0) fail("tarvik.in");
  if (close(out) != 0) fail("tarvik.in");
  int back = open("tarvik.in", O_RDONLY);
  if (back < 0 || dup2(back, 0) < 0) fail("tarvik.in");
  close(back);
  return tarvik_main(argn, args);
}
