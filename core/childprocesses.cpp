// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "childprocesses.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <mutex>

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(Q_OS_LINUX)
#    include <sys/prctl.h>
#elif defined(Q_OS_FREEBSD)
#    include <sys/proc.h>
#    include <sys/procctl.h>
#    include <sys/sysctl.h>
#    include <sys/user.h>
#endif

using namespace std::chrono_literals;

namespace ChildProcesses
{
const char familyVariable[] = "TELVANE_SUPERVISOR";
const char launcherVariable[] = "TELVANE_LAUNCHER";
std::chrono::milliseconds endGrace{1500};
bool useWaitedForChildren = true;

namespace
{
    struct Entry
    {
        qint64 pid = 0;
        qint64 parent = 0;
        bool zombie = false;
        QString name;
        qint64 started = 0;
    };

    QByteArray familyEntry()
    {
        return QByteArray(familyVariable) + '=' + QByteArray::number(qint64(::getpid()));
    }

    QByteArray launcherEntry()
    {
        return QByteArray(launcherVariable) + '=' + QByteArray::number(qint64(::getpid()));
    }

    // The environment block of a process: entries separated by NUL bytes.
    bool environmentHas(const QByteArray &block, const QByteArray &entry)
    {
        const QList<QByteArray> entries = block.split('\0');
        return entries.contains(entry);
    }

#if defined(Q_OS_LINUX)
    // From /proc/<pid>/stat: "pid (name) state parent ..."; the name may hold blanks and
    // parentheses, so it ends at the last ")". The start time is the 22nd field.
    bool readEntry(const QString &pid, Entry &entry)
    {
        QFile file(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QByteArray stat = file.readAll();
        const qsizetype open = stat.indexOf('(');
        const qsizetype close = stat.lastIndexOf(')');
        if (open < 0 || close < open) {
            return false;
        }
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() < 20) {
            return false;
        }
        entry.pid = stat.left(open).trimmed().toLongLong();
        entry.name = QString::fromLocal8Bit(stat.mid(open + 1, close - open - 1));
        entry.zombie = fields.at(0) == "Z" || fields.at(0) == "X";
        entry.parent = fields.at(1).toLongLong();
        entry.started = fields.at(19).toLongLong();
        return entry.pid > 0;
    }

    QList<Entry> processTable()
    {
        QList<Entry> table;
        const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &pid : pids) {
            Entry entry;
            if (pid.front().isDigit() && readEntry(pid, entry)) {
                table.append(entry);
            }
        }
        return table;
    }

    QByteArray environmentOf(qint64 pid)
    {
        QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The processes that the program holds a pidfd of: only a pidfd's information has
    // a "Pid:" line.
    QSet<qint64> descriptorPids()
    {
        QSet<qint64> pids;
        const QString fdinfo = QStringLiteral("/proc/self/fdinfo/");
        const QStringList fds = QDir(fdinfo).entryList(QDir::Files | QDir::NoDotAndDotDot);
        for (const QString &fd : fds) {
            QFile file(fdinfo + fd);
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            const QList<QByteArray> lines = file.readAll().split('\n');
            for (const QByteArray &line : lines) {
                if (line.startsWith("Pid:")) {
                    const qint64 pid = line.mid(4).trimmed().toLongLong();
                    if (pid > 0) {
                        pids.insert(pid);
                    }
                    break;
                }
            }
        }
        return pids;
    }

    // Qt's forkfd waits through pidfds where waitid() takes one (Linux 5.4), and
    // otherwise through a SIGCHLD handler that leaves no trace to read.
    bool descriptorsKnown()
    {
        static const bool known = []() {
            // P_PIDFD, which older C libraries do not name.
            constexpr int byPidfd = 3;
            siginfo_t info{};
            return ::waitid(idtype_t(byPidfd), INT_MAX, &info, WEXITED | WNOHANG) == -1 && errno == EBADF;
        }();
        return known;
    }

    // The program's own children, from the lists that its threads keep: a few files
    // instead of every process on the machine. The whole table where the kernel keeps
    // no such lists.
    QList<Entry> childTable()
    {
        const QString tasks = QStringLiteral("/proc/self/task/");
        QList<Entry> table;
        const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &thread : threads) {
            QFile file(tasks + thread + QStringLiteral("/children"));
            if (!file.open(QIODevice::ReadOnly)) {
                return processTable();
            }
            const QList<QByteArray> pids = file.readAll().simplified().split(' ');
            for (const QByteArray &pid : pids) {
                Entry entry;
                if (!pid.isEmpty() && readEntry(QString::fromLatin1(pid), entry)) {
                    table.append(entry);
                }
            }
        }
        return table;
    }
#elif defined(Q_OS_FREEBSD)
    QByteArray sysctlBytes(int *mib, unsigned length)
    {
        size_t size = 0;
        if (::sysctl(mib, length, nullptr, &size, nullptr, 0) != 0) {
            return {};
        }
        // Room for processes that appear between the two calls.
        size += size / 4 + 16 * sizeof(struct kinfo_proc);
        QByteArray bytes(qsizetype(size), '\0');
        if (::sysctl(mib, length, bytes.data(), &size, nullptr, 0) != 0) {
            return {};
        }
        bytes.truncate(qsizetype(size));
        return bytes;
    }

