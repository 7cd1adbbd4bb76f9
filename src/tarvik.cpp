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
// Limits: n <= 299994. All tables are static, about 2.5 MB, and nothing is
// allocated; each test case costs time linear in its n.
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

// w[u], for u in 1..n, is all that is kept of u's edges. The low 30 bits
// hold the XOR of the labels at the far ends of u's edges; the top two bits
// count the edges, saturating at 3. A vertex with at most two edges thus
// names its neighbours: given one, the XOR yields the other, which is all a
// walk along a path needs, and in one load. w[0] stays 0: no edge names 0.
constexpr int SHIFT = 30;
constexpr uint32_t ONE = 1U << SHIFT;   // one edge in the count
constexpr uint32_t XOR = ONE - 1;       // the XOR of the neighbours
constexpr uint32_t MANY = 3U << SHIFT;  // three or more edges
static_assert(N <= static_cast<int>(XOR), "labels must fit below the count");
uint32_t w[N];

// lx[s], ly[s]: the ends of the edge ed with ed % LAG == s, read but not yet
// recorded in w; at most the last LAG edges read are pending.
constexpr int LAG = 16;
int lx[LAG];
int ly[LAG];

int a[N];  // a[p]: vertex at path position p, p in 1..n after the walk

int cas;       // test cases still to run
int n;         // vertex count of the current test case
int top;       // start vertex of the walk: the lowest vertex with one edge
int bot;       // the other vertex with one edge, where the walk ends
int ends;      // vertices with one edge; a path of n >= 2 vertices has 2
uint32_t ans;  // cut sum of the current test case, modulo 2^32

// Where the input stands, for error messages: tc is the 1-based test case
// being run (0 while the count is read), ed the 1-based edge being read
// (0 outside the edges).
int tc;
int ed;

const char *const in = "tarvik.in";
char ibuf[1 << 16];  // stdio's buffer for the input, larger than its default
char obuf[1 << 16];  // and for the output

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

// The next number of standard input, read a byte at a time; the program has
// one thread, so the stream needs no lock. The byte is kept as an int so
// that end of input stays apart from byte 0xFF; for every byte the digit and
// '-' tests agree with those on the byte as a signed char. Inlined: it is
// the inner loop of the edge intake.
[[gnu::always_inline]] inline int read() {
  uint32_t x = 0;
  bool f = false;
  int ch = getchar_unlocked();
  while (ch < '0' || ch > '9') {
    if (ch == EOF) ended();
    if (ch == '-') f = true;
    ch = getchar_unlocked();
  }
  while (ch >= '0' && ch <= '9') {
    x = x * 10 + static_cast<uint32_t>(ch - '0');
    ch = getchar_unlocked();
  }
  if (ch == EOF && std::ferror(stdin) != 0) ended();
  return static_cast<int>(f ? 0U - x : x);
}

// ---------------------------------------------------------------------------
// Tree operations
// ---------------------------------------------------------------------------

// Records the edge from x to y in w[x].
void add(int x, int y) {
  uint32_t v = w[x];
  v += v < MANY ? ONE : 0;
  w[x] = v ^ static_cast<uint32_t>(y);
}

// True when no vertex 1..n has more than two edges. Finds the ends of the
// path on the way: top and bot, the lowest two vertices with one edge, and
// ends, the number of such vertices.
bool check() {
  top = bot = ends = 0;
  for (int u = 1; u <= n; ++u) {
    uint32_t k = w[u] >> SHIFT;
    if (k > 2) return false;
    if (k == 1) {
      if (top == 0) {
        top = u;
      } else if (bot == 0) {
        bot = u;
      }
      ++ends;
    }
  }
  return true;
}

// Lays out the path from top to bot in a[1..n]; false when top and bot do
// not join all n vertices in one path. It runs after check, so every vertex
// has at most two edges. Walking from both ends at once keeps two
// independent chains of loads in flight instead of one.
bool dfs() {
  if (ends != 2) return false;
  int p = 0, u = top;  // the walk from top: previous and current vertex
  int q = 0, v = bot;  // the walk from bot
  int lo = 1, hi = n;
  while (lo < hi) {
    a[lo++] = u;
    a[hi--] = v;
    int nu = static_cast<int>(w[u] & XOR) ^ p;
    int nv = static_cast<int>(w[v] & XOR) ^ q;
    p = u;
    u = nu;
    q = v;
    v = nv;
    // A walk that runs out of path before it has gone half the way shows
    // that the path has fewer than n vertices.
    if (u == 0 || v == 0) return false;
  }
  // Both walks have taken the same number of steps. They must meet: in the
  // middle vertex when n is odd, across the middle edge when it is even.
  if (lo == hi) {
    a[lo] = u;
    return u == v;
  }
  return u == q && v == p;
}

// ---------------------------------------------------------------------------
// Run driver
// ---------------------------------------------------------------------------

// Records the pending edge in slot s of the ring.
void pending(int s) {
  add(lx[s], ly[s]);
  add(ly[s], lx[s]);
}

// Reads the n - 1 edges into w. The words of an edge's ends are mostly not
// in cache, so each edge is recorded LAG edges after it is read, with its
// words prefetched meanwhile: the misses of many edges then overlap with
// the reading instead of stalling it one at a time. The order of recording
// does not matter, since counts and XORs commute.
void edges() {
  for (ed = 1; ed < n; ++ed) {
    int x = read();
    int y = read();
    if (x < 1 || x > n || y < 1 || y > n)
      die("test case %d, edge %d: label %d is outside 1..%d", tc, ed, x < 1 || x > n ? x : y, n);
    __builtin_prefetch(&w[x], 1);
    __builtin_prefetch(&w[y], 1);
    int s = ed % LAG;
    if (ed > LAG) pending(s);
    lx[s] = x;
    ly[s] = y;
  }
  for (int k = n > LAG ? n - LAG : 1; k < n; ++k) pending(k % LAG);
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
  ans = 0;
  if (n > 0) std::memset(w + 1, 0, sizeof w[0] * static_cast<size_t>(n));
  edges();
  if (!check()) return;
  if (n >= 2) {
    if (!dfs()) die("test case %d: the edges do not form a tree", tc);
    cuts();
  }
  put(static_cast<int>(ans));
}

}  // namespace

int main() {
  if (std::freopen(in, "r", stdin) == nullptr) die("%s: %s", in, std::strerror(errno));
  std::setvbuf(stdin, ibuf, _IOFBF, sizeof ibuf);
  std::setvbuf(stdout, obuf, _IOFBF, sizeof obuf);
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
