#pragma once
// Every configuration row class of the framework, for tools and for code that goes by name.

#include <span>
#include <string_view>

#include "framework/RowType.h"

namespace Core {

class AllRows final {
public:
    AllRows() = delete;

    // Framework rows first, then the battle rows, in the order of their declaration lists.
    static std::span<const RowType* const> Types();
    // The row class of that name (without namespace, exact case), or null.
    static const RowType* Find(std::string_view name);
};

}  // namespace Core
