// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QLatin1StringView>

// Web pages the program links to.
namespace Links
{
// Each address is an inline constant, so several source files can include this header without
// duplicate definitions, and a view of a string literal, so it copies nothing and stays valid for
// the whole run.
inline constexpr QLatin1StringView projectPage{"https://telvane.org"};
inline constexpr QLatin1StringView issuesPage{"https://telvane.org/bugs"};
inline constexpr QLatin1StringView macOSBuildScript{"https://telvane.org/build-macos"};
inline constexpr QLatin1StringView indiDetails{"https://www.indilib.org"};
inline constexpr QLatin1StringView indiForum{"https://www.indilib.org/forum.html"};
inline constexpr QLatin1StringView indiWebDetails{"https://github.com/knro/indiwebmanager"};
inline constexpr QLatin1StringView indiClients{"https://www.indilib.org/about/clients.html"};
}
