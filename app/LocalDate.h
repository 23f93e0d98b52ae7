// LocalDate — today's date in digits, in the order the user's locale writes dates.
//
// The locale's short date format (LC_TIME's D_FMT, read from the environment without
// changing the program's locale) decides the order and separators, e.g. 24.12.2026,
// 12/24/2026 or 2026-12-24. Only digits and the separators ". / -" are ever returned:
// a format that would put names or other characters in falls back to year-month-day.
#pragma once

#include <ctime>
#include <string>

namespace app {

// `when` as a local date; `localeName` empty means the environment's (LC_ALL, LC_TIME, LANG).
std::string localDateDigits(std::time_t when, const std::string& localeName = {});

}  // namespace app
