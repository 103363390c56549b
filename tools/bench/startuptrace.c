// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

/* Preloaded into Telvane by the start-up benchmark: notes when main() creates the
 * application, when the main window's constructor begins, when it first shows the
 * window, when the window is first painted and when the event loop starts, as
 * CLOCK_MONOTONIC seconds in the file named by BENCH_TRACE. Each wrapper hands the
 * call on to Qt unchanged. The names are the Itanium C++ names of the Qt functions
 * that Telvane calls. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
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

/* Whether an address lies in the program itself rather than in a library: Qt's
 * widgets call show() on parts of their own too, before the program shows its window. */
struct Search
{
    const void *address;
    int found;
};

static int searchProgram(struct dl_phdr_info *info, size_t size, void *data)
{
    (void)size;
    struct Search *search = data;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) *segment = &info->dlpi_phdr[i];
        const char *start = (const char *)(info->dlpi_addr + segment->p_vaddr);
        if (segment->p_type == PT_LOAD && (const char *)search->address >= start && (const char *)search->address < start + segment->p_memsz) {
            search->found = 1;
        }
    }
    return 1; /* the first object listed is the program */
}

static int inProgram(const void *address)
{
    struct Search search = {address, 0};
    dl_iterate_phdr(searchProgram, &search);
    return search.found;
}

/* QWidget::show(), the first call from the program itself */
void _ZN7QWidget4showEv(void *self)
{
    static void (*original)(void *);
    static int seen;
    if (!original) {
        original = (void (*)(void *))next("_ZN7QWidget4showEv");
    }
    const int first = !seen && inProgram(__builtin_return_address(0));
    if (first) {
        seen = 1;
        note("show");
    }
    original(self);
    if (first) {
        note("show-done");
    }
}

/* QBackingStore::flush(const QRegion &, QWindow *, const QPoint &): a painted
 * window reaches the screen */
void _ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint(void *self, const void *region, void *window, const void *offset)
{
    static void (*original)(void *, const void *, void *, const void *);
    static int seen;
    if (!original) {
        original = (void (*)(void *, const void *, void *, const void *))next("_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint");
    }
    original(self, region, window, offset);
    if (!seen++) {
        note("painted");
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
