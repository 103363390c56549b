// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Plain existence tests on the stored settings: whether what the program runs is there.
namespace Installation
{
bool pythonInstalled();
bool indiWebInstalled();
bool venvPythonInstalled();
bool pipInstalled();
}
