#pragma once
// Config: the base of every configuration row, with the row's 64-bit key.
//
// A row class derives from Config, leaves every field at its zero value when constructed, and is
// declared with the field-list form of framework/ConfigRow.h so that ConfigManager knows its
// fields. Rows are shared between callers: treat them as read-only.

#include <cstdint>

namespace Core {

class Config {
public:
    int64_t id = 0;

    int64_t Id() const noexcept { return id; }
    void Id(int64_t value) noexcept { id = value; }
};

}  // namespace Core
