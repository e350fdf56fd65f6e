// pair_runs [--runs=N] [--cpus=LIST] [--label=TEXT] COMMAND_A... --vs COMMAND_B...
//
// Times two commands as whole processes, in turn (A B A B ...), after one run of each that is
// not counted, with a clock that resolves microseconds, and prints one line: each command's
// median, least and most wall milliseconds and its peak memory, and the median of the ratios
// A/B pair by pair (a shared, noisy machine drifts; a pair's two runs see the same drift).
// Standard output of both goes to /dev/null. --cpus=0,1 runs both on those processors only.
// Exit status 0 when every run was started and waited for; the commands' statuses are not
// judged.
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct TRun {
  double Ms = 0;
  long PeakKiB = 0;
};

struct TOptions {
  int Runs = 9;
  std::vector<int> Cpus;
  std::string Label;
  std::vector<char*> A, B;
};

// One run of `argv` (null-terminated), standard output to /dev/null; false if it cannot start.
bool RunOnce(std::vector<char*>& argv, const std::vector<int>& cpus, TRun& run) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (!cpus.empty()) {
      cpu_set_t set;
      CPU_ZERO(&set);
      for (const int cpu : cpus) CPU_SET(cpu, &set);
      sched_setaffinity(0, sizeof set, &set);
    }
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  run.Ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.PeakKiB = usage.ru_maxrss;
  return !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool Parse(int argc, char** argv, TOptions& o) {
  int i = 1;
  for (; i < argc && std::string_view(argv[i]).starts_with("--") &&
         argv[i] != std::string_view("--vs");
       ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--runs=")) {
      o.Runs = std::max(1, std::atoi(argv[i] + 7));
    } else if (arg.starts_with("--label=")) {
      o.Label = arg.substr(8);
    } else if (arg.starts_with("--cpus=")) {
      for (const char* p = argv[i] + 7; *p;) {
        o.Cpus.push_back(std::atoi(p));
        while (*p && *p != ',') ++p;
        if (*p == ',') ++p;
      }
    } else {
      return false;
    }
  }
  std::vector<char*>* into = &o.A;
  for (; i < argc; ++i) {
    if (argv[i] == std::string_view("--vs") && into == &o.A) {
      into = &o.B;
      continue;
    }
    into->push_back(argv[i]);
  }
  if (o.A.empty() || o.B.empty()) return false;
  o.A.push_back(nullptr);
  o.B.push_back(nullptr);
  return true;
}

void Print(const char* name, const std::vector<TRun>& runs) {
  std::vector<double> ms;
  long peak = 0;
  for (const TRun& r : runs) {
    ms.push_back(r.Ms);
    peak = std::max(peak, r.PeakKiB);
  }
  std::printf("%s %.2f ms (%.2f-%.2f), peak %.1f MiB", name, Median(ms),
              *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
              static_cast<double>(peak) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  TOptions o;
  if (!Parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: pair_runs [--runs=N] [--cpus=LIST] [--label=TEXT] A... --vs B...\n");
    return 2;
  }
  TRun warm;
  if (!RunOnce(o.A, o.Cpus, warm) || !RunOnce(o.B, o.Cpus, warm)) {
    std::fprintf(stderr, "pair_runs: a command cannot be started\n");
    return 2;
  }
  std::vector<TRun> a(o.Runs), b(o.Runs);
  std::vector<double> ratios;
  for (int k = 0; k < o.Runs; ++k) {
    if (!RunOnce(o.A, o.Cpus, a[k]) || !RunOnce(o.B, o.Cpus, b[k])) return 1;
    ratios.push_back(a[k].Ms / b[k].Ms);
  }
  std::printf("%s: ", o.Label.c_str());
  Print("A", a);
  std::printf("; ");
  Print("B", b);
  std::printf("; A/B %.2f (median of %d pairs)\n", Median(ratios), o.Runs);
  return 0;
}
