#include "sdk/SDK.h"

#include <algorithm>

namespace SDKModule {
namespace {

unsigned char Fold(char c) {
    auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

}  // namespace

bool SDK::KeyLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Fold(x) < Fold(y); });
}

SDK& SDK::Instance() {
    static SDK instance;
    return instance;
}

}  // namespace SDKModule
