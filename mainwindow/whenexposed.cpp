// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "whenexposed.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace
{
// Holds back a callback until a window has been painted for the first time. A window that is
// hidden or has no handle gets the callback at once, an exposed one from a later pass of the event
// loop. For the others an ExposeWatch filters the window's events and runs a timer beside them;
// both lead to finish(), which lets the callback through once.
class ExposeWatch : public QObject
{
public:
    ExposeWatch(QWindow *window, const std::function<void()> &done, int latestMs)
        : QObject(window)
        , done(done)
    {
        window->installEventFilter(this);
        latest.setSingleShot(true);
        connect(&latest, &QTimer::timeout, this, &ExposeWatch::finish);
        latest.start(latestMs);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            const QPointer<QWindow> window = qobject_cast<QWindow *>(watched);
            // After the expose is handled, which paints the window.
            QTimer::singleShot(0, this, [this, window]() {
                if (window && window->isExposed()) {
                    finish();
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void finish()
    {
        if (!done) {
            return;
        }
        const std::function<void()> run = std::move(done);
        // A moved-from function may still hold a target, so it is emptied: a second check already
        // queued then returns early. run is a local and outlives this object if the callback
        // destroys the window.
        done = nullptr;
        latest.stop();
        deleteLater();
        run();
    }

    std::function<void()> done;
    QTimer latest;
};
}

void whenExposed(QWidget *window, const std::function<void()> &done, int latestMs)
{
    QWindow *handle = window->windowHandle();
    if (!window->isVisible() || !handle) {
        done();
        return;
    }
    if (handle->isExposed()) {
        // Exposed already: still after this pass of the event loop, as it would be.
        QTimer::singleShot(0, window, done);
        return;
    }
    // The handle owns the watch; destroyed first, it takes the watch along and done is not called.
    new ExposeWatch(handle, done, latestMs);
}
