// ISO 8601 texts for the times containers store: Unix seconds (archive
// members, mail dates after their zone is applied) and Windows FILETIMEs
// (100-ns ticks since 1601, as compound-file properties keep them).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// "2024-03-01T09:30:00Z"; empty for a time outside years 1..9999.
std::string IsoUtcFromUnix(std::int64_t seconds);
std::string IsoUtcFromFileTime(std::uint64_t ticks);
// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);

}  // namespace platform
