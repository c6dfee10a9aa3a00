// The host's thread services for the run time: the program-wide lock and
// the claim on the end of the process.
#pragma once

namespace coinfold::runtime::platform {

// The one program-wide lock. It is recursive: the thread that holds it may
// take it again, as the shutdown walk does when it closes each file.
void lock_program() noexcept;
void unlock_program() noexcept;

// Claims the end of the process for the calling thread. The first thread to
// call it goes on, and so does that thread when it calls again; any other
// thread waits here for good, since the first is about to end the process.
void claim_process_end() noexcept;

}  // namespace coinfold::runtime::platform
