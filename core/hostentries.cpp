// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "hostentries.h"

#include <KLocalizedString>

#include <QHostInfo>

#include <algorithm>

#if defined(Q_OS_LINUX)
#    include <cerrno>
#    include <linux/netlink.h>
#    include <linux/rtnetlink.h>
#    include <sys/socket.h>
#    include <unistd.h>
#endif

namespace
{
// Gathers the machine's host name and addresses and turns them into the entries of a host list.
// The function kept here is one static for the whole program; current() calls it, or machine()
// when it is empty. HostNetworkWatch listens to the kernel, so that a caller can tell when asking
// current() again is worthwhile. hostEntries() builds the list from that state, and
// chosenHostEntry() finds the index to select in it.
HostNetwork::Provider &provider()
{
    static HostNetwork::Provider instance;
    return instance;
}
}

QList<QHostAddress> HostNetworkState::allAddresses() const
{
    QList<QHostAddress> result;
    for (const HostInterface &networkInterface : interfaces) {
        if (networkInterface.up) {
            result += networkInterface.addresses;
        }
    }
    return result;
}

HostNetworkState HostNetwork::current()
{
    return provider() ? provider()() : machine();
}

void HostNetwork::setProvider(Provider newProvider)
{
    provider() = std::move(newProvider);
}

HostNetworkState HostNetwork::machine()
{
    HostNetworkState state;
    state.hostName = QHostInfo::localHostName();
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &networkInterface : interfaces) {
        HostInterface seen;
        seen.name = networkInterface.name();
        seen.type = networkInterface.type();
        // Interfaces that are down are kept with their flag; allAddresses() leaves them out later.
        seen.up = networkInterface.flags().testFlag(QNetworkInterface::IsUp);
        const auto entries = networkInterface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            seen.addresses.append(entry.ip());
        }
        state.interfaces.append(seen);
    }
    return state;
}

HostNetworkWatch::HostNetworkWatch()
{
#if defined(Q_OS_LINUX)
    // Opened before the first look at the network: nothing that changes after it is
    // missed.
    socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (socket < 0) {
        return;
    }
    sockaddr_nl address = {};
    address.nl_family = AF_NETLINK;
    // Asks for changes of links and of IPv4 and IPv6 addresses; without groups the socket would
    // get no such news.
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(socket);
        // A socket of -1 makes mayHaveChanged() answer true at each call, so the caller looks for
        // itself.
        socket = -1;
    }
#endif
}

HostNetworkWatch::~HostNetworkWatch()
{
#if defined(Q_OS_LINUX)
    if (socket >= 0) {
        ::close(socket);
    }
#endif
}

bool HostNetworkWatch::mayHaveChanged()
{
    // The exchange stands first because || stops at the first true value: this way the first call
    // uses up the flag in any case.
    bool changed = std::exchange(first, false) || provider() || socket < 0;
#if defined(Q_OS_LINUX)
    char buffer[8192];
    // Reads until nothing is left, even once a change is known; otherwise the rest would report
    // the same change again at the next call. The messages' content does not matter, only that
    // they came.
    while (socket >= 0) {
        const ssize_t received = ::recv(socket, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (received >= 0 || errno == ENOBUFS) {
            // News, or so much of it that some was lost.
            changed = true;
        } else if (errno == EAGAIN) {
            // EAGAIN means that the queue is empty, the usual way out. EINTR falls through all
            // branches and reads again.
            break;
        } else if (errno != EINTR) {
            ::close(socket);
            // After another error the socket is given up. This ends the loop, and from then on
            // each call reports a possible change.
            socket = -1;
            changed = true;
        }
    }
#endif
    return changed;
}

QString interfaceTypeName(QNetworkInterface::InterfaceType type)
{
    switch (type) {
    case QNetworkInterface::Loopback:
        return i18n("Localhost");
    case QNetworkInterface::Virtual:
        return i18n("Virtual");
    case QNetworkInterface::Ethernet:
        return i18n("Ethernet");
    case QNetworkInterface::Slip:
        return i18n("Serial Line IP");
    case QNetworkInterface::Ppp:
        return i18n("Point to Point Protocol");
    case QNetworkInterface::Wifi:
        return i18n("Wifi");
    default:
        return i18n("Unknown");
    }
}

bool sameAddresses(const QList<QHostAddress> &shown, const QList<QHostAddress> &current)
{
    // Equal sizes also keep current.at(i) within its range below.
    if (shown.size() != current.size()) {
        return false;
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown.at(i).toString() != current.at(i).toString()) {
            return false;
        }
    }
    return true;
}

QList<HostEntry> hostEntries(const HostNetworkState &network, const QString &customHost)
{
    QList<HostEntry> entries;
    // The host name must stay at index 0, which chosenHostEntry() falls back to.
    entries.append({network.hostName, i18n("Local Hostname"), true});
    for (const HostInterface &networkInterface : network.interfaces) {
        const QString toolTip = networkInterface.name + QStringLiteral(", ") + interfaceTypeName(networkInterface.type);
        for (const QHostAddress &address : networkInterface.addresses) {
            // IPv6 addresses get no entry. The up flag is not asked, so an interface that is down
            // still shows its IPv4 addresses.
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                entries.append({address.toString(), toolTip, !address.isLoopback()});
            }
        }
    }
    // Compares the exact text, so a custom host equal to the host name or a listed address is not
    // added twice.
    const bool listed = std::any_of(entries.cbegin(), entries.cend(), [&customHost](const HostEntry &entry) {
        return entry.text == customHost;
    });
    if (!customHost.isEmpty() && !listed) {
        entries.append({customHost, i18n("Custom Host/IP"), false});
    }
    return entries;
}

int chosenHostEntry(const QList<HostEntry> &entries, const QString &chosenHost)
{
    int found = -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).text == chosenHost) {
            if (found >= 0) {
                return 0;
            }
            found = i;
        }
    }
    // An empty list would give 0 as well, but hostEntries() returns at least the host name.
    return found >= 0 ? found : 0;
}
