// What every fuzz target shares: reading typed values from the fuzzer's bytes,
// a message sink that counts what the libraries report, and a failure that
// stops the run with a readable reason (libFuzzer then keeps the input).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/message_box.h"

namespace fuzz {

// Takes fixed-size values from the front of the input, little-endian as the
// machine stores them; once the bytes run out the missing ones read as zero.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  template <class T>
  T Take() {
    unsigned char bytes[sizeof(T)] = {};
    const std::size_t count = size_ < sizeof(T) ? size_ : sizeof(T);
    if (count > 0) std::memcpy(bytes, data_, count);
    data_ += count;
    size_ -= count;
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }

  // Everything not yet taken, as a text.
  std::string Rest() {
    std::string text(reinterpret_cast<const char*>(data_), size_);
    data_ += size_;
    size_ = 0;
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// Counts the libraries' messages instead of printing them.
inline int& MessageCount() {
  static int count = 0;
  return count;
}

inline void CountMessages() {
  platform::SetMessageSink([](const std::string&) { ++MessageCount(); });
}

// Stops the run: libFuzzer reports the abort and writes the input to a file.
[[noreturn]] inline void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void Fail(const char* format, ...) {
  std::fputs("FUZZ PROPERTY FAILED: ", stderr);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
  std::fputc('\n', stderr);
  std::abort();
}

}  // namespace fuzz
