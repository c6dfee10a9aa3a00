#include "runtime/fault_map.h"

namespace coinfold::runtime {

void install_SEH_handler() {}
void remove_SEH_handler() noexcept {}

}  // namespace coinfold::runtime
