#include "samba/collector/ChildProcess.h"
#include "samba/collector/FileDescriptor.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

using samba::Fd;

bool MakePipe(Fd& read, Fd& write) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  read.Reset(ends[0]);
  write.Reset(ends[1]);
  return true;
}

// A started program, the leader of its own process group. Unless it was reaped, the end of this
// object kills the group and reaps the program, so no path out of RunProgram leaves it running.
class Child {
 public:
  explicit Child(pid_t pid) : m_pid(pid), m_pidFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { KillAndReap(); }

  // -1 where the kernel offers no process descriptor: then the caller checks now and then.
  int PidFd() const { return m_pidFd.Get(); }
  bool Reaped() const { return m_reaped; }
  int WaitStatus() const { return m_status; }

  // Reaps the program if it has ended; never blocks.
  void Check() {
    if (m_reaped) return;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) Reaped(status);
  }

  // The group is signalled while its leader is unreaped (so its id cannot belong to anyone
  // else), or while a descendant still holds the output pipes (the group then still exists).
  void KillGroup() { ::kill(-m_pid, SIGKILL); }

  void KillAndReap() {
    if (m_reaped) return;
    KillGroup();
    ::kill(m_pid, SIGKILL);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    Reaped(status);
  }

 private:
  void Reaped(int status) {
    m_reaped = true;
    m_status = status;
    m_pidFd.Close();
  }

  pid_t m_pid;
  Fd m_pidFd;
  bool m_reaped = false;
  int m_status = 0;
};

// How often a program without a process descriptor is checked for its end.
constexpr std::chrono::milliseconds kExitCheck{20};

}  // namespace

ChildResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                       std::chrono::milliseconds timeout) {
  ChildResult result;
  if (argv.empty() || argv[0].empty() || argv[0].front() != '/') {
    result.error = "cannot run \"" + (argv.empty() ? std::string() : argv[0]) + "\": not an absolute path";
    return result;
  }
  Fd outRead, outWrite, errRead, errWrite;
  if (!MakePipe(outRead, outWrite) || !MakePipe(errRead, errWrite)) {
    result.error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outWrite.Get(), 1);
  posix_spawn_file_actions_adddup2(&actions, errWrite.Get(), 2);
  // The child starts in a process group of its own, with default signal handling and no
  // blocked signals.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  outWrite.Close();
  errWrite.Close();
  if (spawned != 0) {
    result.error = spawned == ENOENT ? argv[0] + " does not exist" : "cannot run " + argv[0] + ": " + std::strerror(spawned);
    return result;
  }
  result.started = true;
  Child child(pid);

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  pollfd fds[3] = {{outRead.Get(), POLLIN, 0}, {errRead.Get(), POLLIN, 0}, {child.PidFd(), POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int openPipes = 2;
  while (openPipes > 0 || !child.Reaped()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      break;
    }
    if (!child.Reaped() && child.PidFd() < 0) left = std::min(left, kExitCheck);
    fds[2].fd = child.PidFd();
    const int ready = ::poll(fds, 3, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      result.error = std::string("cannot wait for ") + argv[0] + ": " + std::strerror(errno);
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --openPipes;
      }
    }
    child.Check();
  }
  if (openPipes > 0) child.KillGroup();  // a descendant that still holds the output
  if (!child.Reaped()) {
    child.KillAndReap();
  } else if (result.error.empty() && !result.timedOut && WIFEXITED(child.WaitStatus())) {
    result.exitCode = WEXITSTATUS(child.WaitStatus());
  }
  return result;
}
