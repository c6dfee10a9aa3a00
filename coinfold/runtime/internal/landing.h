// The handlers' landings, the per-thread raise state and the opaque call: the run time's own part
// of raising.
//
// A handler of exceptions.h (on_failure, on_others) reaches these through
// detail::run_handled; the shutdown walk, the threads and start-up use them
// directly.
#pragma once

#include <cstdint>

#include <coinfold/runtime/exceptions.h>

namespace coinfold::runtime {
// A library lock that a frame holds (internal/system_lock.h).
class held_lock;
}  // namespace coinfold::runtime

namespace coinfold::runtime::detail {

// Set by a raise until its exception object exists: a terminate without a
// current exception while it is set is a raise that found no memory. Each
// thread has its own.
extern constinit thread_local bool awaiting_exception_object;

// Called in a handler: makes the C++ exception being handled the current
// occurrence. A failure is one already; any other exception is given an
// identity (storage_error for std::bad_alloc, program_error with what()
// for another std::exception, program_error otherwise). Allocates nothing.
void set_current_from_exception() noexcept;

// A handler's landing. Every on_failure and on_others keeps one on a
// per-thread chain while its body runs. A failure normally reaches the
// handler by unwinding; when the unwinder cannot go on (a fault where the
// compiler expected no exception, as clang's code has for any load), the
// terminate path jumps to the innermost landing that takes the failure, so
// the handler is reached all the same, without the clean-up of the frames in
// between.
struct landing {
  void* jump[5];       // __builtin_setjmp's buffer
  exception_id id;     // null: every failure that a catch-all may take
  bool every = false;  // takes any exception, failure or not (the shutdown walk's)
  landing* outer;
  // The thread's innermost held library lock when the landing was set: a
  // jump here lets go of every lock taken since.
  held_lock* held;
};

// Whether the landing l takes a failure of identity id; a null id stands
// for an exception that is not a failure.
inline bool takes(const landing& l, exception_id id) noexcept {
  if (l.every) return true;
  if (!id) return false;
  return l.id ? id == l.id : !id->not_handled_by_others;
}

// The innermost landing of this thread that takes id (null: an exception
// that is not a failure), or null.
landing* landing_for(exception_id id) noexcept;

// Lets go of the library locks taken since l was set, makes l the innermost
// landing again and jumps back into its frame.
[[noreturn]] void jump_to(landing& l) noexcept;

landing*& innermost_landing() noexcept;
// The calling thread's innermost held library lock, or null.
held_lock* innermost_held_lock() noexcept;

// For a failure of identity id raised where the unwinder may not run the
// clean-up of every frame it leaves (a fault): lets go of the library locks
// that the frames between here and the innermost landing that takes id
// hold, or of every library lock the thread holds when no landing takes
// it. The library runs no code but its own while it holds a lock, except
// under a landing of its own (the shutdown walk's), so a handler that takes
// the failure never lies between the raise and a lock let go here.
void release_locks_passed_by(exception_id id) noexcept;

// For a fault in code that may hold the C library's or the allocator's locks
// and may have left the heap half changed (platform/faults.h): such a fault
// is not resumable. The current occurrence is filled and traced, without
// unwinding and without allocating, and reported through report_in_place,
// which ends the process with status 1; no handler runs.
[[noreturn]] void end_in_place(exception_id e, const char* message) noexcept;
// Whether a fault has started such an end: any later fault, in any code,
// ends in place too, since the heap is no more sound than it was.
bool process_ends_in_place() noexcept;

// The report of the failure that end_in_place leaves in the current
// occurrence, and the end of the process; start sets it.
extern void (*report_in_place)() noexcept;

// Links l in; the destructor unlinks it, also after a jump back to it.
class landing_link {
 public:
  explicit landing_link(landing& l) noexcept : l_(l) {
    l.held = innermost_held_lock();
    l.outer = innermost_landing();
    innermost_landing() = &l;
  }
  ~landing_link() { innermost_landing() = l_.outer; }
  landing_link(const landing_link&) = delete;
  landing_link& operator=(const landing_link&) = delete;

 private:
  landing& l_;
};

// Calls body through a pointer the optimiser cannot follow. Seen through,
// a body that only touches its own frame is taken for one that cannot throw
// and the try around it is dropped, so a fault in it would pass its handler.
template <class Body>
void call_opaque(Body& body) {
  struct reference {
    Body& body;
  } r{body};
  void (*call)(void*) = [](void* p) { static_cast<reference*>(p)->body(); };
  asm volatile("" : "+r"(call));
  call(&r);
}

// Runs body under l; true when a failure that l takes ended it. Neither
// the landing nor the try can be seen through, whatever the optimisation.
template <class Body>
[[gnu::noinline]] bool run_landed(landing& l, Body& body) {
  landing_link link(l);
  if (__builtin_setjmp(l.jump) != 0) return true;
  try {
    call_opaque(body);
  } catch (const failure& f) {
    if (!takes(l, f.id())) throw;
    return true;
  }
  return false;
}

}  // namespace coinfold::runtime::detail
