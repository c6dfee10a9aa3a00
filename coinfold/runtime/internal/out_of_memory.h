// Out of memory in an allocation the library makes on a user's behalf.
//
// Such an operation raises storage_error with a message that names what
// could not be allocated, so that on_failure(&storage_error, ...), on_others
// and a catch of runtime::failure take it. A std::bad_alloc from the user's
// own code never passes through here and keeps its type.
#pragma once

#include <new>

#include <coinfold/runtime/exceptions.h>

namespace coinfold::runtime {

[[noreturn]] inline void raise_out_of_memory(const char* what) {
  raise_exception_always(&storage_error, what);
}

// Runs make, which allocates and runs no code of the user's. The failure is
// raised once the std::bad_alloc is gone, so that what it held is free for
// the raise.
template <class Make>
decltype(auto) allocating(const char* what, Make&& make) {
  try {
    return make();
  } catch (const std::bad_alloc&) {
  }
  raise_out_of_memory(what);
}

}  // namespace coinfold::runtime
