/*
 * Turns the validity text into seconds and picks a new record's expiry from the options or,
 * without them, from the current record.
 */
#include "apps/gameres/detail/Expiry.h"

#include <stdexcept>

namespace GameRes::detail {

int64_t ParseValidity(const std::string& text) {
    const std::string hint = "--expires \"" + text + "\": expected a number of days or hours such as 14d or 36h, from 1h to 3650d";
    // Eight characters leave at most seven digits, so the largest product, 9999999 * 86400, fits
    // easily in int64_t and needs no overflow check.
    if (text.size() < 2 || text.size() > 8) throw std::runtime_error(hint);
    const char unit = text.back();
    if (unit != 'd' && unit != 'h') throw std::runtime_error(hint);
    int64_t count = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') throw std::runtime_error(hint);
        count = count * 10 + (text[i] - '0');
    }
    const int64_t seconds = count * (unit == 'd' ? 86400 : 3600);
    if (seconds < 3600 || seconds > MaxValiditySeconds) throw std::runtime_error(hint);
    return seconds;
}

std::optional<int64_t> ResolveExpiry(const std::string& validity, bool noExpiry,
                                     const std::optional<Assets::VersionRecord>& current, int64_t now) {
    if (noExpiry && !validity.empty()) throw std::runtime_error("--expires and --no-expiry exclude each other");
    if (noExpiry) return std::nullopt;
    if (!validity.empty()) return now + ParseValidity(validity);
    // The period is carried over, not the date: issued at 1000 and expiring at 87400 gives `now` +
    // 86400.
    if (current && current->expires) return now + (*current->expires - current->issued);
    return std::nullopt;
}

}  // namespace GameRes::detail
