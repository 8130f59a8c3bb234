#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tool/tax_category.h"

namespace rlz::tool {

// The printable list of tax categories (税率一覧表): A4 pages with the title, the date, the
// master's path and page numbers, in the form's Japanese font, embedded. Needs a running
// QGuiApplication. The PDF's bytes, or nothing after saying why it cannot be made.
[[nodiscard]] std::optional<std::string> rate_list_pdf(const std::vector<TaxCategory>& categories,
                                                       const std::string& master_path);

}  // namespace rlz::tool
