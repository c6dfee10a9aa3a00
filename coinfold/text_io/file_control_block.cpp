#include <coinfold/text_io/file_control_block.h>

#include <cstring>

#include <coinfold/runtime/startup.h>
#include <coinfold/text_io/internal/text_io_impl.h>

namespace coinfold::text_io {

namespace {

// The collection of heap control blocks. Blocks are freed by close, so it
// has nothing left to do at shutdown.
class afcb_collection final : public runtime::finalizable {
 public:
  void finalize() override {}
};

afcb_collection collection;

// The library's one registration: its units in their order.
void initialize_units() {
  impl::initialize_file_control_block_unit();
  impl::initialize_file_io_unit();
  impl::initialize_text_io_unit();
}

struct registration {
  registration() noexcept {
    runtime::register_unit_initialization(runtime::library_units::text_io, initialize_units);
  }
} const registered;

}  // namespace

void impl::initialize_file_control_block_unit() {
  runtime::register_for_shutdown(collection, runtime::final_link::single);
}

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
