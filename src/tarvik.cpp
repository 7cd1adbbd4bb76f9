// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The tarvik authors
//
// tarvik - cut sums of path-shaped trees.
//
// Input: the file named by the one operand, standard input for "-", or
// else the file "tarvik.in" in the working directory. It holds a test-case
// count T, then T test cases, each a vertex count n followed by the n - 1
// edges "x y" of a tree on the vertices 1..n. A number is a run of ASCII
// digits; every other byte separates numbers, and a '-' among the separators
// in front of a number makes it negative. The byte that ends a number is
// consumed with it, so "3-4" is 3 and 4. Digit runs wrap modulo 2^32.
//
// Output: the line "sfsdsdf", then per test case a line with n and, when
// no vertex lies on more than two edges (the tree is a path), a line with
// its cut sum. Cutting one of the n - 1 edges splits the path into two
// pieces; the middle vertex of a piece of odd length, or the two middle
// vertices of a piece of even length, count with their labels. The cut sum
// adds these up over all cuts, modulo 2^32, and is printed as a signed 32-bit
// number. A test case with n <= 1 has no cut: its sum is 0. With -t or
// --table the output is a table instead: no banner, and per test case, once
// it has ended, one line with n, a tab, and the cut sum or "-" where the
// tree is no path. On a terminal each line is written as it ends;
// elsewhere the output goes in blocks.
//
// Limits: n <= 299994. All tables are static, about 8.4 MB, and nothing is
// allocated; each test case costs time linear in its n.
//
// Errors end the run with status 1 and one line "tarvik: ..." on stderr,
// which names the input where the input is at fault; what was written
// before stays written, ahead of the error line. They are: the input
// cannot be opened or read, the input ends before a number that is still
// needed, a negative T, n above the limit, a label outside 1..n, and edges
// that do not form a tree although no vertex lies on more than two of
// them. A vertex on three or more edges is not an error: that test case
// gets its count line only. Standard output that cannot be written is an
// error too.
//
// Command line: "tarvik [-t] [--] [FILE]" reads FILE, or standard input
// when FILE is "-", instead of tarvik.in; "-t" or "--table", anywhere before
// "--", asks for the table; "--" ends the options, so "-- -h" is a file.
// "--help" or "-h" prints a usage, "--version" the release, each alone,
// "--" or "-t" not beside it either, and with status 0. An unknown option
// or any other argument beside an operand or one of those is an error
// with status 2. The input and output are bytes on every system,
// Windows included, where the streams are put in binary mode. off_t is
// 64 bits wide everywhere but on Windows, so that a 32-bit build opens an
// input of any size.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if __has_include(<stdio_ext.h>)
#include <stdio_ext.h>
#endif

#include "tarvik-version.h"  // TARVIK_VERSION, which the build writes
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
// Windows' C library has the same unlocked single-byte read, by another
// name.
#define getchar_unlocked _getchar_nolock
#else
#include <sys/types.h>
static_assert(sizeof(off_t) >= 8, "a 32-bit build needs -D_FILE_OFFSET_BITS=64");
#endif

