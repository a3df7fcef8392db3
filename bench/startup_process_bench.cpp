// Process start-up: starts the real `zarvo` executable in a fresh temporary home with the offscreen
// platform and reads its output until the first frame that shows its home page has been painted
// (the router's first frame shows an empty surface, before the move to the home page), then
// does the same with the empty-window program (the floor). The two alternate run by run; the
// figures are medians over the runs, with the resident memory of each process at that moment.
// Goals: the app within 1.5 times the empty window's time, at most 40 MB resident.
//
// The in-process benchmark (startup_bench) starts after the libraries are loaded; this one sees the
// whole start of the process, loading and static initialisation included.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The line each program prints once the first frame of its window has been painted: for the app, the
// first frame in which its home page was painted.
constexpr const char* kAppShownLine = "first frame of the home page painted";
constexpr const char* kEmptyShownLine = "first frame painted";
constexpr auto kRunLimit = std::chrono::seconds(30);

struct Run {
    double ms = 0;
    double residentMb = 0;
};

// A fresh home under the system's temporary folder, removed with its contents.
class FreshHome {
public:
    FreshHome() {
        std::string pattern = (fs::temp_directory_path() / "zarvo-startup-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary home");
        _path = pattern;
        fs::create_directories(_path / "tmp");
        fs::create_directories(_path / "runtime");
        fs::permissions(_path / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    }
    ~FreshHome() {
        std::error_code ignored;
        fs::remove_all(_path, ignored);
    }
    const fs::path& path() const { return _path; }

private:
    fs::path _path;
};

// The environment of a run: ours, with the home, the XDG folders and the temporary folder moved into
// the fresh home and the offscreen platform.
std::vector<std::string> runEnvironment(const fs::path& home) {
    static const std::vector<std::string> replaced{"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=",
                                                   "XDG_STATE_HOME=", "XDG_RUNTIME_DIR=", "TMPDIR=", "QT_QPA_PLATFORM="};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const bool drop = std::any_of(replaced.begin(), replaced.end(),
                                      [&](const std::string& prefix) { return entry.starts_with(prefix); });
        if (!drop) env.push_back(entry);
    }
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
    env.push_back("XDG_DATA_HOME=" + (home / ".local/share").string());
    env.push_back("XDG_CACHE_HOME=" + (home / ".cache").string());
    env.push_back("XDG_STATE_HOME=" + (home / ".local/state").string());
    env.push_back("XDG_RUNTIME_DIR=" + (home / "runtime").string());
    env.push_back("TMPDIR=" + (home / "tmp").string());
    env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
}

double residentMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

// Starts `program` in a fresh home and waits for `shownLine` on its standard output or error; the
// time runs from just before the process is started. With `idle`, the process is then left alone
// for that long (its output read) and its resident memory taken after it. The process is ended
// afterwards.
Run startAndWait(const std::string& program, const char* shownLine,
                 std::chrono::milliseconds idle = std::chrono::milliseconds(0)) {
    FreshHome home;
    const std::vector<std::string> env = runEnvironment(home.path());
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, home.path().c_str());

    const auto started = Clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));
    }

    Run run;
    std::string output;
    bool shown = false;
    char buffer[4096];
    while (!shown) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(started + kRunLimit - Clock::now());
        if (left.count() <= 0) break;
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, static_cast<size_t>(n));
        if (output.find(shownLine) != std::string::npos) {
            run.ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            run.residentMb = residentMb(pid);
            shown = true;
        }
    }
    const auto idleEnd = Clock::now() + idle;
    while (shown && Clock::now() < idleEnd) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(idleEnd - Clock::now());
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(std::max<long>(1, left.count()))) > 0 && ::read(pipeFds[0], buffer, sizeof buffer) <= 0)
            break;
    }
    if (shown && idle.count() > 0) run.residentMb = residentMb(pid);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(pipeFds[0]);
    if (!shown) throw std::runtime_error(program + " never printed \"" + shownLine + "\"; its output:\n" + output);
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The programs built with this benchmark, unless the environment names others (to compare builds).
std::string programPath(const char* variable, const char* built) {
    const char* given = std::getenv(variable);
    return given && *given ? given : built;
}

void BM_ProcessStartupToFirstFrame(benchmark::State& state) {
    const std::string appPath = programPath("ZARVO_STARTUP_APP", ZARVO_APP_PATH);
    const std::string emptyPath = programPath("ZARVO_STARTUP_EMPTY_WINDOW", ZARVO_EMPTY_WINDOW_PATH);
    std::vector<double> appMs, appMb, emptyMs, emptyMb;
    try {
        // One unmeasured start of each warms the file cache.
        startAndWait(appPath, kAppShownLine);
        startAndWait(emptyPath, kEmptyShownLine);
        for (auto _ : state) {
            const Run app = startAndWait(appPath, kAppShownLine);
            const Run empty = startAndWait(emptyPath, kEmptyShownLine);
            appMs.push_back(app.ms);
            appMb.push_back(app.residentMb);
            emptyMs.push_back(empty.ms);
            emptyMb.push_back(empty.residentMb);
            state.SetIterationTime(app.ms / 1000.0);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const double app = median(appMs), empty = median(emptyMs);
    state.counters["app_ms"] = app;
    state.counters["empty_ms"] = empty;
    state.counters["first_frame_ratio"] = empty > 0 ? app / empty : 0;
    state.counters["process_rss_mb"] = median(appMb);
    state.counters["empty_rss_mb"] = median(emptyMb);
}
BENCHMARK(BM_ProcessStartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The app left alone after its start, not connected: its resident memory once the start-up's
// work has settled (30 seconds by default; ZARVO_IDLE_SECONDS changes it). Goal: at most 50 MB.
void BM_ProcessIdleNotConnected(benchmark::State& state) {
    const std::string appPath = programPath("ZARVO_STARTUP_APP", ZARVO_APP_PATH);
    const char* seconds = std::getenv("ZARVO_IDLE_SECONDS");
    const auto idle = std::chrono::seconds(seconds && *seconds ? std::atoi(seconds) : 30);
    std::vector<double> mb;
    try {
        for (auto _ : state) mb.push_back(startAndWait(appPath, kAppShownLine, idle).residentMb);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["process_rss_mb"] = median(mb);
}
BENCHMARK(BM_ProcessIdleNotConnected)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