    QList<Entry> processTable()
    {
        int mib[4] = {CTL_KERN, KERN_PROC, KERN_PROC_PROC, 0};
        const QByteArray bytes = sysctlBytes(mib, 3);
        QList<Entry> table;
        const auto *processes = reinterpret_cast<const struct kinfo_proc *>(bytes.constData());
        for (size_t i = 0; i < size_t(bytes.size()) / sizeof(struct kinfo_proc); ++i) {
            const struct timeval &start = processes[i].ki_start;
            table.append({processes[i].ki_pid,
                          processes[i].ki_ppid,
                          processes[i].ki_stat == SZOMB,
                          QString::fromLocal8Bit(processes[i].ki_comm),
                          qint64(start.tv_sec) * 1000000 + start.tv_usec});
        }
        return table;
    }

    QByteArray environmentOf(qint64 pid)
    {
        int mib[4] = {CTL_KERN, KERN_PROC, KERN_PROC_ENV, int(pid)};
        return sysctlBytes(mib, 4);
    }

    // The processes that the program holds a process descriptor of: Qt's forkfd
    // starts children with pdfork().
    QSet<qint64> descriptorPids()
    {
        int mib[4] = {CTL_KERN, KERN_PROC, KERN_PROC_FILEDESC, int(::getpid())};
        const QByteArray bytes = sysctlBytes(mib, 4);
        QSet<qint64> pids;
        for (qsizetype at = 0; at + qsizetype(sizeof(struct kinfo_file)) <= bytes.size();) {
            const auto *file = reinterpret_cast<const struct kinfo_file *>(bytes.constData() + at);
            if (file->kf_structsize <= 0) {
                break;
            }
            if (file->kf_type == KF_TYPE_PROCDESC) {
                pids.insert(file->kf_un.kf_proc.kf_pid);
            }
            at += file->kf_structsize;
        }
        return pids;
    }

    bool descriptorsKnown()
    {
        return true;
    }

#else
    QList<Entry> processTable()
    {
        return {};
    }

    QByteArray environmentOf(qint64)
    {
        return {};
    }

    QSet<qint64> descriptorPids()
    {
        return {};
    }

    bool descriptorsKnown()
    {
        return false;
    }
#endif
#if !defined(Q_OS_LINUX)
    QList<Entry> childTable()
    {
        return processTable();
    }
#endif

    // The supervisor that the family marker in an environment block names; 0 for none.
    qint64 markedSupervisor(const QByteArray &block)
    {
        const QByteArray prefix = QByteArray(familyVariable) + '=';
        const QList<QByteArray> entries = block.split('\0');
        for (const QByteArray &entry : entries) {
            if (entry.startsWith(prefix)) {
                return entry.mid(prefix.size()).toLongLong();
            }
        }
        return 0;
    }

