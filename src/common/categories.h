#pragma once
// The 25 built-in food categories.

namespace Globals {
// Puts the built-in names into gCategory (by id) and their display order into
// gCatOrder; gCategoryCount becomes 25. Saves nothing.
void gSetCategories();
}
