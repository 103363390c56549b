// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QSet>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <chrono>

// The program's own descendants: the web manager and whatever it starts, even after
// they lost their parent. The program is made a child subreaper, so that orphans of
// its descendants become its own children instead of init's. An orphan is told apart
// from the children of the program's other QProcess objects by the pidfd that such a
// QProcess holds; the web manager's family also carries a marker in its environment,
// which names the program and so shows what a dead instance left.
namespace ChildProcesses
{
// The environment variable that marks the web manager's family; its value is the
// program's process id.
extern const char familyVariable[];

// The environment variable that marks what the program starts for the user, such as a
// browser through xdg-open: it is spared when the subreaper takes it in. The web
// manager's family does not inherit it. Its value is the program's process id.
extern const char launcherVariable[];

struct Process
{
    qint64 pid = 0;
    QString name;
    // When it started, in the system's own unit: with pid, it tells the process apart
    // from a later one that was given the same id.
    qint64 started = 0;
};

// Makes orphaned descendants the program's children (Linux, FreeBSD). Returns false
// where the system cannot do it.
bool becomeSubreaper();

// Makes the program a subreaper and collects its orphans from then on; the reaper
// belongs to owner. Puts the launcher marker into the program's environment: call it
// before other threads read the environment.
void superviseChildren(QObject *owner);

// The program's environment with the family marker and without the launcher marker,
// for the web manager.
QProcessEnvironment familyEnvironment();

// For QProcess::setChildProcessModifier: the child is sent SIGTERM when the program
// dies, however it dies (Linux, FreeBSD). Runs between fork and exec.
void dieWithParent();

// Also for setChildProcessModifier, for a child whose output is read through a pipe
// (QProcess's separate or merged channels): that pipe holds 1 MiB instead of the
// kernel's 64 KiB, so that a burst of output keeps flowing while the log takes in
// what came before, instead of stopping the child at every 64 KiB (Linux).
constexpr int outputPipeSize = 1 << 20;
void enlargeOutputPipe();

// The running descendants of pid, not pid itself.
QList<Process> descendants(qint64 pid);

// The web manager's family: the running descendants of root, the program's children
// that no QProcess waits for (orphans that the subreaper took in, however they left
// their parents and their environment) with their descendants, except those that
// carry the launcher marker and what they started, and the program's
// descendants that carry the family marker; never root itself, its ancestors, or a
// child that a QProcess waits for. Where the system cannot tell which children a
// QProcess waits for, the orphans count only when they carry the marker.
QList<Process> family(qint64 root);

// The program's children that a QProcess (or anything else that holds a process
// descriptor of theirs) waits for: Qt's QProcess holds a pidfd (Linux 5.4 and later)
// or a process descriptor (FreeBSD) of each child until it has collected it.
QSet<qint64> waitedForChildren();

// Whether waitedForChildren() knows them all on this system.
bool knowsWaitedForChildren();

// False makes the program behave as where waitedForChildren() knows nothing. A
// variable for the tests.
extern bool useWaitedForChildren;

// What an instance of the program that is no longer running left: the processes whose
// family marker names a supervisor that is not their ancestor and no longer runs (its
// id is free, or taken by a younger process), with their descendants. The program's
// own family is not among them, nor that of another instance that runs.
QList<Process> leftByDeadInstances();

// Whether pid names a process that has not ended (a zombie counts as ended).
bool isRunning(qint64 pid);

// Ends the processes: SIGTERM, then SIGKILL for those still running after grace.
// Only those that are, just before each signal, still the program's descendants and
// still the processes that were listed are signalled. Reaps those that are the
// program's own children. Returns the ones that ran.
QList<Process> end(const QList<Process> &processes, std::chrono::milliseconds grace);

// How long a left-over process gets to end on SIGTERM. A variable for the tests.
extern std::chrono::milliseconds endGrace;

// Ends processes without blocking the event loop: SIGTERM at once to those that are
// still ours (the same checks as end()), SIGKILL after grace to those still running,
// reaping our own children; then finished() with the ones that were signalled.
// Deletes itself after finished(). Destroyed earlier with its parent, it sends no
// SIGKILL: the exit path ends what is left with end().
class Ending : public QObject
{
    Q_OBJECT

public:
    // finished() comes from the event loop, never from inside start(), even when there
    // is nothing to end.
    static Ending *start(const QList<Process> &processes, std::chrono::milliseconds grace, QObject *parent);
    // Ends what leftByDeadInstances() lists, in the same way; those processes are no
    // longer the program's descendants, so each is checked to be the listed process
    // (its id and start time) instead.
    static Ending *startLeftByDeadInstances(std::chrono::milliseconds grace, QObject *parent);

Q_SIGNALS:
    void finished(const QList<ChildProcesses::Process> &ended);

private:
    // Those of the processes that may still be signalled.
    using Check = QList<Process> (*)(const QList<Process> &);
    static Ending *begin(const QList<Process> &processes, Check check, std::chrono::milliseconds grace, QObject *parent);
    explicit Ending(QObject *parent);
    void look();
    void finish();

    QList<Process> ended;
    QList<Process> left;
    std::chrono::steady_clock::time_point killAt;
    std::chrono::steady_clock::time_point giveUpAt;
    bool killed = false;
    Check still = nullptr;
    QTimer poll;
};

// Collects the exit status of orphans that ended: on SIGCHLD, each ended child of the
// program's that no QProcess waits for is reaped at once. Where the system cannot
// tell those children apart, a zombie child that stays a zombie over two checks a
// quarter of a second apart is taken as nobody's, as a QProcess collects its own as
// soon as the event loop runs. Started only where the program is a subreaper.
class OrphanReaper : public QObject
{
    Q_OBJECT

public:
    explicit OrphanReaper(QObject *parent = nullptr);
    ~OrphanReaper() override;
    // The check that counts two sightings.
    void check();
    // Reaps the ended children that no QProcess waits for.
    void reapOrphans();

private:
    // The ended children that no QProcess waits for.
    static QSet<qint64> endedOrphans();
    void childEnded();

    QTimer timer;
    QSet<qint64> zombiesSeen;
    int wakeUp[2] = {-1, -1};
    QSocketNotifier *notifier = nullptr;
};
}
