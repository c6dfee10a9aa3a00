// The program-wide lock and the end-of-process claim on POSIX threads.
#include <pthread.h>
#include <time.h>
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

bool try_claim_process_end() noexcept {
  const char* expected = nullptr;
  return process_ender.compare_exchange_strong(expected, &thread_mark) || expected == &thread_mark;
}

std::int64_t now() noexcept {
  timespec t = {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

bool pause_until(std::int64_t deadline) noexcept {
  if (now() >= deadline) return false;
  const timespec pause_time = {0, 1'000'000};
  nanosleep(&pause_time, nullptr);
  return true;
}

void lock_program() noexcept {
  pthread_mutex_lock(&program_lock);
}

void unlock_program() noexcept {
  pthread_mutex_unlock(&program_lock);
}

void claim_process_end() noexcept {
  if (try_claim_process_end()) return;
  for (;;) pause();
}

std::int64_t deadline_after(int milliseconds) noexcept {
  return now() + static_cast<std::int64_t>(milliseconds) * 1'000'000;
}

bool claim_process_end_until(std::int64_t deadline) noexcept {
  if (try_claim_process_end()) return true;
  while (pause_until(deadline)) {
  }
  return false;
}

bool lock_program_until(std::int64_t deadline) noexcept {
  do {
    if (pthread_mutex_trylock(&program_lock) == 0) return true;
  } while (pause_until(deadline));
  return false;
}

}  // namespace coinfold::runtime::platform
