// A stdio stream over fixed contents whose reads fail or come short at
// chosen calls, the way a device, a non-blocking descriptor or a signal
// makes them: for checking interrupted and failed reads against the same
// reads of the clean bytes. Plain C++, so that the fuzzers can use it too.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace coinfold::testing {

// What one call of the stream's read function does: fail with error in
// errno and deliver nothing, or deliver at most `most` bytes (0: as many as
// it was asked for).
struct read_call {
  int error = 0;
  std::size_t most = 0;
};

inline read_call fails_with(int error) {
  return {error, 0};
}
inline read_call at_most(std::size_t n) {
  return {0, n};
}

// The behaviour of each call of the read function, numbered from 0.
using read_plan = std::function<read_call(std::size_t call)>;

// The calls in order, then plain reads.
inline read_plan in_order(std::vector<read_call> calls) {
  return [calls = std::move(calls)](std::size_t k) {
    return k < calls.size() ? calls[k] : read_call{};
  };
}

namespace faulty_detail {

struct cookie {
  std::string contents;
  read_plan plan;
  std::size_t pos = 0;
  std::size_t calls = 0;
};

inline ssize_t read(void* c, char* buffer, std::size_t size) {
  auto* s = static_cast<cookie*>(c);
  const read_call call = s->plan ? s->plan(s->calls++) : read_call{};
  if (call.error != 0) {
    errno = call.error;
    return -1;
  }
  std::size_t n = std::min(size, s->contents.size() - s->pos);
  if (call.most != 0) n = std::min(n, call.most);
  std::memcpy(buffer, s->contents.data() + s->pos, n);
  s->pos += n;
  return static_cast<ssize_t>(n);
}

inline int close(void* c) {
  delete static_cast<cookie*>(c);
  return 0;
}

}  // namespace faulty_detail

// A read-only stream over contents whose reads follow plan; fclose releases
// it. A plan that fails forever makes every read fail.
inline std::FILE* faulty_stream(std::string contents, read_plan plan) {
  auto* c = new faulty_detail::cookie{std::move(contents), std::move(plan)};
  std::FILE* s =
      ::fopencookie(c, "r", {faulty_detail::read, nullptr, nullptr, faulty_detail::close});
  if (!s) delete c;
  return s;
}

}  // namespace coinfold::testing
