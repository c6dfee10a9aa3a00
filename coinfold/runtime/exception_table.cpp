/*
 * Keeps the registered exception identities in a chained hash table and sets up the six predefined
 * ones. Identities in a bucket are linked through their own htable_ptr, so registering one
 * allocates nothing. The public functions that read or change the table hold a task_lock
 * throughout, while lookup leaves that to its caller. initialize_exception_table empties the
 * buckets, so identities registered before it runs are no longer found.
 */
#include <coinfold/runtime/internal/exception_table.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include <coinfold/runtime/internal/system_lock.h>

namespace coinfold::runtime {

namespace {

// length counts the closing NUL: the 16 characters of CONSTRAINT_ERROR are passed as 17.
constexpr exception_data predefined(const char* name, std::uint32_t length, bool others = false) {
  return {others, 'A', length, name, nullptr, 0, nullptr};
}

// Bucket k (1 .. 37) is htable[k - 1].
exception_id htable[htable_size];

bool same_name(const exception_data& e, std::string_view name) {
  return e.name_length == name.size() + 1 &&
         std::memcmp(e.full_name, name.data(), name.size()) == 0;
}

exception_id lookup(std::string_view name) {
  for (exception_id e = htable[hash(name) - 1]; e; e = e->htable_ptr)
    if (same_name(*e, name)) return e;
  return nullptr;
}

}  // namespace

exception_data constraint_error = predefined("CONSTRAINT_ERROR", 17);
exception_data numeric_error = predefined("NUMERIC_ERROR", 14);
exception_data program_error = predefined("PROGRAM_ERROR", 14);
exception_data storage_error = predefined("STORAGE_ERROR", 14);
exception_data tasking_error = predefined("TASKING_ERROR", 14);
exception_data _abort_signal = predefined("_ABORT_SIGNAL", 14, true);

// XOR ignores order, so names made of the same characters share a bucket. AB gives 0x41 ^ 0x42 = 3
// and so bucket 4.
int hash(std::string_view full_name) noexcept {
  unsigned char h = 0;
  for (char c : full_name) h ^= static_cast<unsigned char>(c);
  return h % htable_size + 1;
}

// Puts e at the head of its bucket without looking for duplicates, so it hides an older identity
// of the same name from lookup. e must not be linked already: registering the head of a chain
// again would make it point to itself.
void register_exception(exception_id e) noexcept {
  task_lock lock;
  int k = hash(std::string_view(e->full_name, e->name_length - 1)) - 1;
  e->htable_ptr = htable[k];
  htable[k] = e;
}

// The lookup and the insertion are one step under the lock, so that two
// threads that create the same name at once get one identity.
exception_id internal_exception(std::string_view name, bool create_if_absent) {
  task_lock lock;
  if (exception_id e = lookup(name)) return e;
  if (!create_if_absent) return nullptr;
  // Created identities live for the rest of the run: handlers may hold them.
  std::unique_ptr<char[]> copy(new char[name.size() + 1]);
  std::copy_n(name.data(), name.size(), copy.get());
  copy[name.size()] = '\0';
  auto* e = new exception_data{
      false, 'A', static_cast<std::uint32_t>(name.size() + 1), copy.get(), nullptr, 0, nullptr};
  // The name is given up only now, so that it is freed if creating the record throws.
  copy.release();
  // Locks again on the same thread, so task_lock has to allow nesting.
  register_exception(e);
  return e;
}

int registered_exceptions_count() noexcept {
  task_lock lock;
  int n = 0;
  for (exception_id head : htable)
    for (exception_id e = head; e; e = e->htable_ptr) ++n;
  return n;
}

// Returns the last index filled, not a count: -1 when nothing was stored, 1 when a list of two is
// full. Entries beyond the list are dropped.
int get_registered_exceptions(std::span<exception_id> list) noexcept {
  task_lock lock;
  int last = -1;
  for (exception_id head : htable)
    for (exception_id e = head; e; e = e->htable_ptr) {
      if (last + 1 >= static_cast<int>(list.size())) return last;
      list[static_cast<std::size_t>(++last)] = e;
    }
  return last;
}

void initialize_exception_table() noexcept {
  task_lock lock;
  for (exception_id& head : htable) head = nullptr;
  register_exception(&_abort_signal);
  register_exception(&tasking_error);
  register_exception(&storage_error);
  register_exception(&program_error);
  register_exception(&numeric_error);
  register_exception(&constraint_error);
}

}  // namespace coinfold::runtime
