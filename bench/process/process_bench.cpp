// Whole-process figures: `kitio import FILE` as a user runs it (start-up, the plug-in's load,
// the import, the view, the printout) beside programs of the peers' readers, each a process of
// its own started here, on the same generated files. The cases of a file run in alternating
// rounds, so that a busy machine slows them alike; per case the median wall time, CPU time
// (user and system, of the process and its threads) and peak resident memory (wait4), then the
// ratios against their targets.
//
//   bench_process [--rounds=N] [--keep]     (arguments of Google Benchmark are ignored)
//
// A case is a command line over one of the generated files: add one to Cases() ({binary},
// {ascii} and {scratch} stand for the files and a folder for output), and its ratios to
// Ratios().
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "WavedGrid.h"

namespace {

namespace fs = std::filesystem;

// ---- the generated files: a waved grid of 500 x 1000 cells, two facets each ----------------

constexpr int kRows = 500;
constexpr int kColumns = 1000;

// Calls facet(normal, a, b, c) for every facet of the grid, in file order.
template <class Facet>
void ForEachFacet(Facet facet) {
  bench::ForEachGridFacet(kRows, kColumns, facet);
}

// Writes through a small buffer, so that this process stays small: a process it starts
// inherits what it holds until it execs (and the kernel counts that in its peak).
class Output {
 public:
  explicit Output(const std::string& path) : m_file(std::fopen(path.c_str(), "wb")) {}
  ~Output() {
    if (m_file != nullptr) std::fclose(m_file);
  }
  bool good() const { return m_file != nullptr && !std::ferror(m_file); }
  void put(const void* bytes, size_t size) {
    if (m_file != nullptr) std::fwrite(bytes, 1, size, m_file);
  }

 private:
  FILE* m_file;
};

bool WriteBinary(const std::string& path) {
  Output out(path);
  char header[80] = "waved grid";
  out.put(header, sizeof header);
  const auto count = static_cast<uint32_t>(2 * kRows * kColumns);
  out.put(&count, 4);
  ForEachFacet([&](const float* n, const float* a, const float* b, const float* c) {
    for (const float* v : {n, a, b, c}) out.put(v, 12);
    out.put("\0", 2);
  });
  return out.good();
}

// ASCII as common tools write it: numbers in exponent form.
bool WriteAscii(const std::string& path) {
  Output out(path);
  const char head[] = "solid waved_grid\n";
  out.put(head, sizeof head - 1);
  ForEachFacet([&](const float* n, const float* a, const float* b, const float* c) {
    char text[512];
    const int size = std::snprintf(text, sizeof text,
                                   "  facet normal %e %e %e\n    outer loop\n      vertex %e %e %e\n      vertex %e %e %e\n"
                                   "      vertex %e %e %e\n    endloop\n  endfacet\n",
                                   n[0], n[1], n[2], a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]);
    out.put(text, static_cast<size_t>(size));
  });
  const char tail[] = "endsolid waved_grid\n";
  out.put(tail, sizeof tail - 1);
  return out.good();
}

// ---- cases and ratios ---------------------------------------------------------------------

struct Case {
  std::string name;
  std::string file;                  // the file it reads, "{binary}" or "{ascii}": cases of one
                                     // file alternate with each other
  std::vector<std::string> command;  // {binary}, {ascii}, {scratch} replaced
};

std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"kitio import, binary", "{binary}", {KQ_KITIO, "import", "{binary}"}},
      {"kitio import, ASCII", "{ascii}", {KQ_KITIO, "import", "{ascii}"}},
      // The export of the imported tree, as a user runs it: the import, then the file written.
      {"kitio import, export STL", "{binary}", {KQ_KITIO, "import", "{binary}", "export", "{scratch}/out.stl"}},
      {"kitio import, export PRC", "{binary}", {KQ_KITIO, "import", "{binary}", "export", "{scratch}/out.prc"}},
  };
#ifdef KQ_PEER_ASSIMP
  cases.push_back({"Assimp, binary", "{binary}", {KQ_PEER_ASSIMP, "{binary}"}});
  cases.push_back({"Assimp, ASCII", "{ascii}", {KQ_PEER_ASSIMP, "{ascii}"}});
#endif
#ifdef KQ_PEER_OPENCASCADE
  cases.push_back({"Open CASCADE, binary", "{binary}", {KQ_PEER_OPENCASCADE, "{binary}"}});
  cases.push_back({"Open CASCADE, ASCII", "{ascii}", {KQ_PEER_OPENCASCADE, "{ascii}"}});
#endif
  return cases;
}

enum class Metric { Wall, Cpu, Peak };

struct Ratio {
  std::string title;
  std::string numerator;
  std::string denominator;
  Metric metric;
  double target;  // the ratio must be at most this; 0 for a figure without a target
};

std::vector<Ratio> Ratios() {
  return {
      {"binary 1M, wall time kitio / Assimp", "kitio import, binary", "Assimp, binary", Metric::Wall, 1.0},
      {"binary 1M, CPU time kitio / Assimp", "kitio import, binary", "Assimp, binary", Metric::Cpu, 1.5},
      {"binary 1M, peak memory kitio / Assimp", "kitio import, binary", "Assimp, binary", Metric::Peak, 0},
      {"ASCII 1M, wall time kitio / Assimp", "kitio import, ASCII", "Assimp, ASCII", Metric::Wall, 1.0},
      {"ASCII 1M, CPU time kitio / Assimp", "kitio import, ASCII", "Assimp, ASCII", Metric::Cpu, 0},
      {"ASCII 1M, peak memory kitio / Assimp", "kitio import, ASCII", "Assimp, ASCII", Metric::Peak, 1.0},
      {"binary 1M, wall time kitio / Open CASCADE", "kitio import, binary", "Open CASCADE, binary", Metric::Wall, 0},
      {"ASCII 1M, wall time kitio / Open CASCADE", "kitio import, ASCII", "Open CASCADE, ASCII", Metric::Wall, 0},
      {"binary 1M, wall time import+STL / import", "kitio import, export STL", "kitio import, binary", Metric::Wall, 3.0},
      {"binary 1M, wall time import+PRC / import", "kitio import, export PRC", "kitio import, binary", Metric::Wall, 3.0},
  };
}

