#include "support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

using namespace std::chrono_literals;

namespace {

// Starts Xvfb on display `number`; its pid once it is ready, or -1 when it could not take the
// display (another server holds it) or did not start. Without -noreset the server resets when its
// last client leaves (a probe, a first program that ends) and drops a client connecting meanwhile.
// The server ends with the thread that started it, also when a test is killed on its time-out.
pid_t StartXvfb(int number, const std::vector<std::string>& serverArguments) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const std::string display = ":" + std::to_string(number);
  std::vector<const char*> argv = {"Xvfb", display.c_str(), "-displayfd", "3", "-screen", "0", "1024x768x24",
                                   "-nolisten", "tcp", "-noreset"};
  for (const std::string& argument : serverArguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only calls that are safe between fork and exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    close(fds[0]);
    if (fds[1] != 3) {
      dup2(fds[1], 3);
      close(fds[1]);
    }
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp("Xvfb", const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  close(fds[1]);
  // The number comes once it serves, and the line's end in a write of its own: closing the pipe
  // before that one arrives makes the server fail on it and quit.
  std::string reply;
  char c = 0;
  while (pid > 0 && reply.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n') reply += c;
  close(fds[0]);
  if (c == '\n' && std::atoi(reply.c_str()) == number) return pid;
  if (pid > 0) kill(pid, SIGTERM), waitpid(pid, nullptr, 0);
  return -1;
}

}  // namespace

// Each test picks its own display numbers, spread by its pid, rather than letting servers that
// start at the same moment race for the lowest free one.
PrivateDisplay::PrivateDisplay(const std::vector<std::string>& serverArguments) {
  if (const char* d = std::getenv("DISPLAY")) previous_ = d;
  int number = 0;
  for (int attempt = 0; attempt < 40 && pid_ <= 0; ++attempt) {
    number = 100 + static_cast<int>((static_cast<unsigned>(getpid()) * 7u + attempt * 31u) % 800u);
    pid_ = StartXvfb(number, serverArguments);
  }
  if (pid_ > 0) setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1);
}

PrivateDisplay::~PrivateDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  if (previous_.empty())
    unsetenv("DISPLAY");
  else
    setenv("DISPLAY", previous_.c_str(), 1);
}

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

pid_t StartGame(const std::filesystem::path& folder, const std::vector<std::string>& extraEnv,
                const std::filesystem::path& errorLog) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  // Settings and the running-copy lock stay in the run's folder unless the test says otherwise,
  // so that runs of other test programs never meet them.
  std::vector<std::string> settings = {"DK4_WINDOWED=1", "SDL_VIDEODRIVER=x11"};
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
    settings.push_back(std::string(variable) + "=" + (folder / ".user").string());
  settings.insert(settings.end(), extraEnv.begin(), extraEnv.end());
  // A later entry replaces an earlier one of the same name; "NAME=" alone removes it.
  for (const std::string& entry : settings) {
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(env, [&name](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
    if (entry.size() > name.size()) env.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = DK4_GAME_EXE;
  char* argv[] = {exe.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  if (!errorLog.empty())
    posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // A group of its own, so that StopGame also ends the processes it starts (an X message box
  // runs in a forked child that holds the test's output open).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, exe.c_str(), &actions, &attributes, argv, envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::string WaitForWindow(pid_t pid, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // A process that has ended shows no window; it is left for WaitForExit to reap.
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
    std::string id = Shell("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null | head -n 1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    if (!id.empty()) return id;
    std::this_thread::sleep_for(100ms);
  }
  return {};
}

int WaitForExit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(20ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return -1;
}

void StopGame(pid_t pid) {
  if (pid <= 0) return;
  // Only a child not yet reaped is ours: a pid reaped earlier may already name another process.
  const pid_t state = waitpid(pid, nullptr, WNOHANG);
  if (state < 0) return;
  kill(-pid, SIGKILL);  // the game and whatever it started
  if (state == 0) waitpid(pid, nullptr, 0);
}

bool Screenshot::Take(const std::string& window, const std::filesystem::path& scratch) {
  Shell("import -window " + window + " -depth 8 ppm:" + scratch.string() + " 2>/dev/null");
  std::ifstream in(scratch, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  if (!in || magic != "P6" || maxValue != 255 || width <= 0 || height <= 0) return false;
  in.get();
  rgb.resize(static_cast<size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  return static_cast<size_t>(in.gcount()) == rgb.size();
}

unsigned Screenshot::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
  const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return (p[0] << 16) | (p[1] << 8) | p[2];
}

bool NearColour(unsigned a, unsigned b, int tolerance) {
  for (int shift : {16, 8, 0})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}
