// The records of failures: identities, occurrences and the predefined identities.
//
// The registry and the information text build on these records alone; the
// raising operations are in exceptions.h.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace coinfold::runtime {

struct exception_occurrence;

struct exception_data {
  bool not_handled_by_others;
  char lang;
  std::uint32_t name_length;  // strlen(full_name) + 1
  const char* full_name;
  exception_data* htable_ptr;
  std::uint32_t import_code;
  void (*raise_hook)(const exception_occurrence&);
};
using exception_id = exception_data*;

inline constexpr int max_message_length = 200;
inline constexpr int max_tracebacks = 50;

struct exception_occurrence {
  exception_id id = nullptr;
  std::uint32_t msg_length = 0;
  char msg[max_message_length] = {};
  bool cleanup_flag = false;
  bool exception_raised = false;
  std::uint32_t pid = 0;
  std::int32_t num_tracebacks = 0;
  void* tracebacks[max_tracebacks] = {};
  void* private_data = nullptr;
};

// A failure's message built in place, without the heap, cut at
// max_message_length as a stored message is.
class message_text {
 public:
  message_text& append(std::string_view part) noexcept {
    const std::size_t k = std::min(part.size(), sizeof text_ - size_);
    part.copy(text_ + size_, k);
    size_ += k;
    return *this;
  }
  message_text& append(long long n) noexcept {
    char digits[24];
    const char* const end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    return append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  // "<where> instantiated at ": the start of the message of a failure raised
  // inside a template instance, whose location follows.
  message_text& instantiated_at(std::string_view where) noexcept {
    return append(where).append(" instantiated at ");
  }
  std::string_view view() const noexcept { return {text_, size_}; }

 private:
  char text_[max_message_length];
  std::size_t size_ = 0;
};

// Predefined identities.
extern exception_data constraint_error;
extern exception_data numeric_error;
extern exception_data program_error;
extern exception_data storage_error;
extern exception_data tasking_error;
extern exception_data _abort_signal;

}  // namespace coinfold::runtime
