// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The generated options.h asks for KConfigGui's skeleton header whenever the store has
// a base class of its own (SettingsFileSkeleton). The store needs no widgets and no
// QtGui: where KConfigGui is not on the include path, the core skeleton is enough.
#pragma GCC system_header
#if __has_include_next(<kconfigskeleton.h>)
#    include_next <kconfigskeleton.h>
#else
#    include <kcoreconfigskeleton.h>
#endif
