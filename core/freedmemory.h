// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Gives the heap's free pages back to the system, where the allocator can (glibc's
// keeps them otherwise, also those amid memory still in use).
void releaseFreedMemory();
