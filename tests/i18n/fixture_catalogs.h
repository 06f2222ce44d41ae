// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogs of tests/i18n/po/, built as the program's are from po/.
#pragma once

#include <span>
#include <string_view>

#include "i18n/catalog.h"

namespace quarnel::test {

std::span<const i18n::Catalog> FixtureCatalogs();

// The fixture's catalog of a code; throws where there is none.
const i18n::Catalog& FixtureCatalog(std::string_view code);

}  // namespace quarnel::test
