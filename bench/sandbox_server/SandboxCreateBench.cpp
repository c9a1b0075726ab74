// Times the first connection to a new sandbox: it creates the server file, master, model,
// tempdb, msdb and the sample database with its tables, rows, code objects and security, all
// through the provider's own operations. Each iteration starts from an empty folder.

#include "server/sandbox/SandboxProvider.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace vorn;

namespace {

void BM_CreateSandbox(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        state.ResumeTiming();
        sandbox::SandboxProvider sandbox(folder.path() + QStringLiteral("/sandbox"));
        sandbox.connect(QStringLiteral("sa"), QString(), false);
        benchmark::DoNotOptimize(sandbox.isConnected());
    }
}
BENCHMARK(BM_CreateSandbox)->Unit(benchmark::kMillisecond)->Iterations(3);

// Connecting to a sandbox that exists: what every later start of the program pays.
void BM_ConnectExistingSandbox(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/sandbox");
    sandbox::SandboxProvider(path).connect(QStringLiteral("sa"), QString(), false);
    for (auto _ : state) {
        sandbox::SandboxProvider sandbox(path);
        sandbox.connect(QStringLiteral("sa"), QString(), false);
        benchmark::DoNotOptimize(sandbox.databases().size());
    }
}
BENCHMARK(BM_ConnectExistingSandbox)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The sandbox reads its settings (the sa password) from a settings folder of its own here.
    QTemporaryDir home;
    qputenv("VORN_HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