    // The parents of each process in the table.
    QHash<qint64, qint64> parentsIn(const QList<Entry> &table)
    {
        QHash<qint64, qint64> parents;
        for (const Entry &entry : table) {
            parents.insert(entry.pid, entry.parent);
        }
        return parents;
    }

    QSet<qint64> ancestorsOf(const QHash<qint64, qint64> &parents, qint64 pid)
    {
        QSet<qint64> ancestors;
        // Bounded, should the table have caught a loop while processes came and went.
        for (int depth = 0; pid > 1 && depth < 4096; ++depth) {
            pid = parents.value(pid);
            ancestors.insert(pid);
        }
        return ancestors;
    }

    // The descendants of pid in the table, breadth first.
    QList<Entry> descendantsIn(const QList<Entry> &table, qint64 pid)
    {
        QMultiHash<qint64, Entry> children;
        for (const Entry &entry : table) {
            children.insert(entry.parent, entry);
        }
        QList<Entry> found;
        QList<qint64> parents{pid};
        QSet<qint64> seen{pid};
        while (!parents.isEmpty()) {
            const qint64 parent = parents.takeFirst();
            for (auto it = children.constFind(parent); it != children.cend() && it.key() == parent; ++it) {
                if (!seen.contains(it->pid)) {
                    seen.insert(it->pid);
                    found.append(*it);
                    parents.append(it->pid);
                }
            }
        }
        return found;
    }

    QList<Process> running(const QList<Entry> &entries)
    {
        QList<Process> processes;
        for (const Entry &entry : entries) {
            if (!entry.zombie) {
                processes.append({entry.pid, entry.name, entry.started});
            }
        }
        return processes;
    }

    // Collects the exit status of pid when it is an ended child of the program's.
    void reap(qint64 pid)
    {
        int status = 0;
        ::waitpid(pid_t(pid), &status, WNOHANG);
    }

    // Those of the processes that still run as the program's descendants and are still
    // the ones listed: the id of one that ended and was reaped may meanwhile name a
    // stranger. A left-over is re-parented to the program, the subreaper, so it stays
    // a descendant.
    QList<Process> stillIn(const QList<Process> &processes, const QList<Entry> &table)
    {
        QHash<qint64, Entry> current;
        for (const Entry &entry : table) {
            current.insert(entry.pid, entry);
        }
        QList<Process> left;
        for (const Process &process : processes) {
            const auto it = current.constFind(process.pid);
            if (it != current.cend() && !it->zombie && it->started == process.started) {
                left.append(process);
            }
        }
        return left;
    }

    QList<Process> stillOurs(const QList<Process> &processes)
    {
        return stillIn(processes, descendantsIn(processTable(), ::getpid()));
    }

    // Those of the processes that still run and are still the ones listed, wherever
    // they are: what a dead instance left is no longer below the program.
    QList<Process> stillSame(const QList<Process> &processes)
    {
        return stillIn(processes, processTable());
    }

    // Reaps those of the processes that are ended children of the program's; returns
    // the ones still running.
    QList<Process> reapEnded(const QList<Process> &processes)
    {
        // A QProcess's child is left to it: its exit status is the QProcess's.
        const QSet<qint64> waited = descriptorPids();
        QList<Process> running;
        for (const Process &process : processes) {
            if (!waited.contains(process.pid)) {
                reap(process.pid);
            }
            if (isRunning(process.pid)) {
                running.append(process);
            }
        }
        return running;
    }

    // Waits until none of the processes runs any more or the time is up, reaping the
    // program's own children among them. Returns those still running.
    QList<Process> waitForEnd(QList<Process> processes, std::chrono::milliseconds time)
    {
        const auto deadline = std::chrono::steady_clock::now() + time;
        for (;;) {
            processes = reapEnded(processes);
            if (processes.isEmpty() || std::chrono::steady_clock::now() >= deadline) {
                return processes;
            }
            QThread::msleep(20);
        }
    }
}

bool becomeSubreaper()
{
#if defined(Q_OS_LINUX)
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0;
#elif defined(Q_OS_FREEBSD)
    return ::procctl(P_PID, ::getpid(), PROC_REAP_ACQUIRE, nullptr) == 0;
#else
    return false;
#endif
}

