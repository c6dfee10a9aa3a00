// Helpers for the text input tests: each input operation as a step whose
// outcome is a short text, over the input files of tests/support/input_file.h.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/input_file.h"
#include "tests/text_io/text_support.h"

namespace coinfold::testing {

// The outcome of one operation: its result as text, or "!" and the failure's
// message, prefixed by the failure's last name part ("!end_error a-textio:409").
inline std::string failure_text() {
  const runtime::exception_occurrence& x = runtime::current_occurrence();
  std::string name = x.id ? x.id->full_name : "?";
  name = name.substr(name.rfind('.') + 1);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "!" + name + " " + std::string(runtime::exception_message(x));
}

using operation = std::function<std::string(text_io::text_afcb*)>;

inline std::string outcome(const operation& op, text_io::text_afcb* f) {
  try {
    return op(f);
  } catch (const runtime::failure&) {
    return failure_text();
  }
}

inline std::string flag(bool b) {
  return b ? "T" : "F";
}

// The operations, named as in the tables.
namespace ops {
namespace tio = text_io;
inline operation get() {
  return [](tio::text_afcb* f) { return std::string(1, tio::get(f)); };
}
inline operation get_string(std::size_t n) {
  return [n](tio::text_afcb* f) {
    std::string s(n, '.');
    try {
      tio::get(f, std::span<char>(s));
    } catch (const runtime::failure& x) {
      // What was stored before the end of the file stays.
      if (x.id() != &runtime::end_error) throw;
      return s + failure_text();
    }
    return s;
  };
}
inline operation get_line(std::size_t n) {
  return [n](tio::text_afcb* f) {
    std::string s(n, '.');
    std::size_t last = tio::get_line(f, std::span<char>(s));
    return s.substr(0, last);
  };
}
inline operation get_whole_line() {
  return [](tio::text_afcb* f) { return tio::get_line(f); };
}
inline operation look_ahead() {
  return [](tio::text_afcb* f) {
    bool eol = false;
    char c = tio::look_ahead(f, eol);
    return (c == '\0' ? std::string("NUL") : std::string(1, c)) + flag(eol);
  };
}
inline operation end_of_line() {
  return [](tio::text_afcb* f) { return flag(tio::end_of_line(f)); };
}
inline operation end_of_page() {
  return [](tio::text_afcb* f) { return flag(tio::end_of_page(f)); };
}
inline operation end_of_file() {
  return [](tio::text_afcb* f) { return flag(tio::end_of_file(f)); };
}
inline operation skip_line(tio::positive_count n = 1) {
  return [n](tio::text_afcb* f) {
    tio::skip_line(f, n);
    return std::string();
  };
}
inline operation skip_page() {
  return [](tio::text_afcb* f) {
    tio::skip_page(f);
    return std::string();
  };
}
inline operation set_col(tio::positive_count n) {
  return [n](tio::text_afcb* f) {
    tio::set_col(f, n);
    return std::string();
  };
}
inline operation set_line(tio::positive_count n) {
  return [n](tio::text_afcb* f) {
    tio::set_line(f, n);
    return std::string();
  };
}
inline operation get_immediate() {
  return [](tio::text_afcb* f) { return std::string(1, tio::get_immediate(f)); };
}
// The form that does not wait: the character and whether one was there.
inline operation get_immediate_now() {
  return [](tio::text_afcb* f) {
    bool available = false;
    char c = tio::get_immediate(f, available);
    return std::string(1, c) + flag(available);
  };
}
inline operation read(std::size_t n) {
  return [n](tio::text_afcb* f) {
    std::string s(n, '.');
    std::size_t got = f->read(std::as_writable_bytes(std::span<char>(s)));
    return s.substr(0, got);
  };
}
}  // namespace ops

}  // namespace coinfold::testing
