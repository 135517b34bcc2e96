/*
 * Starts this same executable as a child QProcess that runs one named test, and reads the child's
 * merged output until a given line appears.
 */
#include "tests/support/OwnRun.h"

#include <QCoreApplication>
#include <QStringList>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// How long one wait for the process's output lasts before the limit is
// looked at again.
constexpr int kReadWaitMs = 100;

}  // namespace

QProcessEnvironment EnvironmentForOwnRun() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Drops every variable whose name begins with GTEST_, such as a filter or shard setting of the
    // outer run.
    for (const QString& name : env.keys()) {
        if (name.startsWith("GTEST_")) env.remove(name);
    }
    return env;
}

void StartOwnRun(QProcess& process, const std::string& test, const QProcessEnvironment& env) {
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments(
        {"--gtest_filter=" + QString::fromStdString(test), "--gtest_also_run_disabled_tests"});
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
}

bool ReadUntilSaid(QProcess& process, const char* line, std::chrono::milliseconds limit,
                   QByteArray& said) {
    const auto end = Clock::now() + limit;
    // Each pass waits up to 100 ms for output and then appends what came. The loop also stops once
    // the process has gone, so a crash does not wait out the limit.
    while (!said.contains(line) && Clock::now() < end && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(kReadWaitMs);
        said += process.readAll();
    }
    // One last read picks up output that came after the final wait or as the process ended.
    said += process.readAll();
    return said.contains(line);
}

}  // namespace testsupport