void superviseChildren(QObject *owner)
{
    qputenv(launcherVariable, QByteArray::number(qint64(::getpid())));
    if (becomeSubreaper()) {
        new OrphanReaper(owner);
    }
}

QProcessEnvironment familyEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QString::fromLatin1(launcherVariable));
    environment.insert(QString::fromLatin1(familyVariable), QString::number(qint64(::getpid())));
    return environment;
}

void dieWithParent()
{
    // Only async-signal-safe calls: this runs between fork and exec.
#if defined(Q_OS_LINUX)
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died before the request was in place.
    if (::getppid() != parent) {
        ::_exit(1);
    }
#elif defined(Q_OS_FREEBSD)
    const pid_t parent = ::getppid();
    int signal = SIGTERM;
    ::procctl(P_PID, 0, PROC_PDEATHSIG_CTL, &signal);
    if (::getppid() != parent) {
        ::_exit(1);
    }
#endif
}

void enlargeOutputPipe()
{
#if defined(F_SETPIPE_SZ)
    // Refused above /proc/sys/fs/pipe-max-size: the kernel's size then stays.
    ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, outputPipeSize);
#endif
}

QList<Process> descendants(qint64 pid)
{
    return running(descendantsIn(processTable(), pid));
}

QList<Process> family(qint64 root)
{
    const QList<Entry> table = processTable();
    const qint64 self = ::getpid();
    QSet<qint64> excluded = descriptorPids() + ancestorsOf(parentsIn(table), root);
    excluded.insert(root);
    QList<Process> members;
    QSet<qint64> known = excluded;
    const auto add = [&members, &known](const Entry &entry) {
        if (!entry.zombie && !known.contains(entry.pid)) {
            members.append({entry.pid, entry.name, entry.started});
            known.insert(entry.pid);
        }
    };
    if (root > 0) {
        for (const Entry &entry : descendantsIn(table, root)) {
            add(entry);
        }
    }
    if (knowsWaitedForChildren()) {
        const QByteArray launched = launcherEntry();
        for (const Entry &child : table) {
            if (child.parent == self && !excluded.contains(child.pid) && !environmentHas(environmentOf(child.pid), launched)) {
                add(child);
                for (const Entry &entry : descendantsIn(table, child.pid)) {
                    add(entry);
                }
            }
        }
    }
    const QByteArray marker = familyEntry();
    const QList<Entry> ours = descendantsIn(table, self);
    for (const Entry &entry : ours) {
        if (!entry.zombie && !known.contains(entry.pid) && environmentHas(environmentOf(entry.pid), marker)) {
            add(entry);
        }
    }
    return members;
}

QSet<qint64> waitedForChildren()
{
    return descriptorPids();
}

bool knowsWaitedForChildren()
{
    return useWaitedForChildren && descriptorsKnown();
}

namespace
{
    // Whether pid runs and started before the given time.
    bool startedBefore(const QList<Entry> &table, qint64 pid, qint64 time)
    {
        return std::any_of(table.cbegin(), table.cend(), [pid, time](const Entry &entry) {
            return entry.pid == pid && !entry.zombie && entry.started <= time;
        });
    }
}

QList<Process> leftByDeadInstances()
{
    const QList<Entry> table = processTable();
    const qint64 self = ::getpid();
    const QHash<qint64, qint64> parents = parentsIn(table);
    QList<Process> left;
    QSet<qint64> known;
    const auto add = [&left, &known](const Entry &entry) {
        if (!entry.zombie && !known.contains(entry.pid)) {
            left.append({entry.pid, entry.name, entry.started});
            known.insert(entry.pid);
        }
    };
    for (const Entry &entry : table) {
        if (entry.zombie || entry.pid == self || known.contains(entry.pid)) {
            continue;
        }
        const qint64 supervisor = markedSupervisor(environmentOf(entry.pid));
        // A live supervisor is a subreaper: whatever its family left is still below it.
        if (supervisor <= 0 || ancestorsOf(parents, entry.pid).contains(supervisor)) {
            continue;
        }
        // A supervisor that runs and is older than the process is the live instance that
        // started it, whatever its build, where it could not become a subreaper. An id
        // given again names a younger process.
        if (supervisor != self && startedBefore(table, supervisor, entry.started)) {
            continue;
        }
        add(entry);
        for (const Entry &descendant : descendantsIn(table, entry.pid)) {
            add(descendant);
        }
    }
    return left;
}

