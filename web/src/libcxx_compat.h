// What the libc++ of Debian's emscripten (LLVM 14) lacks of C++20:
// std::make_unique_for_overwrite, and the floating-point std::from_chars and
// std::to_chars with a precision, on the C library's strtod and
// snprintf (both correctly rounded, and the locale here is always "C"), as
// libstdc++ answers them for the texts our readers pass: no blanks, no "+",
// "." as the decimal mark. Included before every source of the web build.
#pragma once

#ifdef __cplusplus
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>

namespace std {

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  // strtod would skip blanks and read "+", hexadecimal, "inf" and "nan": only
  // the decimal form starts with a digit, "-" or ".".
  if (first == last || !((*first >= '0' && *first <= '9') || *first == '-' || *first == '.')) {
    return {first, errc::invalid_argument};
  }
  if (*first == '-' &&
      (last - first < 2 || !((first[1] >= '0' && first[1] <= '9') || first[1] == '.'))) {
    return {first, errc::invalid_argument};
  }
  for (const char* c = first; c != last; ++c) {
    if (*c == 'x' || *c == 'X' || *c == 'p' || *c == 'P') {
      last = c;
      break;
    }
  }
  const string copy(first, last);
  char* end = nullptr;
  errno = 0;
  const double read = strtod(copy.c_str(), &end);
  if (end == copy.c_str()) return {first, errc::invalid_argument};
  const char* stop = first + (end - copy.c_str());
  if (errno == ERANGE) return {stop, errc::result_out_of_range};
  value = read;
  return {stop, errc()};
}

inline to_chars_result to_chars(char* first, char* last, double value, chars_format format,
                                int precision) {
  const char* pattern = format == chars_format::fixed        ? "%.*f"
                        : format == chars_format::scientific ? "%.*e"
                                                             : "%.*g";
  const int n = snprintf(first, static_cast<size_t>(last - first), pattern, precision, value);
  if (n < 0 || n >= last - first) return {last, errc::value_too_large};
  return {first + n, errc()};
}

#if !defined(__cpp_lib_smart_ptr_for_overwrite)
template <class T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t n) {
  return unique_ptr<T>(new remove_extent_t<T>[n]);
}
template <class T>
requires(!is_array_v<T>) unique_ptr<T> make_unique_for_overwrite() {
  return unique_ptr<T>(new T);
}
#endif

}  // namespace std
#endif
