/*
 * Opens, closes and resets text files, sets up the three standard files and keeps the current
 * input, output and error files. The file_io operations do the file-level work on a base handle,
 * and the code here carries the result back to the text handle and points the read window at the
 * stream. The current files are pointers that all threads share: set_input and its siblings move
 * them, closing a file clears them, and the forms without a file argument use them. The standard
 * and current files are ready only after initialize_text_io_unit has run.
 */
#include <coinfold/text_io/text_io.h>

#include <cstring>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/runtime/startup.h>

#include <coinfold/text_io/internal/text_io_impl.h>

namespace coinfold::text_io {

namespace host = runtime::host;
using impl::check_output;
using impl::raise;

namespace {

constinit text_afcb standard_in_afcb;
constinit text_afcb standard_out_afcb;
constinit text_afcb standard_err_afcb;

// Stored names carry their NUL, like any name the file layer keeps.
constexpr char in_name[] = "*stdin";
constexpr char out_name[] = "*stdout";
constexpr char err_name[] = "*stderr";
constexpr char null_str[] = "";

// What the reference forms hand out while a current file is closed.
text_afcb* const no_file = nullptr;

// The file-level operations of file_io work on afcb handles; the text
// handle follows what they leave in theirs, also when they fail.
template <class Operation>
void on_base_handle(text_afcb*& file, Operation operation) {
  // A text_afcb* cannot bind to an afcb*&, so the operation works on a local copy. The casts back
  // need that copy to be null or still point to a text_afcb.
  afcb* base = file;
  try {
    operation(base);
  } catch (...) {
    file = static_cast<text_afcb*>(base);
    throw;
  }
  file = static_cast<text_afcb*>(base);
}

void open_text(text_afcb*& file, file_mode mode, std::string_view name, std::string_view form,
               bool creat, std::FILE* stream) {
  // Only tells open which kind of block to make, which is what lets the result be cast to
  // text_afcb* below. When open throws, file keeps its old value.
  text_afcb dummy;
  afcb* base = file;
  open(base, dummy, mode, name, form, 'T', creat, true, stream);
  file = static_cast<text_afcb*>(base);
  // The block holds its own handle so that the reference forms have a lasting object to refer to.
  file->self = file;
  impl::attach_window(file);
}

void restart(text_afcb* file) noexcept {
  file->page = 1;
  file->line = 1;
  file->col = 1;
  file->line_length = 0;
  file->page_length = 0;
  file->before_lm = false;
  file->before_lm_pm = false;
  // Comes after the flags are cleared, since a pending line terminator had closed the window.
  impl::attach_window(file);
}

// Name must outlive the block, which keeps the pointer and no copy. The length includes the NUL,
// so "*stdin" gives 7.
void fill_standard(text_afcb& block, std::FILE* stream, const char* name, std::size_t name_length,
                   file_mode mode) {
  block.stream = stream;
  block.name = name;
  block.name_length = name_length;
  block.form = null_str;
  block.form_length = 0;
  block.mode = mode;
  block.is_regular_file = host::is_regular_file(host::fileno(stream));
  block.is_temporary_file = false;
  block.is_system_file = true;
  block.is_text_file = true;
  block.access_method = 'T';
  block.self = &block;
  impl::attach_window(&block);
}

void initialize_unit() {
  // Blocks are reset before they are filled and chained; a reset after that would wipe what those
  // steps stored.
  standard_in_afcb = text_afcb{};
  standard_out_afcb = text_afcb{};
  standard_err_afcb = text_afcb{};
  current_in = standard_in;
  current_out = standard_out;
  current_err = standard_err;

  fill_standard(standard_err_afcb, stderr, err_name, sizeof err_name, out_file);
  fill_standard(standard_in_afcb, stdin, in_name, sizeof in_name, in_file);
  fill_standard(standard_out_afcb, stdout, out_name, sizeof out_name, out_file);
  chain_file(standard_in);
  chain_file(standard_out);
  chain_file(standard_err);
  make_unbuffered(standard_out);
  make_unbuffered(standard_err);
}

}  // namespace

// The unit's part of the library's one registration: the standard files and the current files.
void impl::initialize_text_io_unit() {
  initialize_unit();
}

text_afcb* standard_in = &standard_in_afcb;
text_afcb* standard_out = &standard_out_afcb;
text_afcb* standard_err = &standard_err_afcb;
text_afcb* current_in = nullptr;
text_afcb* current_out = nullptr;
text_afcb* current_err = nullptr;

namespace impl {

constinit thread_local const text_afcb* locked_standard_file = nullptr;

[[noreturn]] void raise(runtime::exception_data& id, const char* message) {
  runtime::raise_exception_always(&id, message);
}

void check_output(const text_afcb* file) {
  if (!file) [[unlikely]]
    raise(runtime::status_error, "s-fileio:187");
  if (file->mode == in_file) [[unlikely]]
    raise(runtime::mode_error, "s-fileio:189");
}

// The counters stop at count_last: an operation that would carry one past
// it fails before it writes anything.
void check_room(count counter, std::size_t growth) {
  // Comparing with the room left avoids an overflowing sum: at count_last - 2 a growth of 2 passes
  // and 3 fails. The counter must not be above count_last, or the cast would turn a negative room
  // into a huge one.
  if (growth > static_cast<std::size_t>(count_last - counter)) [[unlikely]]
    raise(runtime::layout_error, "count overflow");
}

}  // namespace impl

// The control block's operations.

afcb* text_afcb::afcb_allocate() {
  return new text_afcb;
}

void text_afcb::afcb_close() {
  // One file can be current in several roles, so each is tested. They are cleared before
  // terminate_line, so a failure there leaves no current file pointing at this block.
  if (current_in == this) current_in = nullptr;
  if (current_out == this) current_out = nullptr;
  if (current_err == this) current_err = nullptr;
  terminate_line(this);
}

void text_afcb::afcb_free() {
  // Pairs with the new in afcb_allocate; the standard blocks have static storage and must not come
  // here.
  delete this;
}

// A column past 1 means that a character went to the stream since its last
// line end, so the stream has its buffer and the line end needs no memory.
// The counters are left alone: the process is ending.
void text_afcb::afcb_flush_in_place(std::int64_t deadline) noexcept {
  // When the lock is not gained by the deadline the stream is left as it is, so shutdown does not
  // hang on it.
  if (mode == in_file || !stream || !host::lock_stream_until(stream, deadline)) return;
  if (col != 1) host::put_byte(LM, stream);
  ::fflush_unlocked(stream);
  host::unlock_stream(stream);
}

// Opening and closing.

void create(text_afcb*& file, file_mode mode, std::string_view name, std::string_view form) {
  open_text(file, mode, name, form, true, nullptr);
}

void open(text_afcb*& file, file_mode mode, std::string_view name, std::string_view form) {
  open_text(file, mode, name, form, false, nullptr);
}

void open(text_afcb*& file, file_mode mode, std::FILE* stream, std::string_view form,
          std::string_view name) {
  // This overload takes form before name, while open_text takes name first; both are string_views,
  // so a swap would compile.
  open_text(file, mode, name, form, false, stream);
}

void close(text_afcb*& file) {
  // Since base is an afcb*, the call picks the file_io overload and not this function again.
  on_base_handle(file, [](afcb*& base) { close(base); });
}

void delete_file(text_afcb*& file) {
  on_base_handle(file, [](afcb*& base) { delete_file(base); });
}

void reset(text_afcb*& file, file_mode mode) {
  // The null test comes first because a null handle would equal a current file that is closed, and
  // its mode would then be read. The check precedes terminate_line so that a refused change of
  // mode leaves the file untouched.
  if (file && (file == current_in || file == current_out || file == current_err) &&
      file->mode != mode)
    raise(runtime::mode_error, "a-textio:1296");
  terminate_line(file);
  on_base_handle(file, [mode](afcb*& base) { reset(base, mode); });
  restart(file);
}

void reset(text_afcb*& file) {
  terminate_line(file);
  on_base_handle(file, [](afcb*& base) { reset(base); });
  restart(file);
}

// The current and standard files.

text_afcb* current_input() noexcept {
  return current_in;
}
text_afcb* current_output() noexcept {
  return current_out;
}
text_afcb* current_error() noexcept {
  return current_err;
}
text_afcb* standard_input() noexcept {
  return standard_in;
}
text_afcb* standard_output() noexcept {
  return standard_out;
}
text_afcb* standard_error() noexcept {
  return standard_err;
}

void set_input(text_afcb* file) {
  // Checked before the assignment, so a refused file leaves the current one in place.
  check_read_status(file);
  current_in = file;
}

void set_output(text_afcb* file) {
  check_output(file);
  current_out = file;
}

void set_error(text_afcb* file) {
  check_output(file);
  current_err = file;
}

text_afcb* const& current_input_ref() noexcept {
  // Refers to the block's own handle and not to current_in, so a reference already handed out
  // stays with its file when set_input moves on. It is valid only while that block exists.
  return current_in ? current_in->self : no_file;
}
text_afcb* const& current_output_ref() noexcept {
  return current_out ? current_out->self : no_file;
}
text_afcb* const& current_error_ref() noexcept {
  return current_err ? current_err->self : no_file;
}
text_afcb* const& standard_input_ref() noexcept {
  return standard_in;
}
text_afcb* const& standard_output_ref() noexcept {
  return standard_out;
}
text_afcb* const& standard_error_ref() noexcept {
  return standard_err;
}

count line_length(text_afcb* file) {
  check_output(file);
  return file->line_length;
}

count line_length() {
  return line_length(current_out);
}

count page_length(text_afcb* file) {
  check_output(file);
  return file->page_length;
}

count page_length() {
  return page_length(current_out);
}

positive_count col(text_afcb* file) {
  // The lock accepts a null file, so the check can follow it, and a failing check still gives the
  // lock back. The column is read before the lock is released.
  const impl::standard_file_lock lock(file);
  check_file_open(file);
  return file->col;
}

positive_count col() {
  return col(current_out);
}

positive_count line(text_afcb* file) {
  const impl::standard_file_lock lock(file);
  check_file_open(file);
  return file->line;
}

positive_count line() {
  return line(current_out);
}

positive_count page(text_afcb* file) {
  const impl::standard_file_lock lock(file);
  check_file_open(file);
  return file->page;
}

positive_count page() {
  return page(current_out);
}

}  // namespace coinfold::text_io