bool isRunning(qint64 pid)
{
#if defined(Q_OS_LINUX)
    Entry entry;
    return readEntry(QString::number(pid), entry) && !entry.zombie;
#elif defined(Q_OS_FREEBSD)
    int mib[4] = {CTL_KERN, KERN_PROC, KERN_PROC_PID, int(pid)};
    struct kinfo_proc info;
    size_t size = sizeof(info);
    return ::sysctl(mib, 4, &info, &size, nullptr, 0) == 0 && size == sizeof(info) && info.ki_stat != SZOMB;
#else
    return ::kill(pid_t(pid), 0) == 0;
#endif
}

QList<Process> end(const QList<Process> &processes, std::chrono::milliseconds grace)
{
    QList<Process> ended;
    const QList<Process> targets = stillOurs(processes);
    for (const Process &process : targets) {
        if (::kill(pid_t(process.pid), SIGTERM) == 0) {
            ended.append(process);
        }
    }
    const QList<Process> stubborn = stillOurs(waitForEnd(ended, grace));
    for (const Process &process : stubborn) {
        ::kill(pid_t(process.pid), SIGKILL);
    }
    waitForEnd(stubborn, 1s);
    return ended;
}

Ending::Ending(QObject *parent)
    : QObject(parent)
{
    poll.setInterval(20ms);
    connect(&poll, &QTimer::timeout, this, &Ending::look);
}

Ending *Ending::start(const QList<Process> &processes, std::chrono::milliseconds grace, QObject *parent)
{
    return begin(processes, stillOurs, grace, parent);
}

Ending *Ending::startLeftByDeadInstances(std::chrono::milliseconds grace, QObject *parent)
{
    return begin(leftByDeadInstances(), stillSame, grace, parent);
}

Ending *Ending::begin(const QList<Process> &processes, Check check, std::chrono::milliseconds grace, QObject *parent)
{
    auto *ending = new Ending(parent);
    ending->still = check;
    const QList<Process> targets = check(processes);
    for (const Process &process : targets) {
        if (::kill(pid_t(process.pid), SIGTERM) == 0) {
            ending->ended.append(process);
        }
    }
    ending->left = ending->ended;
    const auto now = std::chrono::steady_clock::now();
    ending->killAt = now + grace;
    // As long as the blocking end() waits after its SIGKILL.
    ending->giveUpAt = ending->killAt + 1s;
    if (ending->left.isEmpty()) {
        QTimer::singleShot(0, ending, &Ending::finish);
    } else {
        ending->poll.start();
    }
    return ending;
}

void Ending::look()
{
    left = reapEnded(left);
    const auto now = std::chrono::steady_clock::now();
    if (left.isEmpty() || (killed && now >= giveUpAt)) {
        finish();
        return;
    }
    if (!killed && now >= killAt) {
        killed = true;
        const QList<Process> stubborn = still(left);
        for (const Process &process : stubborn) {
            ::kill(pid_t(process.pid), SIGKILL);
        }
        left = stubborn;
    }
}

void Ending::finish()
{
    poll.stop();
    Q_EMIT finished(ended);
    deleteLater();
}

namespace
{
    // The write ends of the reapers' wake-up pipes, each plus one: 0 is a free slot.
    std::atomic<int> wakeUpPipes[8];
    // How many SIGCHLD handlers are writing to those pipes just now.
    std::atomic<int> handlersRunning{0};
    struct sigaction previousChildAction;

