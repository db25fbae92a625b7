// Start-up as the user waits for it: from the process's start to the first finished paint of
// its window, offscreen, for Orvanta and for a bare Qt Widgets window with one label built with
// the same flags. The two run alternately, so load that comes and goes weighs on both alike;
// the ratio printed is the median of the pairs' ratios. A second case starts Orvanta with 1 MiB
// of language lines in config.ini against the model alone doing the same start-up.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "controls/Forms.h"
#include "form/Unit1.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(120);

// A fresh folder holding the shipped workbook, removed at the end.
class WorkFolder {
public:
    WorkFolder() {
        std::string pattern = (fs::temp_directory_path() / "orvanta-startup-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        fs::copy_file(fs::path(ORVANTA_SOURCE_DIR) / "data/traduction.xls",
                      path_ / "traduction.xls");
        fs::create_directory(path_ / "xdg-runtime");
        fs::permissions(path_ / "xdg-runtime", fs::perms::owner_all, fs::perm_options::replace);
    }
    ~WorkFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// "config.ini" of about 1 MiB whose every line changes the language again.
void WriteAlternatingLanguages(const fs::path& file) {
    std::ofstream out(file, std::ios::binary);
    out << "[Main]\r\n";
    for (size_t written = 8, i = 0; written < (1u << 20); ++i) {
        const char* line = i % 2 ? "Language=nl\r\n" : "Language=fr\r\n";
        out << line;
        written += 13;
    }
}

// Seconds from the start of the process to the end of its window's first paint, as the probe
// linked into it reports on its standard output (the same monotonic clock as steady_clock);
// negative when it failed or never painted.
double SecondsToFirstPaint(const char* program, const WorkFolder& folder) {
    const std::string runtimeDir = (folder.Path() / "xdg-runtime").string();
    int out[2];
    if (::pipe(out) != 0) return -1;
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (::chdir(folder.Path().c_str()) != 0) ::_exit(127);
        ::dup2(out[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
        ::execl(program, program, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    std::string said;
    int status = 0;
    for (bool ended = false; !ended;) {
        ended = ::waitpid(pid, &status, WNOHANG) != 0;
        char buf[256];
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
            said.append(buf, static_cast<size_t>(n));
        if (!ended && Clock::now() - start > kPatience) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ended = true;
            status = -1;
        }
        if (!ended) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::close(out[0]);
    if (status != 0 || said.empty()) return -1;
    const std::chrono::nanoseconds painted(
        std::stoll(said.substr(said.rfind('\n', said.size() - 2) + 1)));
    return std::chrono::duration<double>(painted - start.time_since_epoch()).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Runs `ours` and `theirs` alternately, one pair per iteration, each giving seconds or a
// negative value for a failure; prints the medians and the median of the pairs' ratios.
void Alternate(benchmark::State& state, const std::function<double()>& ours,
               const std::function<double()>& theirs, const char* theirName) {
    std::vector<double> orvanta, other, ratios;
    bool oursFirst = false;
    for (auto _ : state) {
        oursFirst = !oursFirst;
        double a = 0, b = 0;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == oursFirst)
                a = ours();
            else
                b = theirs();
        }
        if (a < 0 || b < 0) {
            state.SkipWithError("a run failed or its window did not paint");
            return;
        }
        state.SetIterationTime(a);
        orvanta.push_back(a);
        other.push_back(b);
        ratios.push_back(a / b);
    }
    state.counters["orvanta_ms"] = Median(orvanta) * 1e3;
    state.counters[theirName] = Median(other) * 1e3;
    state.counters["ratio"] = Median(ratios);
}

void BM_FirstPaintNoConfig(benchmark::State& state) {
    const WorkFolder folder;
    Alternate(
        state, [&] { return SecondsToFirstPaint(ORVANTA_FIRST_PAINT, folder); },
        [&] { return SecondsToFirstPaint(BARE_FIRST_PAINT, folder); }, "bare_ms");
}

// The same start-up with the model alone, no toolkit and no view.
double ModelOnlySeconds(const WorkFolder& folder) {
    const fs::path previous = fs::current_path();
    fs::current_path(folder.Path());
    const Clock::time_point start = Clock::now();
    {
        Unit1Initialization();
        TApplication application;
        application.CreateForm(Form1);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Unit1Initialization();
    fs::current_path(previous);
    return seconds;
}

// A long load: the window's first paint against the model's own time for the same start-up.
void BM_FirstPaintMiBOfLanguageLinesAgainstModelAlone(benchmark::State& state) {
    const WorkFolder folder;
    WriteAlternatingLanguages(folder.Path() / "config.ini");
    Alternate(
        state, [&] { return SecondsToFirstPaint(ORVANTA_FIRST_PAINT, folder); },
        [&] { return ModelOnlySeconds(folder); }, "model_only_ms");
}

BENCHMARK(BM_FirstPaintNoConfig)->UseManualTime()->Iterations(41)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaintMiBOfLanguageLinesAgainstModelAlone)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
