// The text of a failure, and the occurrence of a foreign exception.
#include <exception>
#include <new>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/internal/landing.h>

namespace coinfold::runtime {

namespace {

constexpr std::size_t max_what_name = 256;

}  // namespace

failure::failure(exception_id id, raised) noexcept : id_(id) {
  detail::awaiting_exception_object = false;
}

const char* failure::what() const noexcept {
  // Made on demand, so that a raise writes nothing more than the occurrence.
  thread_local char text[max_what_name + 3 + max_message_length + 1];
  std::size_t n = 0;
  auto put = [&](const char* s, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) text[n++] = s[i];
  };
  const std::size_t name_size = id_->name_length - 1;
  put(id_->full_name, name_size < max_what_name ? name_size : max_what_name);
  const exception_occurrence& x = current_occurrence();
  if (x.id == id_ && x.msg_length != 0) {
    put(" : ", 3);
    put(x.msg, x.msg_length);
  }
  text[n] = '\0';
  return text;
}

// Nothing here allocates: the exception is rethrown in place, not through a
// copy.
void detail::set_current_from_exception() noexcept {
  try {
    throw;
  } catch (const failure&) {
    return;
  } catch (const std::bad_alloc&) {
    set_current_occurrence(&storage_error, {});
  } catch (const std::exception& e) {
    set_current_occurrence(&program_error, e.what());
  } catch (...) {
    set_current_occurrence(&program_error, {});
  }
}

}  // namespace coinfold::runtime
