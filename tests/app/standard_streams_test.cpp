#include "app/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

std::string Target(const std::string& link) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  return n < 0 ? std::string() : std::string(buffer, size_t(n));
}

// Runs `body` in a child and gives its exit status (the child's checks decide it).
template <typename Body>
int InChild(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

}  // namespace

TEST(StandardStreams, ClosedOnesGetDevNullAndOpenOnesStay) {
  const std::vector<std::vector<int>> cases = {{0}, {1}, {2}, {0, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : cases) {
    SCOPED_TRACE(closed.size());
    const int status = InChild([&] {
      const std::string before = Target("/proc/self/fd/1");
      for (const int fd : closed) ::close(fd);
      OpenClosedStandardStreams();
      for (int fd = 0; fd <= 2; ++fd) {
        const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
        const std::string now = Target("/proc/self/fd/" + std::to_string(fd));
        if (wasClosed && now != "/dev/null") return 1;
        if (fd == 1 && !wasClosed && now != before) return 2;
      }
      // The next file the program opens no longer lands on a standard stream.
      const int next = ::open("/proc/self/stat", O_RDONLY);
      return next > 2 ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
  }
}

#ifdef TRELVANA_EXE
// The real program, started with standard error closed, holds /dev/null there once it answers.
TEST(StandardStreams, TheProgramReopensThem) {
  int input[2], output[2];
  ASSERT_EQ(::pipe(input), 0);
  ASSERT_EQ(::pipe(output), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(input[0], 0);
    ::dup2(output[1], 1);
    for (const int fd : {input[0], input[1], output[0], output[1], 2}) ::close(fd);
    ::execl(TRELVANA_EXE, TRELVANA_EXE, "--stdin", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(output[1]);
  // One answer: the glossary is loaded and its files are closed again.
  ASSERT_EQ(::write(input[1], "horse\n", 6), 6);
  char c = 0;
  while (::read(output[0], &c, 1) == 1 && c != '\n') {
  }
  EXPECT_EQ(c, '\n');
  EXPECT_EQ(Target("/proc/" + std::to_string(pid) + "/fd/2"), "/dev/null");
  ::close(input[1]);
  ::close(output[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
}
#endif
