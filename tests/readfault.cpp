// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The tarvik authors
//
// readfault - a preload that makes reading standard input, or closing
// standard output, fail, and logs the program's reads, writes and close.
//
// Loaded with LD_PRELOAD and TARVIK_READFAULT_AT=K in the environment, it
// lets the program read the first K bytes of descriptor 0 and makes every
// read(2) on it after them fail with EIO. A read that would pass byte K is
// cut short there, so the fault falls on an exact byte, whatever the size
// of stdio's buffer. With TARVIK_CLOSEFAULT=1, close(2) of descriptor 1
// fails with EIO and leaves it open, as a close on NFS may fail after
// every write has succeeded. With TARVIK_LOG=PATH, each read(2) of
// descriptor 0, write(2) of descriptors 1 and 2 and close(2) of
// descriptor 1 appends a line to the file PATH, in the order made:
// "read COUNT", "write FD COUNT" or "close 1", COUNT being the bytes
// asked for. Each call not made to fail is made as asked.
//
// glibc's stdio calls read(2) through its own internal entry, which no
// wrapper by symbol name sees. So a seccomp filter traps the system calls
// themselves: each of those calls raises SIGSYS, whose handler makes it
// by readv(2), writev(2) or close_range(2), which the filter lets pass, or
// fails it, and puts the result where the system call's would have been.
// Linux on x86-64 and AArch64 only.

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <type_traits>

#if defined(__x86_64__)
#define ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define ARCH AUDIT_ARCH_AARCH64
#else
#error "readfault knows the registers of x86-64 and AArch64 only"
#endif

namespace {

unsigned long at;      // bytes of descriptor 0 that may be read
unsigned long handed;  // bytes of descriptor 0 read so far
int logfd = -1;        // where each read's count goes, -1 for nowhere

// Appends the line "WHAT FD COUNT" to logfd, FD and COUNT where not
// negative, as a signal handler may: in one write(2).
void record(const char *what, long fd, long count) {
  char text[64];
  char *p = text + sizeof text;
  *--p = '\n';
  const long from_end[] = {count, fd};
  for (long v : from_end) {
    if (v < 0) continue;
    do {
      *--p = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    *--p = ' ';
  }
  size_t len = 0;
  while (what[len] != '\0') ++len;
  p -= len;
  for (size_t i = 0; i < len; ++i) p[i] = what[i];
  (void)!write(logfd, p, static_cast<size_t>(text + sizeof text - p));
}

// The registers of the trapped context that hold the system call's
// arguments 0..2 and, on return, its result.
#if defined(__x86_64__)
auto &reg(ucontext_t *uc, int i) {
  static constexpr int regs[] = {REG_RDI, REG_RSI, REG_RDX};
  return uc->uc_mcontext.gregs[regs[i]];
}
auto &ret(ucontext_t *uc) {
  return uc->uc_mcontext.gregs[REG_RAX];
}
#else
auto &reg(ucontext_t *uc, int i) {
  return uc->uc_mcontext.regs[i];
}
auto &ret(ucontext_t *uc) {
  return uc->uc_mcontext.regs[0];
}
#endif

bool closefault;  // close(2) of descriptor 1 fails

void trapped(int, siginfo_t *info, void *context) {
  auto *uc = static_cast<ucontext_t *>(context);
  int saved = errno;
  long got;
  if (info->si_syscall == SYS_close) {
    if (logfd >= 0) record("close", 1, -1);
    got = closefault ? -EIO : syscall(SYS_close_range, 1, 1, 0);
  } else {
    auto fd = static_cast<int>(reg(uc, 0));
    auto *buf = reinterpret_cast<void *>(reg(uc, 1));
    auto want = static_cast<unsigned long>(reg(uc, 2));
    if (info->si_syscall == SYS_write) {
      if (logfd >= 0) record("write", fd, static_cast<long>(want));
      iovec v{buf, want};
      got = syscall(SYS_writev, fd, &v, 1);
    } else {
      if (logfd >= 0) record("read", -1, static_cast<long>(want));
      got = -EIO;
      if (handed < at) {
        iovec v{buf, want < at - handed ? want : at - handed};
        got = syscall(SYS_readv, 0, &v, 1);
        if (got >= 0) handed += static_cast<unsigned long>(got);
      }
    }
  }
  if (got == -1) got = -errno;
  ret(uc) = static_cast<std::remove_reference_t<decltype(ret(uc))>>(got);
  errno = saved;
}

[[gnu::constructor]] void install() {
  const char *k = std::getenv("TARVIK_READFAULT_AT");
  const char *l = std::getenv("TARVIK_LOG");
  closefault = std::getenv("TARVIK_CLOSEFAULT") != nullptr;
  if (k == nullptr && l == nullptr && !closefault) return;
  at = k != nullptr ? std::strtoul(k, nullptr, 10) : ~0UL;
  if (l != nullptr) logfd = open(l, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  // A descriptor that no call names, where a call is not to be trapped.
  constexpr unsigned none = 0xffffffffU;
  unsigned readfd = k != nullptr || l != nullptr ? 0 : none;
  unsigned closefd = closefault || l != nullptr ? 1 : none;
  unsigned outfd = l != nullptr ? 1 : none;
  unsigned errfd = l != nullptr ? 2 : none;
  struct sigaction sa {};
  sa.sa_sigaction = trapped;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  // Each jump's offsets count the instructions it skips, when true and
  // when false.
  sock_filter prog[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ARCH, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_read, 3, 0),   // to 8
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 5, 0),  // to 11
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_close, 8, 0),  // to 15
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),  // 8
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, readfd, 8, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),  // 11
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, outfd, 5, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, errfd, 4, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),  // 15
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, closefd, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),  // 18
  };
  sock_fprog fprog{static_cast<unsigned short>(sizeof prog / sizeof prog[0]), prog};
  if (sigaction(SIGSYS, &sa, nullptr) != 0 || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog) != 0) {
    static const char msg[] = "readfault: cannot install the seccomp filter\n";
    (void)!write(STDERR_FILENO, msg, sizeof msg - 1);
    _exit(125);
  }
}

}  // namespace
