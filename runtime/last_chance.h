// The unhandled-failure report, the information text and the raise trace.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <coinfold/runtime/exceptions.h>

namespace coinfold::runtime {

enum class exception_trace_kind : std::uint8_t {
  no_trace = 0,
  every_raise = 1,
  unhandled_raise = 2
};

// Settings. A program sets them before it raises; the defaults give the
// short report and no trace.
extern exception_trace_kind exception_trace;
extern int gl_exception_tracebacks;  // non-zero: each raise captures its call chain
extern void (*global_action)(const exception_occurrence&);
extern bool raise_hook_initialized;

void notify_exception(const exception_occurrence& x, bool is_unhandled);
void notify_unhandled_exception();

[[noreturn]] void unhandled_exception_terminate();
[[noreturn]] void last_chance_handler(const exception_occurrence& x);
[[noreturn]] void unhandled_terminate();

std::string tailored_exception_information(const exception_occurrence& x);
std::string basic_exception_traceback(const exception_occurrence& x);

// Append operations on buffer with position p (characters used). An empty
// buffer writes straight to standard error and leaves p alone.
int append_info_character(char c, std::span<char> info, int p);
int append_info_string(std::string_view s, std::span<char> info, int p);
int append_info_nl(std::span<char> info, int p);
int append_info_nat(std::uint64_t n, std::span<char> info, int p);
int append_info_address(std::uintptr_t a, std::span<char> info, int p);
int append_info_exception_name(exception_id id, std::span<char> info, int p);
int append_info_e_msg(const exception_occurrence& x, std::span<char> info, int p);
int append_info_basic_exception_information(const exception_occurrence& x, std::span<char> info,
                                            int p);
int append_info_basic_exception_traceback(const exception_occurrence& x, std::span<char> info,
                                          int p);
int append_info_e_info(const exception_occurrence& x, std::span<char> info, int p);

// Standard error, CR dropped.
void to_stderr(std::string_view s);
void to_stderr_char(char c);
void put_char_stderr(int c);

}  // namespace coinfold::runtime
