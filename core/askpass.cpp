// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "askpass.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// Longer than any password sudo would take.
constexpr size_t maximumPassword = 4096;

void zero(void *data, size_t size)
{
    // Through a volatile pointer, so that the stores are not dropped as dead.
    volatile auto *bytes = static_cast<volatile char *>(data);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = 0;
    }
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

bool sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

// The parent of a process, from the kernel's own record of it.
qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 1).simplified().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : -1;
}

// Whether the peer runs as this user and, where the system tells, was started by
// expectedParent: another program of the user's that found the socket gets nothing.
bool trustedPeer(int fd, qint64 expectedParent)
{
#ifdef SO_PEERCRED
    struct ucred credentials;
    socklen_t size = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || credentials.uid != ::getuid()) {
        return false;
    }
    return expectedParent > 0 && parentOf(credentials.pid) == expectedParent;
#else
    Q_UNUSED(expectedParent)
    uid_t uid;
    gid_t gid;
    return ::getpeereid(fd, &uid, &gid) == 0 && uid == ::getuid();
#endif
}
}

int Askpass::runHelperIfAsked(int argc)
{
    const char *path = std::getenv(socketVariable);
    // sudo gives the prompt as the only argument.
    if (!path || argc > 2) {
        return -1;
    }
    sockaddr_un address;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof(address.sun_path)) {
        return 1;
    }
    std::strcpy(address.sun_path, path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        return 1;
    }
    char password[maximumPassword + 1];
    size_t size = 0;
    while (size < sizeof(password)) {
        const ssize_t got = ::read(fd, password + size, sizeof(password) - size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        size += size_t(got);
    }
    ::close(fd);
    // Nothing, or more than a password: no answer, and sudo ends its try.
    bool done = size > 0 && size <= maximumPassword;
    if (done) {
        password[size] = '\n';
        done = writeAll(STDOUT_FILENO, password, size + 1);
    }
    zero(password, sizeof(password));
    return done ? 0 : 1;
}

AskpassServer::AskpassServer(QObject *parent)
    : QObject(parent)
    , folder(QDir::tempPath() + QStringLiteral("/telvane-askpass-XXXXXX"))
{
    server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server, &QLocalServer::newConnection, this, &AskpassServer::serve);
}

AskpassServer::~AskpassServer()
{
    server.close();
}

bool AskpassServer::listen()
{
    if (!folder.isValid()) {
        problem = folder.errorString();
        return false;
    }
    if (!server.listen(socketPath())) {
        problem = server.errorString();
        return false;
    }
    return true;
}

QString AskpassServer::socketPath() const
{
    return folder.filePath(QStringLiteral("s"));
}

QString AskpassServer::errorString() const
{
    return problem;
}

void AskpassServer::answerOnce(QByteArrayView newSecret, std::function<qint64()> parent)
{
    secret = newSecret;
    parentProcess = std::move(parent);
    armed = true;
    given = false;
}

void AskpassServer::disarm()
{
    secret = {};
    parentProcess = {};
    armed = false;
}

bool AskpassServer::answered() const
{
    return given;
}

void AskpassServer::serve()
{
    while (QLocalSocket *socket = server.nextPendingConnection()) {
        const int fd = int(socket->socketDescriptor());
        if (armed && trustedPeer(fd, parentProcess ? parentProcess() : -1)) {
            if (given) {
                Q_EMIT askedAgain();
            } else {
                given = true;
                // Straight into the socket: Qt's write buffer would keep a copy.
                sendAll(fd, secret.data(), size_t(secret.size()));
            }
        }
        socket->abort();
        socket->deleteLater();
    }
}

void wipe(QString &text)
{
    if (!text.isEmpty()) {
        zero(text.data(), size_t(text.size()) * sizeof(QChar));
    }
    text.clear();
}

void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty()) {
        zero(bytes.data(), size_t(bytes.size()));
    }
    bytes.clear();
}
