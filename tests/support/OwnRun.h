#pragma once
// This test program started again in a process of its own to run one of its
// disabled tests: a player that must own its process (its end ends the
// process, or a call in it never returns), and the lines such a process
// says. Used on the thread that runs the test.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <string>

namespace testsupport {

// This process's environment without GoogleTest's own settings (a filter or
// a shard of the outer run would choose what the new process runs).
QProcessEnvironment EnvironmentForOwnRun();

// Starts process as this test program running only test ("Suite.DISABLED_Name")
// with env, its output and error streams merged.
void StartOwnRun(QProcess& process, const std::string& test, const QProcessEnvironment& env);

// Reads process's output into said until said holds line, the process ends
// or limit passes; whether it said the line.
bool ReadUntilSaid(QProcess& process, const char* line, std::chrono::milliseconds limit,
                   QByteArray& said);

}  // namespace testsupport
