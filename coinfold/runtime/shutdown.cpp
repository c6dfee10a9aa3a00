#include <coinfold/runtime/shutdown.h>

#include <atomic>
#include <string_view>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/internal/landing.h>
#include <coinfold/runtime/internal/system_lock.h>
#include <coinfold/runtime/platform/faults.h>
#include <coinfold/runtime/platform/process.h>
#include <coinfold/runtime/platform/threads.h>

namespace coinfold::runtime {

namespace {

// Any thread may set the status or end the run.
std::atomic<int> the_exit_status = 0;
bool shutdown_armed = false;
std::atomic<bool> runtime_finalized = false;

}  // namespace

finalizable* global_final_list = nullptr;

finalizable* attach_to_final_list(finalizable* head, finalizable* entry, int link_kind) {
  entry->next = head;
  if (link_kind == static_cast<int>(final_link::double_link) && head) head->prev = entry;
  return entry;
}

finalizable* attach_to_final_list(finalizable* head, finalizable* entry, final_link kind) {
  return attach_to_final_list(head, entry, static_cast<int>(kind));
}

void register_for_shutdown(finalizable& entry, final_link kind) noexcept {
  task_lock lock;
  global_final_list = attach_to_final_list(global_final_list, &entry, kind);
}

void unregister_from_shutdown(finalizable& entry) noexcept {
  task_lock lock;
  for (finalizable** link = &global_final_list; *link; link = &(*link)->next) {
    if (*link != &entry) continue;
    *link = entry.next;
    if (entry.next && entry.next->prev == &entry) entry.next->prev = entry.prev;
    entry.next = nullptr;
    entry.prev = nullptr;
    return;
  }
}

void finalize_global_list() {
  exception_occurrence first;
  // The walk holds the lock (which a finalizer may take again) and lets it go
  // before it raises. Each entry runs under a landing that takes any
  // exception, so that one which cannot leave where it was raised (out of a
  // noexcept function) ends that entry only, as one that unwinds does, and
  // the walk goes on to the older entries.
  {
    task_lock lock;
    for (finalizable* p = global_final_list; p;) {
      finalizable* q = p->next;
      bool failed = false;
      try {
        detail::landing l;
        l.id = nullptr;
        l.every = true;
        auto finalize = [p] { p->finalize(); };
        failed = detail::run_landed(l, finalize);
      } catch (...) {
        detail::set_current_from_exception();
        failed = true;
      }
      if (failed && !first.id) save_occurrence(first, current_occurrence());
      p = q;
    }
  }
  if (!first.id) return;
  if (first.msg_length != 0) raise_exception_always(&program_error, exception_message(first));
  // Built in place, cut as the occurrence cuts it: the walk allocates nothing.
  message_text message;
  message.append("exception ").append(exception_name(first)).append(" raised during finalization");
  raise_exception_always(&program_error, message.view());
}

void detail::arm_shutdown() noexcept {
  shutdown_armed = true;
}

void (*detail::flush_files_in_place)(std::int64_t deadline) noexcept = nullptr;

void detail::finalize_in_place(std::int64_t deadline) noexcept {
  if (!shutdown_armed || !flush_files_in_place || runtime_finalized.exchange(true)) return;
  if (!platform::lock_program_until(deadline)) return;
  flush_files_in_place(deadline);
  platform::unlock_program();
}

void moxfinal() {
  if (runtime_finalized.exchange(true)) return;
  if (shutdown_armed) finalize_global_list();
}

void set_exit_status(int status) noexcept {
  the_exit_status = status;
}

int exit_status() noexcept {
  return the_exit_status;
}

COINFOLD_IN_PLACE void os_exit(int status) {
  platform::exit_process(status);
}

}  // namespace coinfold::runtime
