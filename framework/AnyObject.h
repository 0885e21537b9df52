#pragma once
// Core::Object, the framework's "any value" type (std::any), where the game's interfaces take or
// hand out a value of any type: the field value given to a SearchConfig predicate, and the
// package given to Lang::InitLanguagePackage. An empty std::any stands for "none".
//
//   Core::Object value = row->quality;                 // SearchConfig hands out field values
//   if (auto* q = std::any_cast<int32_t>(&value)) ...
//
// Field values come as the field's own type (int32_t, int64_t, float, double, bool, std::string,
// std::vector<...>); an array field that is none comes as an empty std::any.
//
// Not to be confused with HotRuntime::Object (platform/hotrt/Object.h), the base class of types
// the hot-update runtime creates.

#include <any>

namespace Core {

using Object = std::any;

}  // namespace Core