// ---- running ------------------------------------------------------------------------------

struct Sample {
  double wall = 0;   // seconds
  double cpu = 0;    // seconds, user + system
  double peak = 0;   // MiB of resident memory at most
};

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; }

// Runs the command with its standard output thrown away; false when it cannot be started or
// does not end with 0.
bool Run(const std::vector<std::string>& command, Sample& sample) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return false;
  sample.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  sample.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  sample.peak = double(usage.ru_maxrss) / 1024.0;  // KiB
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Of(const Sample& s, Metric metric) { return metric == Metric::Wall ? s.wall : metric == Metric::Cpu ? s.cpu : s.peak; }

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--rounds=", 0) == 0) rounds = std::max(1, std::atoi(arg.c_str() + 9));
    else if (arg == "--keep") keep = true;
    else if (arg.rfind("--benchmark_", 0) != 0) {
      std::fprintf(stderr, "Usage: bench_process [--rounds=N] [--keep]\n");
      return 2;
    }
  }

  const fs::path folder = fs::temp_directory_path() / ("kq_process_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder / "scratch");
  const std::map<std::string, std::string> files = {{"{binary}", (folder / "grid_1m.stl").string()},
                                                    {"{ascii}", (folder / "grid_1m_ascii.stl").string()},
                                                    {"{scratch}", (folder / "scratch").string()}};
  std::printf("writing the files (1,000,000 facets, binary and ASCII) in %s\n", folder.c_str());
  if (!WriteBinary(files.at("{binary}")) || !WriteAscii(files.at("{ascii}"))) {
    std::fprintf(stderr, "bench_process: cannot write the files in %s\n", folder.c_str());
    return 1;
  }
  std::printf("  binary %.0f MiB, ASCII %.0f MiB\n", double(fs::file_size(files.at("{binary}"))) / 1048576.0,
              double(fs::file_size(files.at("{ascii}"))) / 1048576.0);

  std::vector<Case> cases = Cases();
  for (Case& c : cases)
    for (std::string& word : c.command)
      for (const auto& [placeholder, path] : files)
        if (const size_t at = word.find(placeholder); at != std::string::npos) word.replace(at, placeholder.size(), path);

  // The cases of each file run in rounds, one case after the other, each round starting one
  // case further on, so that every case follows every other alike (a process finds memory and
  // caches as the one before left them); the first round warms the file cache and is not
  // counted.
  std::map<std::string, std::vector<Sample>> samples;
  std::set<std::string> failed;
  for (const char* file : {"{binary}", "{ascii}"}) {
    std::vector<const Case*> group;
    for (const Case& c : cases)
      if (c.file == file) group.push_back(&c);
    for (int round = 0; round <= rounds; ++round) {
      for (size_t i = 0; i < group.size(); ++i) {
        const Case& c = *group[(i + size_t(round)) % group.size()];
        Sample sample;
        if (!Run(c.command, sample)) {
          if (failed.insert(c.name).second) std::fprintf(stderr, "bench_process: %s failed\n", c.name.c_str());
          continue;
        }
        if (round > 0) samples[c.name].push_back(sample);
      }
    }
  }

  std::printf("\nwhole processes, medians of %d alternating rounds\n", rounds);
  std::printf("%-28s %10s %10s %12s\n", "case", "wall", "CPU", "peak memory");
  std::map<std::string, Sample> medians;
  for (const Case& c : cases) {
    if (failed.count(c.name) != 0) {
      std::printf("%-28s %10s\n", c.name.c_str(), "failed");
      continue;
    }
    Sample& m = medians[c.name];
    for (Metric metric : {Metric::Wall, Metric::Cpu, Metric::Peak}) {
      std::vector<double> values;
      for (const Sample& s : samples[c.name]) values.push_back(Of(s, metric));
      (metric == Metric::Wall ? m.wall : metric == Metric::Cpu ? m.cpu : m.peak) = Median(values);
    }
    std::printf("%-28s %7.0f ms %7.0f ms %8.0f MiB\n", c.name.c_str(), m.wall * 1e3, m.cpu * 1e3, m.peak);
  }

  std::printf("\nratios (target: at most)\n");
  bool met = true;
  for (const Ratio& r : Ratios()) {
    const auto n = medians.find(r.numerator), d = medians.find(r.denominator);
    if (n == medians.end() || d == medians.end() || Of(d->second, r.metric) <= 0) {
      std::printf("  %-44s n/a\n", r.title.c_str());
      continue;
    }
    const double ratio = Of(n->second, r.metric) / Of(d->second, r.metric);
    if (r.target > 0) {
      const bool ok = ratio <= r.target;
      met = met && ok;
      std::printf("  %-44s %5.2f  (%.1f) %s\n", r.title.c_str(), ratio, r.target, ok ? "" : "NOT MET");
    } else {
      std::printf("  %-44s %5.2f\n", r.title.c_str(), ratio);
    }
  }
  if (!keep) fs::remove_all(folder);
  return met && failed.empty() ? 0 : 1;
}
