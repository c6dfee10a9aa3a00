// The information text of an occurrence, and the writers to standard error.
//
// Built on the occurrence record alone, so that the raising operations, the
// raise trace and the unhandled-failure report all share it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <coinfold/runtime/exception_data.h>

namespace coinfold::runtime {

std::string tailored_exception_information(const exception_occurrence& x);
std::string basic_exception_traceback(const exception_occurrence& x);

// Append operations on buffer with position p (characters used). An empty
// buffer writes straight to standard error and leaves p alone.
int append_info_character(char c, std::span<char> info, int p);
int append_info_string(std::string_view s, std::span<char> info, int p);
int append_info_nl(std::span<char> info, int p);
int append_info_nat(std::uint64_t n, std::span<char> info, int p);
int append_info_address(std::uintptr_t a, std::span<char> info, int p);
// A null identity appends nothing.
int append_info_exception_name(exception_id id, std::span<char> info, int p);
int append_info_e_msg(const exception_occurrence& x, std::span<char> info, int p);
int append_info_basic_exception_information(const exception_occurrence& x, std::span<char> info,
                                            int p);
int append_info_basic_exception_traceback(const exception_occurrence& x, std::span<char> info,
                                          int p);
int append_info_e_info(const exception_occurrence& x, std::span<char> info, int p);

// Standard error, CR dropped.
void to_stderr(std::string_view s);
// The whole block to standard error as it is, in one write where the
// stream allows it.
void put_block_stderr(std::string_view s);
void to_stderr_char(char c);
void put_char_stderr(int c);

}  // namespace coinfold::runtime
