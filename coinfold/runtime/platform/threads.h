// The host's thread services for the run time: the program-wide lock and
// the claim on the end of the process.
#pragma once

#include <cstdint>

namespace coinfold::runtime::platform {

// The one program-wide lock. It is recursive: the thread that holds it may
// take it again, as the shutdown walk does when it closes each file.
void lock_program() noexcept;
void unlock_program() noexcept;

// Claims the end of the process for the calling thread. The first thread to
// call it goes on, and so does that thread when it calls again; any other
// thread waits here for good, since the first is about to end the process.
void claim_process_end() noexcept;

// For the end of a process where a fault may have left the C library's own
// locks held (platform/faults.h): nothing there may wait without bound for
// a thread that may itself wait for one of those locks. A deadline is a
// point of the monotonic clock in nanoseconds; deadline_after gives the one
// the given number of milliseconds from now.
std::int64_t deadline_after(int milliseconds) noexcept;
// claim_process_end, but a thread that finds the end claimed waits only
// until the deadline for the process to end, and then returns false.
bool claim_process_end_until(std::int64_t deadline) noexcept;
// Takes the program lock, waiting no longer than until the deadline; false
// without it.
bool lock_program_until(std::int64_t deadline) noexcept;
// Sleeps for a short moment before the next try; false, at once, once the
// deadline has passed.
bool pause_until(std::int64_t deadline) noexcept;

}  // namespace coinfold::runtime::platform
