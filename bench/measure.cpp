// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The tarvik authors
//
// measure - runs a command with its stdout on /dev/null and prints its wall
// time in seconds and its peak resident set in KiB. The kernel counts the peak of the forked
// launcher before exec too, so this launcher is kept small (static, libc
// only); its own share is what `measure /bin/true` prints.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fputs("usage: measure COMMAND [ARG...]\n", stderr);
    return 2;
  }
  timespec t0{}, t1{};
  clock_gettime(CLOCK_MONOTONIC, &t0);
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("measure: fork");
    return 1;
  }
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, 1) < 0) {
      std::perror("measure: /dev/null");
      _exit(127);
    }
    execv(argv[1], argv + 1);
    std::perror("measure: exec");
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  if (wait4(pid, &status, 0, &ru) < 0) {
    std::perror("measure: wait");
    return 1;
  }
  clock_gettime(CLOCK_MONOTONIC, &t1);
  double s = static_cast<double>(t1.tv_sec - t0.tv_sec) +
             static_cast<double>(t1.tv_nsec - t0.tv_nsec) * 1e-9;
  std::printf("%.6f %ld\n", s, ru.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
