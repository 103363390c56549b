// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// The longest pause between the ticks of a 10 ms timer while it runs: how long the
// event loop was held.
class GapWatch
{
public:
    GapWatch()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this]() {
            longest = std::max(longest, clock.restart());
        });
        clock.start();
        timer.start();
    }
    void stop()
    {
        timer.stop();
    }
    qint64 longest = 0;

private:
    QTimer timer;
    QElapsedTimer clock;
};
