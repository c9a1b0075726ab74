// How long the sandbox's first use takes: the first connection to a new sandbox creates the
// server file, master, model, tempdb, msdb and the sample database with its tables, rows, code
// objects and security, all through the provider's own operations.
//
// Its partner is the cheapest way to the same sandbox: copying a sandbox folder made before and
// connecting to the copy (what a process that needs a fresh sandbox could do instead). A third
// figure is connecting to a sandbox that exists, what every later start of the program pays.
//
// Only the work named is timed: every round starts from a new empty folder made before the
// clock starts, and the providers are closed and the folders deleted after it stops. Rounds
// alternate between the three so that a busy machine slows them alike; medians count.
//
//   bench_sandbox_create [rounds]     (default 15)
#include "server/sandbox/SandboxProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace vorn;

namespace {

using Provider = std::unique_ptr<sandbox::SandboxProvider>;

Provider Connected(const QString& folder) {
    auto provider = std::make_unique<sandbox::SandboxProvider>(folder);
    provider->connect(QStringLiteral("sa"), QString(), false);
    return provider;
}

// A flat copy: the sandbox folder holds files only.
void CopyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString& name : source.entryList(QDir::Files))
        if (!QFile::copy(source.filePath(name), to + QLatin1Char('/') + name)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(source.filePath(name)));
            std::exit(1);
        }
}

// Times `work`, which returns the connected provider; the provider is closed after the clock
// has stopped.
template <typename Work> double TimedMs(Work&& work) {
    QElapsedTimer clock;
    clock.start();
    Provider provider = work();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (!provider->isConnected()) {
        std::fprintf(stderr, "the sandbox did not connect\n");
        std::exit(1);
    }
    return ms;
}

struct Figures {
    std::vector<double> samples;
    void add(double ms) { samples.push_back(ms); }
    double median() {
        std::sort(samples.begin(), samples.end());
        const std::size_t n = samples.size();
        return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    }
    double best() const { return *std::min_element(samples.begin(), samples.end()); }
};

} // namespace

int main(int argc, char** argv) {
    // The sandbox reads its settings (the sa password) from a settings folder of its own here.
    QTemporaryDir home;
    qputenv("VORN_HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    // The folder the copies are made from, and the one reconnected to.
    QTemporaryDir preparedRoot;
    const QString prepared = preparedRoot.filePath(QStringLiteral("sandbox"));
    Connected(prepared);

    Figures create;
    Figures copy;
    Figures reconnect;
    for (int r = 0; r < rounds; ++r) {
        {
            QTemporaryDir root;
            const QString folder = root.filePath(QStringLiteral("sandbox"));
            create.add(TimedMs([&] { return Connected(folder); }));
        }
        {
            QTemporaryDir root;
            const QString folder = root.filePath(QStringLiteral("sandbox"));
            copy.add(TimedMs([&] {
                CopyFolder(prepared, folder);
                return Connected(folder);
            }));
        }
        reconnect.add(TimedMs([&] { return Connected(prepared); }));
    }

    std::printf("rounds: %d (median, best in parentheses)\n", rounds);
    const double createMs = create.median();
    const double copyMs = copy.median();
    const double reconnectMs = reconnect.median();
    std::printf("create a new sandbox and connect:         %8.1f ms (%.1f)\n", createMs,
                create.best());
    std::printf("partner: copy a made sandbox and connect: %8.1f ms (%.1f)\n", copyMs, copy.best());
    std::printf("connect to an existing sandbox:           %8.1f ms (%.1f)\n", reconnectMs,
                reconnect.best());
    std::printf("time create/copy: %.2f\n", createMs / copyMs);
    std::printf("time create/reconnect: %.2f\n", createMs / reconnectMs);
    return 0;
}
