// The closing screen's terminal and the signals that end the process: each
// one leaves the terminal as it was and still ends the process by itself,
// so a shell sees 128 + the signal. The game's side runs in a child on a
// pseudo-terminal of its own.
#include "hosts/sdl/signals.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "hosts/sdl/terminal.h"

namespace {

struct Child {
  pid_t pid;
  int master;
};

// A child with the pty as its controlling terminal and standard input,
// waiting at the closing screen with the terminal unbuffered and silent.
// Returns once the child is waiting.
Child StartClosingScreen() {
  int master = -1;
  int slave = -1;
  EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int ready[2];
  EXPECT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    close(master);
    close(ready[0]);
    platform::sdl::Signals signals;
    platform::sdl::Terminal terminal;
    // Nothing is typed: the wait only makes the terminal raw.
    terminal.WaitForKey(0, platform::sdl::WakeFd());
    (void)!write(ready[1], "r", 1);
    for (;;) pause();
  }
  close(slave);
  close(ready[1]);
  char byte = 0;
  EXPECT_EQ(read(ready[0], &byte, 1), 1) << "the child never reached the closing screen";
  close(ready[0]);
  return {pid, master};
}

bool Cooked(int fd) {
  termios now{};
  EXPECT_EQ(tcgetattr(fd, &now), 0);
  return (now.c_lflag & ICANON) != 0 && (now.c_lflag & ECHO) != 0;
}

class FatalSignal : public testing::TestWithParam<int> {};

TEST_P(FatalSignal, RestoresTheTerminalAndEndsByTheSignal) {
  const int sig = GetParam();
  const Child child = StartClosingScreen();
  ASSERT_FALSE(Cooked(child.master)) << "the closing screen has the terminal raw";
  kill(child.pid, sig);
  int status = 0;
  ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), sig) << strsignal(WTERMSIG(status));
  EXPECT_TRUE(Cooked(child.master)) << "the terminal was left raw by " << strsignal(sig);
  close(child.master);
}

// Every signal whose default action ends the process, but SIGINT and
// SIGTERM, which are Ctrl-Break, and SIGKILL, which nothing can catch.
INSTANTIATE_TEST_SUITE_P(Sdl, FatalSignal,
                         testing::Values(SIGHUP, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV,
                                         SIGUSR2, SIGPIPE, SIGALRM, SIGSTKFLT, SIGIO, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                         SIGPROF, SIGPWR, SIGSYS, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX),
                         [](const testing::TestParamInfo<int>& info) {
                           const int sig = info.param;
                           if (sig >= SIGRTMIN) return "RT" + std::to_string(sig - SIGRTMIN);
                           return std::string(sigabbrev_np(sig));
                         });

}  // namespace