namespace {

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

// Capacity of every per-vertex table: labels and vertex counts up to N - 1.
constexpr int N = 299995;

// One directed edge record, kept in the list of the vertex it leaves.
struct JOKER {
  int b;    // the vertex at the far end, 1..n
  int nxt;  // index in e of the next record of the same list; 0 ends the list
};

// e[1..tot] are the records of the current test case: the k-th edge read,
// from x to y, is record 2k - 1 in x's list and record 2k in y's. e[0] is
// never a record and stays {0, 0}.
JOKER e[2 * N];

// How many vertices ahead check fetches the records it will count.
constexpr int AHEAD = 128;

// head[u], u in 1..n: index in e of the newest record of u's list, 0 when u
// has none. A list runs head[u] -> nxt -> ... -> 0, newest record first, and
// its length is the number of u's edges. Entries above n are left from
// earlier test cases, 0 or an index in e all the same; the 2 * AHEAD beyond
// the largest n let check fetch ahead without testing for the end.
int head[N + 2 * AHEAD];

int tot;  // records of the current test case, 0..2(n - 1)

// far[u], u in 1..n: the XOR of the far ends of the records of u's list,
// written by check for the walk. A vertex with at most two records thus
// names its neighbours: given one, the XOR yields the other, or 0 at an end
// of the path, which is all a walk along a path needs, and in one load.
alignas(64) int far[N];

int a[N];  // a[p]: vertex at path position p, p in 1..n after the walk
int m;     // positions of a that hold the path from the walk's start, 0..n

// lx[s], ly[s]: the ends of the edge ed with slot(ed) == s, read but not
// yet recorded in the lists; at most the last LAG edges read are pending.
constexpr int LAG = 16;
int lx[LAG];
int ly[LAG];

// The slot of edge k in the ring: k modulo LAG, a mask as LAG is a power
// of two.
inline unsigned slot(int k) {
  return static_cast<unsigned>(k) & (LAG - 1);
}

int cas;       // test cases still to run
int n;         // vertex count of the current test case
int top;       // start vertex of the walk: the lowest vertex with one record
int bot;       // the other vertex with one record, where the walk ends
uint32_t ans;  // cut sum of the current test case, modulo 2^32

// Where the input stands, for error messages: tc is the 1-based test case
// being run (0 while the count is read), ed the 1-based edge being read
// (0 outside the edges).
int tc;
int ed;

bool table;  // -t: one line per test case, "n\tsum" or "n\t-", no banner

// The input's name in error messages: "tarvik.in", the operand as given
// (shown as an argument is), or "standard input".
const char *in = "tarvik.in";
char ibuf[1 << 16];  // stdio's buffer for the input, larger than its default
char obuf[1 << 16];  // and for the output

// ---------------------------------------------------------------------------
// Errors and output
// ---------------------------------------------------------------------------

// The error line: "tarvik: ", the message and a line end, in 256 bytes.
// They hold every message: the longest, a label outside 1..n in the input
// of a name shown at its longest (131 bytes), takes 215 with the largest
// numbers, and two arguments shown at theirs take 195. A longer line, as
// with a system's long reason, is cut short, its line end kept.
struct Line {
  char text[256];
  size_t len;
};

void format(Line &l, const char *fmt, va_list ap) {
  constexpr size_t pre = sizeof "tarvik: " - 1;
  std::memcpy(l.text, "tarvik: ", pre);
  int k = std::vsnprintf(l.text + pre, sizeof l.text - pre, fmt, ap);
  // It fails only for a wide character that does not convert or a length
  // past INT_MAX, which no message has: no test can take that branch.
  size_t len = k < 0 ? 0 : static_cast<size_t>(k);  // GCOVR_EXCL_BR_LINE
  l.len = pre + std::min(len, sizeof l.text - pre - 2);
  l.text[l.len++] = '\n';
}

// Set once stdout has been handed to fclose: from then on the stream may
// not be touched, not even flushed.
bool shut;

// Writes the line to stderr in one write(2) and exits with status st. One
// write of at most PIPE_BUF bytes (4096 on Linux, 512 at least by POSIX)
// reaches a pipe whole, and so does any write to a file opened for
// appending: runs that share one stderr cannot tear each other's lines.
[[noreturn]] void quit(int st, const Line &l) {
  if (!shut) std::fflush(stdout);  // keep the lines written so far ahead of the error
  // A failure to write the error itself is left with nowhere to be told.
  // The length, at most 256, fits the unsigned count of Windows' write.
  [[maybe_unused]] auto w = write(STDERR_FILENO, l.text, static_cast<unsigned>(l.len));
  std::exit(st);
}

// Ends the run with status 1: the input or the output failed.
[[noreturn]] __attribute__((format(printf, 1, 2))) void die(const char *fmt, ...) {
  Line l;
  va_list ap;
  va_start(ap, fmt);
  format(l, fmt, ap);
  va_end(ap);
  quit(1, l);
}

// Ends the run with status 2: the command line is wrong.
[[noreturn]] __attribute__((format(printf, 1, 2))) void misuse(const char *fmt, ...) {
  Line l;
  va_list ap;
  va_start(ap, fmt);
  format(l, fmt, ap);
  va_end(ap);
  quit(2, l);
}

void put(int v) {
  if (std::printf("%d\n", v) < 0) die("cannot write output: %s", std::strerror(errno));
}

// The table's line of a test case that has ended: n, a tab, and the cut
// sum, or "-" when the tree is no path.
void row(bool path) {
  int k = path ? std::printf("%d\t%d\n", n, static_cast<int>(ans)) : std::printf("%d\t-\n", n);
  if (k < 0) die("cannot write output: %s", std::strerror(errno));
}

// The output is flushed and checked before the close: fclose need not
// report a failed write of the flush it makes. The error flag catches a
// failed write that a printf did not report.
void finish() {
  int failed = std::fflush(stdout);
  failed |= std::ferror(stdout);
  if (failed != 0) die("cannot write output: %s", std::strerror(errno));
  shut = true;
  if (std::fclose(stdout) != 0) die("cannot write output: %s", std::strerror(errno));
}

// ---------------------------------------------------------------------------
// Integer scanner
// ---------------------------------------------------------------------------

// Met at most once a run: out of line, the scanner's loops take one
// instruction a vertex less (214.0M against 214.9M on three paths of
// 299994 vertices).
[[noreturn, gnu::noinline, gnu::cold]] void ended() {
  if (std::ferror(stdin) != 0) die("%s: %s", in, std::strerror(errno));
  if (tc == 0) die("%s: input ends before the test-case count", in);
  if (ed == 0) die("%s: input ends before test case %d", in, tc);
  die("%s: input ends inside the edges of test case %d, at edge %d", in, tc, ed);
}

// The next number of standard input, read a byte at a time; the program has
// one thread, so the stream needs no lock. The byte is kept as an int so
// that end of input stays apart from byte 0xFF; for every byte the digit and
// '-' tests agree with those on the byte as a signed char. Inlined: it is
// the inner loop of the edge intake.
[[gnu::always_inline]] inline int read() {
  // f records a minus sign as the factor that applies it: 1 while none has
  // been seen, 2^32 - 1 (that is -1) after one. A multiplication costs less
  // than a choice between x and -x.
  uint32_t f = 1;
  int ch = getchar_unlocked();
  while (static_cast<unsigned>(ch - '0') > 9) {
    if (ch == EOF) ended();
    if (ch == '-') f = ~0U;
    ch = getchar_unlocked();
  }
  uint32_t x = static_cast<uint32_t>(ch - '0');
  while (static_cast<unsigned>((ch = getchar_unlocked()) - '0') <= 9)
    x = x * 10 + static_cast<uint32_t>(ch - '0');
  if (ch == EOF && std::ferror(stdin) != 0) ended();
  return static_cast<int>(x * f);
}

// ---------------------------------------------------------------------------
// Tree operations
// ---------------------------------------------------------------------------

// Adds the record of the edge from x to y at the front of x's list.
void add(int x, int y) {
  ++tot;
  e[tot].b = y;
  e[tot].nxt = head[x];
  head[x] = tot;
}

// Entries of far in a cache line of 64 bytes.
constexpr int LINE = static_cast<int>(64 / sizeof far[0]);

// True when no vertex 1..n has more than two records. On the way it writes
// far and finds the ends of the path: top and bot, the lowest two vertices
// with one record, 0 where there is none. A list's records
// lie anywhere in e, so they are fetched ahead of their vertex: the first
// record 2 * AHEAD vertices ahead, the second, which only the first names,
// AHEAD vertices ahead. Counting then seldom waits for memory.
bool check() {
  top = bot = 0;
  for (int u = 1; u <= n; ++u) {
    __builtin_prefetch(&e[head[u + 2 * AHEAD]]);
    __builtin_prefetch(&e[e[head[u + AHEAD]].nxt]);
    int k = 0, x = 0;
    for (int i = head[u]; i != 0; i = e[i].nxt) {
      if (++k > 2) return false;
      x ^= e[i].b;
    }
    far[u] = x;
    if (k == 1) {
      if (top == 0) {
        top = u;
      } else if (bot == 0) {
        bot = u;
      }
    }
  }
  return true;
}

// Lays out the path from u to bot in a from position m + 1 on, and counts
// into m the positions that then hold the path from u: n more when the
// edges form one path through all n vertices, fewer otherwise. It runs
// after check, on far, with u one of the two ends. Walking from both ends
// at once keeps two independent chains of loads in flight instead of one;
// the walk from bot fills a from the back.
void dfs(int u) {
  // n - 1 edges with no vertex on three of them form exactly one path, the
  // rest being cycles. With no second end, that path is a lone vertex.
  if (bot == 0) return;
  // The walk reads far in path order, which is random in the labels, and
  // check's gathers from e have pushed much of far out of the nearest
  // cache. One pass of loads, a line at a time, brings it back at the speed
  // of streaming; prefetches alone leave the walk racing the fills.
  int t = 0;
  for (int i = 1; i <= n; i += LINE) t |= far[i];
  asm volatile("" : : "r"(t));
  int p = 0;           // the walk from u: previous vertex
  int q = 0, v = bot;  // the walk from bot: previous and current vertex
  int lo = m + 1, hi = m + n;
  while (lo < hi) {
    a[lo++] = u;
    a[hi--] = v;
    int nu = far[u] ^ p;
    int nv = far[v] ^ q;
    p = u;
    u = nu;
    q = v;
    v = nv;
    // A walk that runs out of path before it has gone half the way shows
    // that the path has fewer than n vertices. Both walks run along the
    // same path from its two ends, so they run out at the same step, and
    // one of them tells.
    if (u == 0) {
      m = lo - 1;
      return;
    }
  }
  // Both walks have taken the same number of steps. They must meet: in the
  // middle vertex when n is odd, across the middle edge when it is even.
  // Across an edge, u is the vertex the walk from bot placed last exactly
  // when the path has n vertices, and then v is p as well: both walks run
  // along the one path, so one comparison tells.
  bool met;
  if (lo == hi) {
    a[lo] = u;
    met = u == v;
  } else {
    met = u == q;
  }
  m = met ? m + n : lo - 1;
}

// ---------------------------------------------------------------------------
// Run driver
// ---------------------------------------------------------------------------

// Records the pending edge in slot s of the ring.
void pending(unsigned s) {
  add(lx[s], ly[s]);
  add(ly[s], lx[s]);
}

// v in 1..n, in one unsigned comparison.
inline bool label(int v) {
  return static_cast<uint32_t>(v) - 1 < static_cast<uint32_t>(n);
}

// The error of an edge x y with a label outside 1..n. Out of line and
// cold, its arguments do not crowd the registers of the edge intake: the
// call in place kept x on the stack, one more write a vertex (25.18
// against 24.18 on the mixed input of bench/run.py).
[[noreturn, gnu::noinline, gnu::cold]] void outside(int x, int y) {
  die("%s: test case %d, edge %d: label %d is outside 1..%d", in, tc, ed, label(x) ? y : x, n);
}

// Reads the n - 1 edges into the lists. The list heads of an edge's ends
// are mostly not in cache, so each edge is recorded LAG edges after it is
// read, with its heads prefetched meanwhile: the misses of many edges then
// overlap with the reading instead of stalling it one at a time. The ring
// records the edges in the order read, so they keep their record numbers.
void edges() {
  for (ed = 1; ed < n; ++ed) {
    int x = read();
    int y = read();
    if (!label(x) || !label(y)) outside(x, y);
    __builtin_prefetch(&head[x], 1);
    __builtin_prefetch(&head[y], 1);
    unsigned s = slot(ed);
    if (ed > LAG) pending(s);
    lx[s] = x;
    ly[s] = y;
  }
  for (int k = n > LAG ? n - LAG : 1; k < n; ++k) pending(slot(k));
  ed = 0;
}

// Sums the middle vertices of the pieces 1..i and i + 1..n of the path in a
// over all cuts i, grouped by position instead of by cut. As i runs through
// 1..n - 1, position p is a middle of the left piece for i = 2p - 2, 2p - 1
// and 2p, as far as these lie in 1..n - 1, and likewise of the right piece
// counted from the other end. So every position counts three times, but for
// the two ends and the middle vertex or two of the whole path, which count
// one time less. One pass over a then gives the sum, modulo 2^32 as ever.
void cuts() {
  uint32_t s = 0;
  for (int p = 1; p <= n; ++p) s += static_cast<uint32_t>(a[p]);
  s = 3 * s - static_cast<uint32_t>(a[1]) - static_cast<uint32_t>(a[n]);
  s -= static_cast<uint32_t>(a[(n + 1) / 2]);
  if (n % 2 == 0) s -= static_cast<uint32_t>(a[n / 2 + 1]);
  ans += s;
}

// One test case: its count line and answer line, or its line of the table.
void run() {
  n = read();
  if (!table) put(n);
  if (n >= N) die("%s: test case %d: %d vertices exceed the limit of %d", in, tc, n, N - 1);
  tot = 0;
  ans = 0;
  if (n > 0) std::memset(head + 1, 0, sizeof head[0] * static_cast<size_t>(n));
  edges();
  if (!check()) {
    if (table) row(false);
    return;
  }
  if (n >= 2) {
    m = 0;
    dfs(top);
    if (m != n) die("%s: test case %d: the edges do not form a tree", in, tc);
    cuts();
  }
  if (table) {
    row(true);
  } else {
    put(static_cast<int>(ans));
  }
}

// ---------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------


const char usage[] =
    "usage: tarvik [-t] [--] [FILE]\n"
    "       tarvik -h | --help | --version\n"
    "Reads test cases of trees from FILE, from standard input when FILE is -,\n"
    "or else from tarvik.in in the working directory, and writes each vertex\n"
    "count, and the cut sum of every tree that is a path, to standard output.\n"
    "-t, --table writes one line per test case instead: its vertex count, a\n"
    "tab, and its cut sum, or - where the tree is no path.\n"
    "See tarvik(1).\n";

// An argument as an error line may show it: its first 64 bytes (128 for
// the input's name), cut before a UTF-8 character that would be split, and
// "..." where it was longer. So that the line stays one line and steers no
// terminal, a control shows as '?': a byte below 0x20, DEL, a byte
// 0x80..0x9F that is no part of a well-formed UTF-8 character, and the
// characters U+0080..U+009F (one '?' for the two bytes). Other bytes stay
// as they are.
struct Shown {
  char s[128 + sizeof "..."];
};

// The length of the well-formed UTF-8 character at p, 1 for an ASCII byte,
// 0 where the bytes form none: no overlong form, no surrogate, nothing
// above U+10FFFF. The string's end fails the test of a continuation byte,
// so nothing past it is read.
size_t width(const unsigned char *p) {
  unsigned c = p[0];
  if (c < 0x80) return 1;
  auto within = [](unsigned b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
  size_t len = 0;
  unsigned lo = 0x80, hi = 0xbf;  // the range of the byte after the lead
  if (within(c, 0xc2, 0xdf)) {
    len = 2;
  } else if (within(c, 0xe0, 0xef)) {
    len = 3;
    if (c == 0xe0) lo = 0xa0;
    if (c == 0xed) hi = 0x9f;
  } else if (within(c, 0xf0, 0xf4)) {
    len = 4;
    if (c == 0xf0) lo = 0x90;
    if (c == 0xf4) hi = 0x8f;
  } else {
    return 0;
  }
  if (!within(p[1], lo, hi)) return 0;
  for (size_t i = 2; i < len; ++i)
    if (!within(p[i], 0x80, 0xbf)) return 0;
  return len;
}

Shown shown(const char *arg, size_t most = 64) {
  Shown r;
  auto p = reinterpret_cast<const unsigned char *>(arg);
  size_t i = 0, k = 0;
  while (p[i] != 0 && i < most) {
    size_t w = width(p + i);
    if (i + w > most) break;
    unsigned c = p[i];
    // w is 0 only for a byte from 0x80 on. One up to 0x9F met here is no
    // part of a character, whose continuation bytes go with its lead.
    bool control =
        c < 0x20 || c == 0x7f || (w == 0 && c <= 0x9f) || (c == 0xc2 && w == 2 && p[i + 1] <= 0x9f);
    if (w == 0) w = 1;
    if (control) {
      r.s[k++] = '?';
    } else {
      std::memcpy(r.s + k, p + i, w);
      k += w;
    }
    i += w;
  }
  if (p[i] != 0) {
    std::memcpy(r.s + k, "...", 3);
    k += 3;
  }
  r.s[k] = '\0';
  return r;
}

Shown name;  // the operand as the error lines show it

bool tabular(const char *o) {
  return std::strcmp(o, "-t") == 0 || std::strcmp(o, "--table") == 0;
}

bool asks(const char *o) {
  return std::strcmp(o, "--help") == 0 || std::strcmp(o, "-h") == 0 ||
         std::strcmp(o, "--version") == 0;
}

// Reads the command line: returns the operand, or nullptr when there is
// none, and sets table for -t; answers --help, -h and --version, each of
// which stands alone; anything else is a misuse.
const char *options(int argc, char **argv) {
  const char *got = nullptr;  // the operand or the option asked, once
  const char *tab = nullptr;  // -t or --table as given, the last time
  bool ended = false, asked = false;
  for (int i = 1; i < argc; ++i) {
    const char *arg = argv[i];
    bool option = !ended && arg[0] == '-' && arg[1] != '\0';
    if (option && (std::strcmp(arg, "--") == 0 || tabular(arg))) {
      if (asked)
        misuse("unexpected argument '%s' after '%s'; see 'tarvik --help'", arg, shown(got).s);
      if (arg[1] == '-' && arg[2] == '\0') {
        ended = true;
      } else {
        tab = arg;
      }
      continue;
    }
    if (option && !asks(arg)) misuse("unknown option '%s'; see 'tarvik --help'", shown(arg).s);
    if (got != nullptr)
      misuse("unexpected argument '%s' after '%s'; see 'tarvik --help'", shown(arg).s,
             shown(got).s);
    if (option && tab != nullptr)
      misuse("unexpected argument '%s' after '%s'; see 'tarvik --help'", arg, tab);
    got = arg;
    asked = option;
  }
  table = tab != nullptr;
  if (!asked) return got;
  if (std::fputs(std::strcmp(got, "--version") == 0 ? "tarvik " TARVIK_VERSION "\n" : usage,
                 stdout) < 0)
    die("cannot write output: %s", std::strerror(errno));
  finish();
  std::exit(0);
}

// Binds standard input to the input: the file, standard input as it is
// for "-", or tarvik.in where no operand is given. Out of line: inlined
// into main, it cost the loops that main holds 0.84% more instructions
// (215.8M against 214.0M on three paths of 299994 vertices).
[[gnu::noinline]] void bind(const char *file) {
  if (file != nullptr && std::strcmp(file, "-") == 0) {
    in = "standard input";
  } else {
    if (file != nullptr) {
      name = shown(file, 128);
      in = name.s;
    }
    if (std::freopen(file != nullptr ? file : in, "r", stdin) == nullptr) {
      if (file == nullptr && errno == ENOENT)
        die("%s: %s; name a FILE, or - for standard input", in, std::strerror(errno));
      die("%s: %s", in, std::strerror(errno));
    }
  }
#ifdef _WIN32
  if (_setmode(0, _O_BINARY) == -1) die("%s: %s", in, std::strerror(errno));
#endif
}

}  // namespace

int main(int argc, char **argv) {
#ifdef _WIN32
  // The bytes as they are, as elsewhere: in its text mode Windows would
  // end the input at byte 0x1A and write every line end as CR LF. This
  // fails only for a stream that is not open, whose writes then fail and
  // are reported as they are elsewhere.
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
#endif
  bind(argc > 1 ? options(argc, argv) : nullptr);
  std::setvbuf(stdin, ibuf, _IOFBF, sizeof ibuf);
  // On a terminal, each line shows as soon as it is complete, so that a
  // user who types the test cases sees each line once its last number is
  // read; elsewhere the output goes in blocks.
  if (isatty(STDOUT_FILENO) == 0) {
    std::setvbuf(stdout, obuf, _IOFBF, sizeof obuf);
  } else {
#ifdef _WIN32
    // Windows' C library buffers a line-buffered stream fully.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
#else
    std::setvbuf(stdout, obuf, _IOLBF, sizeof obuf);
#endif
  }
#ifdef FSETLOCKING_BYCALLER
  // One thread: printf need not lock stdout on every line.
  __fsetlocking(stdout, FSETLOCKING_BYCALLER);
#endif
  cas = read();
  if (cas < 0) die("%s: test-case count %d is negative", in, cas);
  if (!table && std::printf("sfsdsdf\n") < 0) die("cannot write output: %s", std::strerror(errno));
  while (cas-- != 0) {
    ++tc;
    run();
  }
  finish();
  return 0;
}
