// Runs a test as an unprivileged user, since root ignores file permissions and a test of them
// proves nothing as root. As root the test runs again in a child process under
// `setpriv --reuid=65534 --regid=65534 --clear-groups` and fails when the child fails; as any
// other user it runs in place. Use RUN_AS_UNPRIVILEGED_USER() at the top of the test body.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

struct TUnprivilegedRun {
  bool RunHere = false;
  std::string SkipReason;  // not empty: no unprivileged user can be used here
};

// The exit status of `args` run as uid and gid 65534 (nobody); `quiet` drops its output.
inline int RunAsNobody(const std::vector<std::string>& args, bool quiet) {
  std::cout.flush();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (quiet) std::freopen("/dev/null", "w", stdout);
    std::vector<std::string> all = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp("setpriv", argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline TUnprivilegedRun RunUnprivileged() {
  if (::geteuid() != 0) return {true, {}};
  std::string exe(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
  if (n <= 0) return {false, "the test program's path is unknown"};
  exe.resize(static_cast<size_t>(n));
  if (RunAsNobody({exe, "--gtest_list_tests"}, true) != 0)
    return {false, "running as root and setpriv cannot run this test program as uid 65534"};
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  EXPECT_EQ(RunAsNobody({exe, filter}, false), 0) << "the test failed as uid 65534 (output above)";
  return {false, {}};
}

#define RUN_AS_UNPRIVILEGED_USER()                                                 \
  do {                                                                             \
    const TUnprivilegedRun unprivileged = RunUnprivileged();                       \
    if (!unprivileged.SkipReason.empty()) GTEST_SKIP() << unprivileged.SkipReason; \
    if (!unprivileged.RunHere) return;                                             \
  } while (0)
