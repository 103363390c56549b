// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QString>

#include <functional>

// One network interface as the host list sees it.
struct HostInterface
{
    QString name;
    QNetworkInterface::InterfaceType type = QNetworkInterface::Unknown;
    QList<QHostAddress> addresses;
    // Interfaces that are down are listed too, but their addresses do not count
    // as the machine's addresses (as with QNetworkInterface::allAddresses()).
    bool up = true;
};

// The machine's host name and interfaces at one moment.
struct HostNetworkState
{
    QString hostName;
    QList<HostInterface> interfaces;

    // The addresses of the interfaces that are up, in order: what
    // QNetworkInterface::allAddresses() reports for the same interfaces.
    QList<QHostAddress> allAddresses() const;
};

// Where the host list learns the machine's network, so that tests can feed their own.
namespace HostNetwork
{
using Provider = std::function<HostNetworkState()>;

// The machine's network, or what the provider set by a test says.
HostNetworkState current();

// Replaces the machine's network; an empty provider restores it.
void setProvider(Provider provider);

// The machine's own host name and interfaces.
HostNetworkState machine();
}

// News from the kernel that the machine's interfaces or addresses changed, so that
// the host list need not ask for all of them every second. Where there is no such
// news, or a provider stands in for the machine, it always says "may have changed".
class HostNetworkWatch
{
public:
    HostNetworkWatch();
    ~HostNetworkWatch();
    HostNetworkWatch(const HostNetworkWatch &) = delete;
    HostNetworkWatch &operator=(const HostNetworkWatch &) = delete;

    // Whether the network may have changed since the last call; true at the first.
    bool mayHaveChanged();

private:
    int socket = -1;
    bool first = true;
};

// One entry of the host list.
struct HostEntry
{
    QString text;
    QString toolTip;
    // Reachable from anywhere on the local network; otherwise from this computer only,
    // or not known to be reachable.
    bool reachableAnywhere = false;
};

// "Localhost", "Ethernet", ..., "Unknown" for anything not named.
QString interfaceTypeName(QNetworkInterface::InterfaceType type);

// Whether the addresses are the same, in the same order, by their text.
bool sameAddresses(const QList<QHostAddress> &shown, const QList<QHostAddress> &current);

// The host name, then each IPv4 address of each interface, then the custom host
// when it is set and not listed yet.
QList<HostEntry> hostEntries(const HostNetworkState &network, const QString &customHost);

// The entry to select: the one whose text is the chosen host, or the host name
// (the first entry) when none or several match.
int chosenHostEntry(const QList<HostEntry> &entries, const QString &chosenHost);
