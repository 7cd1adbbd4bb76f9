// tarvik - cut sums of path-shaped trees.
//
// Input: the file "tarvik.in" in the working directory. It holds a test-case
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
// number. A test case with n <= 1 has no cut: its sum is 0.
//
// Limits: n <= 299994; all tables are static and nothing is allocated.
//
// Errors end the run with status 1 and one line "tarvik: ..." on stderr;
// what was written before stays written. They are: "tarvik.in" cannot be
// opened or read, the input ends before a number that is still needed, a
// negative T, n above the limit, a label outside 1..n, and edges that do not
// form a tree although no vertex lies on more than two of them. A vertex on
// three or more edges is not an error: that test case gets its count line
// only. Standard output that cannot be written is an error too.

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

// Capacity of every per-vertex table: labels and vertex counts up to N - 1.
constexpr int N = 299995;

// One directed edge record. The k-th edge x y of a test case is record
// 2k - 1 (b = y, in x's list) and record 2k (b = x, in y's list).
struct JOKER {
  int b;    // far end of the edge, 1..n
  int nxt;  // next record of the same list; 0 ends the list
};

JOKER e[2 * N];  // record pool; 1..tot belong to the current test case
int head[N];     // head[u]: u's newest record, 0 when u has none; u in 1..n
int tot;         // records in use, 0..2(n - 1)
bool vis[N];     // vis[u]: the walk has reached u
int a[N];        // a[p]: vertex at path position p, p in 1..m
int m;           // positions of a filled by the walk, 0..n

int cas;       // test cases still to run
int n;         // vertex count of the current test case
int top;       // start vertex of the walk: the lowest vertex with one record
uint32_t ans;  // cut sum of the current test case, modulo 2^32

// Where the input stands, for error messages: tc is the 1-based test case
// being run (0 while the count is read), ed the 1-based edge being read
// (0 outside the edges).
int tc;
int ed;

const char *const in = "tarvik.in";

// ---------------------------------------------------------------------------
// Errors and output
// ---------------------------------------------------------------------------

[[noreturn]] __attribute__((format(printf, 1, 2))) void die(const char *fmt, ...) {
  std::fflush(stdout);  // keep the lines written so far ahead of the error
  std::fputs("tarvik: ", stderr);
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
  std::fputc('\n', stderr);
  std::exit(1);
}

void put(int v) {
  if (std::printf("%d\n", v) < 0) die("cannot write output: %s", std::strerror(errno));
}

void finish() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || std::fclose(stdout) != 0)
    die("cannot write output: %s", std::strerror(errno));
}

// ---------------------------------------------------------------------------
// Integer scanner
// ---------------------------------------------------------------------------

[[noreturn]] void ended() {
  if (std::ferror(stdin) != 0) die("%s: %s", in, std::strerror(errno));
  if (tc == 0) die("%s: input ends before the test-case count", in);
  if (ed == 0) die("%s: input ends before test case %d", in, tc);
  die("%s: input ends inside the edges of test case %d, at edge %d", in, tc, ed);
}

// The next number of standard input. The byte is kept as getchar's int so
// that end of input stays apart from byte 0xFF; for every byte the digit and
// '-' tests agree with those on the byte as a signed char.
int read() {
  uint32_t x = 0;
  bool f = false;
  int ch = std::getchar();
  while (ch < '0' || ch > '9') {
    if (ch == EOF) ended();
    if (ch == '-') f = true;
    ch = std::getchar();
  }
  while (ch >= '0' && ch <= '9') {
    x = x * 10 + static_cast<uint32_t>(ch - '0');
    ch = std::getchar();
  }
  if (ch == EOF && std::ferror(stdin) != 0) ended();
  return static_cast<int>(f ? 0U - x : x);
}

// ---------------------------------------------------------------------------
// Tree operations
// ---------------------------------------------------------------------------

void add(int x, int y) {
  e[++tot] = {y, head[x]};
  head[x] = tot;
}

int records(int u) {
  int k = 0;
  for (int i = head[u]; i != 0; i = e[i].nxt) ++k;
  return k;
}

// True when no vertex 1..n has more than two records.
bool check() {
  for (int u = 1; u <= n; ++u)
    if (records(u) > 2) return false;
  return true;
}

// Writes the vertices reachable from u into a in depth-first preorder. It
// runs after check, so every vertex has at most two records, and u has at
// most one: each vertex entered then has at most one unmarked neighbour, and
// following it is the whole preorder, with no stack.
void dfs(int u) {
  while (u != 0) {
    vis[u] = true;
    a[++m] = u;
    int v = 0;
    for (int i = head[u]; i != 0; i = e[i].nxt)
      if (!vis[e[i].b]) {
        v = e[i].b;
        break;
      }
    u = v;
  }
}

// ---------------------------------------------------------------------------
// Run driver
// ---------------------------------------------------------------------------

void edges() {
  for (ed = 1; ed < n; ++ed) {
    int x = read();
    int y = read();
    if (x < 1 || x > n || y < 1 || y > n)
      die("test case %d, edge %d: label %d is outside 1..%d", tc, ed, x < 1 || x > n ? x : y, n);
    add(x, y);
    add(y, x);
  }
  ed = 0;
}

// Sums the middle vertices of the pieces 1..i and i + 1..n of the path in a,
// for every cut i.
void cuts() {
  for (int i = 1; i < n; ++i) {
    ans += static_cast<uint32_t>(a[i / 2 + 1]);
    if (i % 2 == 0) ans += static_cast<uint32_t>(a[i / 2]);
    int r = (i + 1 + n) / 2;
    ans += static_cast<uint32_t>(a[r]);
    if ((n - i) % 2 == 0) ans += static_cast<uint32_t>(a[r + 1]);
  }
}

void run() {
  n = read();
  put(n);
  if (n >= N) die("test case %d: %d vertices exceed the limit of %d", tc, n, N - 1);
  tot = 0;
  ans = 0;
  for (int i = 1; i <= n; ++i) {
    head[i] = 0;
    vis[i] = false;
  }
  edges();
  if (!check()) return;
  if (n >= 2) {
    top = 0;
    for (int u = 1; u <= n && top == 0; ++u)
      if (records(u) == 1) top = u;
    m = 0;
    if (top != 0) dfs(top);
    if (m != n) die("test case %d: the edges do not form a tree", tc);
    cuts();
  }
  put(static_cast<int>(ans));
}

}  // namespace

int main() {
  if (std::freopen(in, "r", stdin) == nullptr) die("%s: %s", in, std::strerror(errno));
  cas = read();
  if (cas < 0) die("test-case count %d is negative", cas);
  if (std::printf("sfsdsdf\n") < 0) die("cannot write output: %s", std::strerror(errno));
  while (cas-- != 0) {
    ++tc;
    run();
  }
  finish();
  return 0;
}