    void childSignalled(int signal, siginfo_t *info, void *context)
    {
        const int savedErrno = errno;
        ++handlersRunning;
        for (std::atomic<int> &slot : wakeUpPipes) {
            const int fd = slot.load() - 1;
            if (fd >= 0) {
                const char byte = 1;
                [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
            }
        }
        --handlersRunning;
        errno = savedErrno;
        // Whoever handled SIGCHLD before still hears of it: Qt's forkfd, where it has
        // no pidfds, collects its children there.
        if (previousChildAction.sa_flags & SA_SIGINFO) {
            if (previousChildAction.sa_sigaction) {
                previousChildAction.sa_sigaction(signal, info, context);
            }
        } else if (previousChildAction.sa_handler != SIG_DFL && previousChildAction.sa_handler != SIG_IGN) {
            previousChildAction.sa_handler(signal);
        }
        errno = savedErrno;
    }

    // Installed once and kept: a handler installed later may call this one.
    void watchChildSignal()
    {
        static std::once_flag once;
        std::call_once(once, []() {
            ::sigaction(SIGCHLD, nullptr, &previousChildAction);
            struct sigaction action{};
            action.sa_sigaction = childSignalled;
            action.sa_flags = SA_SIGINFO | SA_RESTART | SA_NOCLDSTOP;
            sigemptyset(&action.sa_mask);
            ::sigaction(SIGCHLD, &action, nullptr);
        });
    }
}

OrphanReaper::OrphanReaper(QObject *parent)
    : QObject(parent)
{
    timer.setSingleShot(true);
    timer.setInterval(250ms);
    connect(&timer, &QTimer::timeout, this, [this]() {
        check();
        if (!zombiesSeen.isEmpty()) {
            timer.start();
        }
    });
    if (::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Ended orphans are not collected: no pipe (%s)", strerror(errno));
        return;
    }
    bool registered = false;
    for (std::atomic<int> &slot : wakeUpPipes) {
        int free = 0;
        if (slot.compare_exchange_strong(free, wakeUp[1] + 1)) {
            registered = true;
            break;
        }
    }
    if (!registered) {
        qWarning("Ended orphans are not collected: too many reapers");
        return;
    }
    notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &OrphanReaper::childEnded);
    watchChildSignal();
    // Those that ended before.
    QTimer::singleShot(0, this, &OrphanReaper::childEnded);
}

OrphanReaper::~OrphanReaper()
{
    for (std::atomic<int> &slot : wakeUpPipes) {
        int own = wakeUp[1] + 1;
        slot.compare_exchange_strong(own, 0);
    }
    // A handler that took the pipe's number before it was cleared still writes to it.
    while (handlersRunning.load() > 0) {
        QThread::yieldCurrentThread();
    }
    delete notifier;
    for (const int fd : wakeUp) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void OrphanReaper::childEnded()
{
    char bytes[64];
    while (wakeUp[0] >= 0 && ::read(wakeUp[0], bytes, sizeof(bytes)) > 0) { }
    if (knowsWaitedForChildren()) {
        reapOrphans();
        return;
    }
    // The checks stay a quarter of a second apart however many children end, so
    // that a QProcess has had its turn before the second sighting.
    if (!timer.isActive()) {
        timer.start();
    }
}

QSet<qint64> OrphanReaper::endedOrphans()
{
    // The children first: one that a QProcess starts after this still has its
    // descriptor when they are read, so it is never taken for an orphan.
    const QList<Entry> table = childTable();
    const QSet<qint64> waited = descriptorPids();
    QSet<qint64> zombies;
    for (const Entry &entry : table) {
        if (entry.zombie && entry.parent == ::getpid() && !waited.contains(entry.pid)) {
            zombies.insert(entry.pid);
        }
    }
    return zombies;
}

void OrphanReaper::reapOrphans()
{
    const QSet<qint64> zombies = endedOrphans();
    for (const qint64 pid : zombies) {
        reap(pid);
    }
}

void OrphanReaper::check()
{
    const QSet<qint64> zombies = endedOrphans();
    for (const qint64 pid : std::as_const(zombies)) {
        if (zombiesSeen.contains(pid)) {
            reap(pid);
        }
    }
    zombiesSeen = zombies;
}
}
