/*
 * Turns a file and line into the site that the storage error names, outside the templates that
 * raise it.
 */
#include <coinfold/money/allocate.h>

#include <coinfold/runtime/exceptions.h>

namespace coinfold::money::detail {

void parts_out_of_memory(const char* file, std::uint_least32_t line) {
  const site at = site::from(source_place::current(file, line));
  runtime::raise_storage_error_msg(at.file, at.line, "out of memory for the parts");
}

}  // namespace coinfold::money::detail
