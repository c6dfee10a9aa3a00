// The registry of failure identities by full name: 37 buckets, XOR hash.
#pragma once

#include <span>
#include <string_view>

#include <coinfold/runtime/exception_data.h>

namespace coinfold::runtime {

inline constexpr int htable_size = 37;

// Bucket 1 .. 37 of a NUL-free full name.
int hash(std::string_view full_name) noexcept;

void register_exception(exception_id e) noexcept;

// Looks the name up; creates and registers a new identity when asked.
exception_id internal_exception(std::string_view name, bool create_if_absent = true);

int registered_exceptions_count() noexcept;

// Fills list from its first element in registry order; returns the index of
// the last element filled, -1 when none.
int get_registered_exceptions(std::span<exception_id> list) noexcept;

// Empties the table and registers the predefined identities.
void initialize_exception_table() noexcept;

}  // namespace coinfold::runtime
