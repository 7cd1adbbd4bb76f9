// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The tarvik authors
//
// gen - writes a deterministic benchmark input for tarvik to stdout.
//
// Usage: gen KIND VERTICES [LENGTH]
//   mixed  30% of the vertices in paths of 299994, 30% in paths of 2..1000,
//          20% in paths of 1000..100000, 20% in other trees of up to 50000
//   tiny   test cases of 2..4 vertices, paths and stars
//   max    paths of 299994 vertices only
//   paths  paths of LENGTH vertices only
// Labels are shuffled and edges come in random order and direction, one
// "x y" line each. The number of vertices written, which falls short of
// VERTICES by less than the smallest test case, goes to stderr.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int LIMIT = 299994;

uint64_t state = 0x9e3779b97f4a7c15ULL;

uint64_t next() {  // splitmix64
  uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

int below(int k) {
  return static_cast<int>(next() % static_cast<uint64_t>(k));
}
int between(int lo, int hi) {
  return lo + below(hi - lo + 1);
}

struct Case {
  int n;
  bool path;
};

std::string out;

void number(int v) {
  char tmp[16];
  int len = std::snprintf(tmp, sizeof tmp, "%d", v);
  out.append(tmp, static_cast<size_t>(len));
}

void flush() {
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) {
    std::perror("gen: write");
    std::exit(1);
  }
  out.clear();
}

void write_case(const Case &c) {
  std::vector<int> label(static_cast<size_t>(c.n));
  for (int i = 0; i < c.n; ++i) label[static_cast<size_t>(i)] = i + 1;
  for (int i = c.n - 1; i > 0; --i)
    std::swap(label[static_cast<size_t>(i)], label[static_cast<size_t>(below(i + 1))]);
  std::vector<std::pair<int, int>> edges;
  edges.reserve(static_cast<size_t>(c.n));
  for (int i = 1; i < c.n; ++i) {
    int j = c.path ? i - 1 : below(i);
    edges.emplace_back(label[static_cast<size_t>(i)], label[static_cast<size_t>(j)]);
  }
  for (size_t i = edges.size(); i > 1; --i)
    std::swap(edges[i - 1], edges[static_cast<size_t>(below(static_cast<int>(i)))]);
  number(c.n);
  out += '\n';
  for (auto [x, y] : edges) {
    if (next() & 1) std::swap(x, y);
    number(x);
    out += ' ';
    number(y);
    out += '\n';
  }
  if (out.size() > (1 << 20)) flush();
}

// Adds cases of size lo..hi, none larger than what is left of budget
// vertices, until less than lo is left.
void fill(std::vector<Case> &cases, int64_t budget, int lo, int hi, bool path) {
  while (budget >= lo) {
    Case c{between(lo, static_cast<int>(std::min<int64_t>(hi, budget))), path};
    cases.push_back(c);
    budget -= c.n;
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3 || argc > 4 || (argc == 4) != (std::strcmp(argv[1], "paths") == 0)) {
    std::fputs("usage: gen mixed|tiny|max VERTICES, or gen paths VERTICES LENGTH\n", stderr);
    return 2;
  }
  const char *kind = argv[1];
  int64_t v = std::atoll(argv[2]);
  std::vector<Case> cases;
  if (std::strcmp(kind, "mixed") == 0) {
    fill(cases, v * 3 / 10, LIMIT, LIMIT, true);
    fill(cases, v * 3 / 10, 2, 1000, true);
    fill(cases, v * 2 / 10, 1000, 100000, true);
    fill(cases, v * 2 / 10, 4, 50000, false);
  } else if (std::strcmp(kind, "tiny") == 0) {
    while (v > 0) {
      Case c{between(2, 4), (next() & 1) != 0};
      cases.push_back(c);
      v -= c.n;
    }
  } else if (std::strcmp(kind, "max") == 0) {
    fill(cases, v, LIMIT, LIMIT, true);
  } else if (std::strcmp(kind, "paths") == 0) {
    int length = std::atoi(argv[3]);
    if (length < 2 || length > LIMIT) {
      std::fprintf(stderr, "gen: path length %s is outside 2..%d\n", argv[3], LIMIT);
      return 2;
    }
    fill(cases, v, length, length, true);
  } else {
    std::fprintf(stderr, "gen: unknown kind %s\n", kind);
    return 2;
  }
  for (size_t i = cases.size(); i > 1; --i)
    std::swap(cases[i - 1], cases[static_cast<size_t>(below(static_cast<int>(i)))]);
  number(static_cast<int>(cases.size()));
  out += '\n';
  int64_t total = 0;
  for (const Case &c : cases) {
    write_case(c);
    total += c.n;
  }
  flush();
  std::fprintf(stderr, "%lld\n", static_cast<long long>(total));
  if (std::fclose(stdout) != 0) {
    std::perror("gen: write");
    return 1;
  }
  return 0;
}
