// Processor faults become failures.
#pragma once

namespace coinfold::runtime {

// Installs the fault handlers for the calling thread; start calls it before
// the units are initialised.
void install_SEH_handler();

// Leaves the handlers harmless once the main procedure's frame is gone.
void remove_SEH_handler() noexcept;

}  // namespace coinfold::runtime
