// The program-wide lock and the end-of-process claim on POSIX threads.
#include <pthread.h>
#include <unistd.h>

#include <atomic>

#include <coinfold/runtime/platform/threads.h>

namespace coinfold::runtime::platform {

namespace {

// Statically initialised, so that it serves from the first unit
// initialisation to the last exit handler, and never destroyed.
pthread_mutex_t program_lock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

// Each thread is known by the address of its own copy of this byte.
thread_local char thread_mark;
std::atomic<const char*> process_ender{nullptr};

}  // namespace

void lock_program() noexcept {
  pthread_mutex_lock(&program_lock);
}

void unlock_program() noexcept {
  pthread_mutex_unlock(&program_lock);
}

void claim_process_end() noexcept {
  const char* expected = nullptr;
  if (process_ender.compare_exchange_strong(expected, &thread_mark) || expected == &thread_mark)
    return;
  for (;;) pause();
}

}  // namespace coinfold::runtime::platform
