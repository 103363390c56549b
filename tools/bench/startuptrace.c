// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

/* Preloaded into Telvane by the start-up benchmark: notes when main() creates the
 * application, when the main window's constructor begins, when it first shows the
 * window and when the event loop starts, as CLOCK_MONOTONIC seconds in the file
 * named by BENCH_TRACE. Each wrapper hands the call on to Qt unchanged.
 * The names are the Itanium C++ names of the Qt functions that Telvane calls. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static void note(const char *what)
{
    const char *path = getenv("BENCH_TRACE");
    if (!path) {
        return;
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    FILE *file = fopen(path, "a");
    if (file) {
        fprintf(file, "%s %ld.%09ld\n", what, (long)now.tv_sec, now.tv_nsec);
        fclose(file);
    }
}

static void *next(const char *name)
{
    void *function = dlsym(RTLD_NEXT, name);
    if (!function) {
        fprintf(stderr, "startuptrace: %s not found\n", name);
        abort();
    }
    return function;
}

/* QApplication::QApplication(int &, char **, int) */
void _ZN12QApplicationC1ERiPPci(void *self, int *argc, char **argv, int flags)
{
    static void (*original)(void *, int *, char **, int);
    if (!original) {
        original = (void (*)(void *, int *, char **, int))next("_ZN12QApplicationC1ERiPPci");
    }
    note("application");
    original(self, argc, argv, flags);
    note("application-done");
}

/* QMainWindow::QMainWindow(QWidget *, Qt::WindowFlags): as a base of MainWindow
 * (C2), and as the whole window of the bare programs (C1) */
static void mainWindow(const char *name, void *self, void *parent, int flags)
{
    static int seen;
    if (!seen++) {
        note("window");
    }
    ((void (*)(void *, void *, int))next(name))(self, parent, flags);
}

void _ZN11QMainWindowC2EP7QWidget6QFlagsIN2Qt10WindowTypeEE(void *self, void *parent, int flags)
{
    mainWindow("_ZN11QMainWindowC2EP7QWidget6QFlagsIN2Qt10WindowTypeEE", self, parent, flags);
}

void _ZN11QMainWindowC1EP7QWidget6QFlagsIN2Qt10WindowTypeEE(void *self, void *parent, int flags)
{
    mainWindow("_ZN11QMainWindowC1EP7QWidget6QFlagsIN2Qt10WindowTypeEE", self, parent, flags);
}

/* QWidget::show() */
void _ZN7QWidget4showEv(void *self)
{
    static void (*original)(void *);
    static int seen;
    if (!original) {
        original = (void (*)(void *))next("_ZN7QWidget4showEv");
    }
    if (!seen++) {
        note("show");
    }
    original(self);
    if (seen == 1) {
        note("show-done");
    }
}

/* QApplication::exec() */
int _ZN12QApplication4execEv(void)
{
    static int (*original)(void);
    if (!original) {
        original = (int (*)(void))next("_ZN12QApplication4execEv");
    }
    note("exec");
    return original();
}
