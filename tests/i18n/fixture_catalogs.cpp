// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/fixture_catalogs.h"

#include <stdexcept>
#include <string>

namespace quarnel::test {

const i18n::Catalog& FixtureCatalog(std::string_view code) {
    for (const i18n::Catalog& catalog : FixtureCatalogs()) {
        if (catalog.code == code) return catalog;
    }
    throw std::runtime_error("tests/i18n/po/ has no " + std::string(code) + ".po");
}

}  // namespace quarnel::test
