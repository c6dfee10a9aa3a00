// The failure type that every raise throws, and the raises a library type needs to name a failure.
//
// The identities and occurrences are in exception_data.h, included here;
// the rest of the raising operations, the handlers and the trace settings
// are in exceptions.h. This header is what the money types include: it
// holds no per-thread state and no handler machinery.
//
// A failure is raised by filling the raising thread's current occurrence and
// throwing a runtime::failure, which carries only the identity that the
// occurrence also holds. Handlers choose by identity; the unhandled path reads the occurrence.
#pragma once

#include <exception>
#include <string_view>

#include <coinfold/runtime/exception_data.h>

namespace coinfold::runtime {

// The one propagation type. It holds the identity only; the message and the
// call chain are in current_occurrence(). It is a std::exception, so that a
// standard handler takes it too; the run time's own handlers test for a
// failure before they test for std::exception.
class failure : public std::exception {
 public:
  explicit failure(exception_id id) noexcept : id_(id) {}
  // The form a raise throws: built in the exception object once it exists.
  struct raised {};
  failure(exception_id id, raised) noexcept;
  exception_id id() const noexcept { return id_; }
  // "NAME : message", or the name alone when the message is empty, as the
  // report of an unhandled failure gives it. The text is made from the
  // current occurrence when it is of this identity (the name alone
  // otherwise), into a buffer of the calling thread that the next what() on
  // the thread overwrites. A name is cut to its first 256 characters.
  const char* what() const noexcept override;

 private:
  exception_id id_;
};

// Whether a catch-all handler may take f.
inline bool handled_by_others(const failure& f) noexcept {
  return !f.id()->not_handled_by_others;
}

// Raising. Neither returns, except raise_exception with a null identity.
void raise_exception(exception_id e, std::string_view message = {});
[[noreturn]] void raise_exception_always(exception_id e, std::string_view message = {});

// constraint_error "file:line range check failed": the failed store of a
// checked type. The other check entry points are in exceptions.h.
[[noreturn]] void rcheck_12(const char* file, int line);

}  // namespace coinfold::runtime
