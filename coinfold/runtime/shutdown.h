// The shutdown list, the shutdown step, the exit status and the process exit.
#pragma once

#include <cstdint>

namespace coinfold::runtime {

// Shutdown list: registration prepends, shutdown finalises newest first.
class finalizable {
 public:
  virtual void finalize() = 0;
  finalizable* next = nullptr;
  finalizable* prev = nullptr;

 protected:
  ~finalizable() = default;
};
extern finalizable* global_final_list;

// How an entry is linked in: the shutdown walk uses the forward link only;
// a double link also sets the back link of the entry that was the head.
enum class final_link : int { single = 1, double_link = 2 };

// Prepends entry to the list at head and returns the new head, which the
// caller stores back. link_kind is a final_link value.
finalizable* attach_to_final_list(finalizable* head, finalizable* entry, int link_kind);
finalizable* attach_to_final_list(finalizable* head, finalizable* entry, final_link kind);

// Prepends entry to global_final_list.
void register_for_shutdown(finalizable& entry, final_link kind = final_link::single) noexcept;
// Takes entry out of global_final_list; an entry not on it is left alone.
void unregister_from_shutdown(finalizable& entry) noexcept;

// Registers entry for as long as the registration lives: an entry that goes
// away before the shutdown leaves the list with it. A registration and its
// entry are not copied.
class shutdown_registration {
 public:
  explicit shutdown_registration(finalizable& entry, final_link kind = final_link::single) noexcept
      : entry_(entry) {
    register_for_shutdown(entry, kind);
  }
  ~shutdown_registration() { unregister_from_shutdown(entry_); }
  shutdown_registration(const shutdown_registration&) = delete;
  shutdown_registration& operator=(const shutdown_registration&) = delete;

 private:
  finalizable& entry_;
};

// Walks global_final_list from its head, finalising each entry. A failure
// of an entry does not stop the walk; the first one is raised again after
// it as program_error.
void finalize_global_list();

// The shutdown step: finalize_global_list once, after the units were
// initialised; later calls do nothing.
void moxfinal();

// The exit status that start returns.
void set_exit_status(int status) noexcept;
int exit_status() noexcept;

// Ends the process through the C library's exit: exit handlers run and the
// stdio streams are flushed.
[[noreturn]] void os_exit(int status);

namespace detail {
// Called by the units' initialisation: moxfinal does nothing before.
void arm_shutdown() noexcept;

// The shutdown of a process that a fault ends where it may have left the C
// library's locks held and the heap half changed (exceptions.h,
// end_in_place): instead of the shutdown walk, the file layer flushes its
// open files, a line left unfinished ended, without closing them, freeing
// or allocating memory, or waiting for a lock beyond the deadline (a point
// of the monotonic clock in nanoseconds). Nothing is done when the program
// lock cannot be had by then.
void finalize_in_place(std::int64_t deadline) noexcept;
// The file layer's part, which its initialisation sets; finalize_in_place
// calls it with the program lock held.
extern void (*flush_files_in_place)(std::int64_t deadline) noexcept;
}  // namespace detail

}  // namespace coinfold::runtime
