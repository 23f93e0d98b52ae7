#include "app/LocalDate.h"

#include <langinfo.h>
#include <locale.h>

namespace app {
namespace {

bool digitsAndSeparators(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '/' || c == '-')) return false;
  return true;
}

std::string formatDate(const std::tm& day, const char* format) {
  char out[64];
  size_t n = std::strftime(out, sizeof out, format, &day);
  return std::string(out, n);
}

}  // namespace

std::string localDateDigits(std::time_t when, const std::string& localeName) {
  std::tm day{};
  if (!localtime_r(&when, &day)) return {};
  std::string format;
  if (locale_t locale = newlocale(LC_TIME_MASK, localeName.c_str(), static_cast<locale_t>(0))) {
    if (const char* f = nl_langinfo_l(D_FMT, locale)) format = f;
    freelocale(locale);
  }
  // Numeric fields only: the date is drawn with digit glyphs, and the C locale's
  // two-digit year reads poorly on a keepsake.
  std::string written = formatDate(day, format.empty() || format == "%m/%d/%y" ? "%Y-%m-%d" : format.c_str());
  return digitsAndSeparators(written) ? written : formatDate(day, "%Y-%m-%d");
}

}  // namespace app
