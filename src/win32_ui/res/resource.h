// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Resource ids shared by the resource script and the code.
#pragma once

#define IDI_QUARNEL 1
