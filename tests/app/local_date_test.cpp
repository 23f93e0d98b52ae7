// Today's date in digits, in the order of the user's locale, for the certificate.
#include <gtest/gtest.h>

#include <clocale>
#include <ctime>

#include "app/LocalDate.h"

namespace {

std::time_t localNoon(int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

bool localeInstalled(const char* name) {
  locale_t l = newlocale(LC_TIME_MASK, name, static_cast<locale_t>(0));
  if (l) freelocale(l);
  return l != static_cast<locale_t>(0);
}

TEST(LocalDate, DigitsInTheLocaleOrderOrYearMonthDay) {
  const std::time_t christmasEve = localNoon(2026, 12, 24);
  const struct {
    const char* locale;
    const char* expected;
  } cases[] = {
      {"C", "2026-12-24"},           // the C locale's two-digit year gives way to year-month-day
      {"no_such_locale", "2026-12-24"},
      {"de_DE.UTF-8", "24.12.2026"},
      {"en_US.UTF-8", "12/24/2026"},
      {"sv_SE.UTF-8", "2026-12-24"},
  };
  for (const auto& c : cases) {
    if (std::string(c.locale) != "no_such_locale" && !localeInstalled(c.locale)) continue;  // not on this machine
    EXPECT_EQ(app::localDateDigits(christmasEve, c.locale), c.expected) << c.locale;
  }
  const std::time_t newYear = localNoon(2027, 1, 2);
  EXPECT_EQ(app::localDateDigits(newYear, "C"), "2027-01-02");  // leading zeros kept
}

}  // namespace
