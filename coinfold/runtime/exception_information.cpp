/*
 * Builds the text that describes an occurrence, either into a string or straight to standard
 * error. The append functions hand a position from one to the next and take an empty span as the
 * order to write out directly, so one set serves both uses. For a string, an upper bound is worked
 * out first, the text is appended into a buffer of that size, and the buffer is then cut to the
 * returned position.
 */
#include <coinfold/runtime/exception_information.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <coinfold/runtime/platform/process.h>

namespace coinfold::runtime {

namespace {

constexpr std::string_view hex_digits = "0123456789abcdef";

bool begins_with_underscore(const exception_occurrence& x) {
  return x.id->full_name[0] == '_';
}

// The 47 covers labels, line ends and PID digits: 16 + 1 for the name line, 9 + 1 for the message
// line and 5 + 10 + 1 for a ten-digit PID make 43. Longer labels need a larger number here, or the
// text is cut.
std::size_t basic_information_max(const exception_occurrence& x) {
  return x.id->name_length - 1 + x.msg_length + 47;
}

// With 64-bit pointers an address takes at most 18 characters, 19 with its blank; the heading's 31
// and two line ends make 33. Two addresses need at most 33 + 36 + 1 = 70 of the 71 reserved.
std::size_t traceback_max(const exception_occurrence& x) {
  return 19 * static_cast<std::size_t>(x.num_tracebacks) + 33;
}

// The bound must not be 0, since an empty buffer would send the text to standard error. Both
// callers reserve at least 33.
std::string filled(std::size_t max,
                   int (*append)(const exception_occurrence&, std::span<char>, int),
                   const exception_occurrence& x) {
  std::string info(max, '\0');
  info.resize(static_cast<std::size_t>(append(x, info, 0)));
  return info;
}

}  // namespace

void put_char_stderr(int c) {
  if (platform::error_stream_bypassed()) [[unlikely]] {
    const char byte = static_cast<char>(c);
    platform::write_error(&byte, 1);
    return;
  }
  std::fputc(c, stderr);
}

void put_block_stderr(std::string_view s) {
  if (s.empty()) return;
  if (platform::error_stream_bypassed()) [[unlikely]] {
    platform::write_error(s.data(), s.size());
    return;
  }
  std::fwrite(s.data(), 1, s.size(), stderr);
  std::fflush(stderr);
}

void to_stderr_char(char c) {
  put_char_stderr(static_cast<unsigned char>(c));
}

void to_stderr(std::string_view s) {
  for (char c : s)
    if (c != '\r') to_stderr_char(c);
}

int append_info_character(char c, std::span<char> info, int p) {
  if (info.empty()) {
    to_stderr_char(c);
    return p;
  }
  if (p < static_cast<int>(info.size())) info[static_cast<std::size_t>(p++)] = c;
  return p;
}

// Text that does not fit is cut silently. p must not exceed the buffer size, or the unsigned
// subtraction would wrap.
int append_info_string(std::string_view s, std::span<char> info, int p) {
  if (info.empty()) {
    to_stderr(s);
    return p;
  }
  std::size_t n = std::min(s.size(), info.size() - static_cast<std::size_t>(p));
  if (n != 0) std::memmove(info.data() + p, s.data(), n);
  return p + static_cast<int>(n);
}

int append_info_nl(std::span<char> info, int p) {
  return append_info_character('\n', info, p);
}

// Recursion yields the leading digits first without a scratch buffer: 407 goes down to 40 and 4,
// then writes 4, 0, 7 on the way back.
int append_info_nat(std::uint64_t n, std::span<char> info, int p) {
  if (n > 9) p = append_info_nat(n / 10, info, p);
  return append_info_character(static_cast<char>('0' + n % 10), info, p);
}

int append_info_address(std::uintptr_t a, std::span<char> info, int p) {
  char digits[2 * sizeof a];
  int n = 0;
  // Runs once even for 0, which gives 0x0. Digits come out lowest first, so 31 is stored as f, 1
  // and written backwards as 0x1f.
  do {
    digits[n++] = hex_digits[a % 16];
    a /= 16;
  } while (a != 0);
  p = append_info_string("0x", info, p);
  while (n > 0) p = append_info_character(digits[--n], info, p);
  return p;
}

int append_info_exception_name(exception_id id, std::span<char> info, int p) {
  if (!id) return p;
  return append_info_string(std::string_view(id->full_name, id->name_length - 1), info, p);
}

int append_info_e_msg(const exception_occurrence& x, std::span<char> info, int p) {
  return append_info_string(std::string_view(x.msg, x.msg_length), info, p);
}

int append_info_basic_exception_information(const exception_occurrence& x, std::span<char> info,
                                            int p) {
  // An underscore name hides both the name and the message, but a non-zero PID is still written.
  if (!begins_with_underscore(x)) {
    p = append_info_string("Exception name: ", info, p);
    p = append_info_exception_name(x.id, info, p);
    p = append_info_nl(info, p);
    if (x.msg_length != 0) {
      p = append_info_string("Message: ", info, p);
      p = append_info_e_msg(x, info, p);
      p = append_info_nl(info, p);
    }
  }
  if (x.pid != 0) {
    p = append_info_string("PID: ", info, p);
    p = append_info_nat(x.pid, info, p);
    p = append_info_nl(info, p);
  }
  return p;
}

int append_info_basic_exception_traceback(const exception_occurrence& x, std::span<char> info,
                                          int p) {
  if (x.num_tracebacks == 0) return p;
  p = append_info_string("Call stack traceback locations:", info, p);
  p = append_info_nl(info, p);
  for (int j = 0; j < x.num_tracebacks; ++j) {
    if (j > 0) p = append_info_character(' ', info, p);
    p = append_info_address(reinterpret_cast<std::uintptr_t>(x.tracebacks[j]), info, p);
  }
  return append_info_nl(info, p);
}

int append_info_e_info(const exception_occurrence& x, std::span<char> info, int p) {
  p = append_info_basic_exception_information(x, info, p);
  return append_info_basic_exception_traceback(x, info, p);
}

std::string tailored_exception_information(const exception_occurrence& x) {
  return filled(basic_information_max(x) + traceback_max(x), append_info_e_info, x);
}

std::string basic_exception_traceback(const exception_occurrence& x) {
  return filled(traceback_max(x), append_info_basic_exception_traceback, x);
}

}  // namespace coinfold::runtime
