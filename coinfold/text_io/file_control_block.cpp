#include <coinfold/text_io/file_control_block.h>

#include <cstring>

#include <coinfold/runtime/startup.h>

namespace coinfold::text_io {

namespace {

// The collection of heap control blocks. Blocks are freed by close, so it
// has nothing left to do at shutdown.
class afcb_collection final : public runtime::finalizable {
 public:
  void finalize() override {}
};

afcb_collection collection;

void initialize_unit() {
  runtime::register_for_shutdown(collection, runtime::final_link::single);
}

struct registration {
  registration() noexcept {
    runtime::register_unit_initialization(runtime::unit_slot::first, initialize_unit);
  }
} const registered;

}  // namespace

const char* new_stored_string(std::string_view s) {
  char* p = new char[s.size() + 1];
  if (!s.empty()) std::memcpy(p, s.data(), s.size());
  p[s.size()] = '\0';
  return p;
}

void free_stored_string(const char* s) noexcept {
  delete[] s;
}

}  // namespace coinfold::text_io
