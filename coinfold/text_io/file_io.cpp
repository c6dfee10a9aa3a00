/*
 * Opens, closes, resets and deletes files through control blocks laid over C streams, and moves
 * bytes to and from them. An open folds the form to lower case, resolves the name, shares an
 * existing stream or makes one, and links a filled block into open_files; close takes the block
 * out again and passes the stream on if another block still uses it. The chain and the list of
 * temporary files belong to the whole process and are guarded by runtime::task_lock. Shutdown
 * reaches them only once initialize_file_io_unit has run. read_buf and write_buf test neither for
 * a null file nor for its mode; check_read_status and check_write_status do that.
 */
#include <coinfold/text_io/file_io.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/internal/file_services.h>
#include <coinfold/runtime/internal/out_of_memory.h>
#include <coinfold/runtime/internal/system_lock.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/runtime/shutdown.h>
#include <coinfold/runtime/startup.h>
#include <coinfold/text_io/internal/text_io_impl.h>

namespace coinfold::text_io {

namespace host = runtime::host;

// Head of a doubly linked chain, newest block first. Walks and changes here run under task_lock;
// flush_files_in_place takes no lock itself and relies on its caller holding it.
afcb* open_files = nullptr;
temp_file_record* temp_files = nullptr;

namespace {

// Being noreturn, it lets functions such as shared_parameter and form_boolean end in a raise
// without a value to return.
[[noreturn]] void raise(runtime::exception_data& id, const char* message) {
  runtime::raise_exception_always(&id, message);
}

constexpr const char* no_memory_for_name = "out of memory for a file name";

// Closes every open file, newest first, then removes the temporary files.
// A failure while closing stops the walk and leaves the rest open.
class file_io_clean_up_type final : public runtime::finalizable {
 public:
  // The lock is held over the whole walk and close takes it again, so it has to be one that the
  // same thread can nest.
  void finalize() override {
    runtime::task_lock lock;
    for (afcb* p = open_files; p;) {
      // Read before the close, which may free the block. The separate variable file is there
      // because close sets its argument to null.
      afcb* next = p->next;
      afcb* file = p;
      close(file);
      p = next;
    }
    while (temp_files) {
      temp_file_record* record = temp_files;
      host::unlink(record->name.c_str());
      temp_files = record->next;
      delete record;
    }
  }
};

file_io_clean_up_type file_io_clean_up_object;

// The end of a process in place: with the program lock held, every open
// file is flushed as it stands and every temporary file removed, without a
// close, and so without freeing anything.
void flush_files_in_place(std::int64_t deadline) noexcept {
  for (afcb* p = open_files; p; p = p->next) p->afcb_flush_in_place(deadline);
  for (const temp_file_record* record = temp_files; record; record = record->next)
    host::unlink(record->name.c_str());
}

void initialize_unit() {
  runtime::register_for_shutdown(file_io_clean_up_object, runtime::final_link::single);
  // The in-place end of a process gets at the files through this pointer, apart from the shutdown
  // list used by the ordinary end.
  runtime::detail::flush_files_in_place = flush_files_in_place;
}

// The stored length counts the final NUL, so a length of 8 gives a view of 7 characters. Length 0
// is a block whose string was never set; subtracting from it would wrap round to a huge size.
std::string_view stored(const char* s, std::size_t length) noexcept {
  return length == 0 ? std::string_view{} : std::string_view{s, length - 1};
}

// The caller holds the lock. A block with no predecessor is the head, so open_files itself moves
// on.
void unchain(afcb* file) noexcept {
  if (file->prev)
    file->prev->next = file->next;
  else
    open_files = file->next;
  if (file->next) file->next->prev = file->prev;
  file->next = nullptr;
  file->prev = nullptr;
}

// A stream given to an earlier open of the same file with shared=yes stays
// open while that block is still in the chain: the block that shares it, or
// null.
afcb* stream_sharer(const afcb* file) noexcept {
  if (file->shared_status != shared_status_type::yes) return nullptr;
  // The closing block is still in the chain at this point, since close unchains it later, and must
  // not be found as its own sharer.
  for (afcb* p = open_files; p; p = p->next)
    if (p != file && p->stream == file->stream) return p;
  return nullptr;
}

// A regular file that an open makes its stream for reads and writes through
// a buffer of this size, which the block owns and which goes with the stream
// to a block that shares it when the owner closes first. Where the buffer
// cannot be had, the stream keeps the C library's own; a stream the caller
// hands in, or one shared with an earlier open, is never changed.
constexpr std::size_t own_buffer_size = 64 * 1024;

void give_own_buffer(afcb* block) noexcept {
  if (!block->is_regular_file) return;
  char* const buffer = static_cast<char*>(std::malloc(own_buffer_size));
  // The block takes ownership only if setvbuf accepts the buffer; otherwise it is freed here and
  // stream_buffer stays null, which close can free harmlessly.
  if (buffer && std::setvbuf(block->stream, buffer, host::iofbf, own_buffer_size) == 0)
    block->stream_buffer = buffer;
  else
    std::free(buffer);
}

// The form, copied and folded to lower case, with its NUL.
std::unique_ptr<char[]> lower_case_form(std::string_view form) {
  std::unique_ptr<char[]> s = runtime::allocating(
      "out of memory for a form string", [&] { return std::make_unique<char[]>(form.size() + 1); });
  for (std::size_t i = 0; i < form.size(); ++i) {
    char c = form[i];
    // Only the ASCII letters A to Z are folded, whatever the locale; other bytes are kept as they
    // are.
    s[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  s[form.size()] = '\0';
  return s;
}

// For "shared=yes" the span is 7 to 10 and the value "yes". A missing parameter gives none, which
// differs from an explicit "no": none makes a second open of the same file fail, while "no" gives
// it a stream of its own.
shared_status_type shared_parameter(std::string_view form) {
  form_span v = form_parameter(form, "shared");
  if (v.start == 0) return shared_status_type::none;
  std::string_view value = form.substr(v.start, v.stop - v.start);
  if (value == "yes") return shared_status_type::yes;
  if (value == "no") return shared_status_type::no;
  raise(runtime::use_error, "s-fileio:772");
}

// name is a file just created: without memory to note it, it is removed
// again, so that nothing is left behind that shutdown would not delete.
void add_temp_file(const char* name) {
  temp_file_record* record = nullptr;
  try {
    auto made = std::make_unique<temp_file_record>();
    made->name = name;
    // Released only after the name is copied, so a copy that runs out of memory frees the record
    // too and leaves record null for the test below.
    record = made.release();
  } catch (const std::bad_alloc&) {
  }
  if (!record) {
    host::unlink(name);
    runtime::raise_out_of_memory(no_memory_for_name);
  }
  runtime::task_lock lock;
  record->next = temp_files;
  temp_files = record;
}

// Closes the stream an open made itself when the open fails after it.
struct opened_stream {
  std::FILE* stream = nullptr;
  // The pointer stays null for a stream that was handed in or shared, and open clears it once a
  // block owns the stream, so neither is closed here.
  ~opened_stream() {
    if (stream) std::fclose(stream);
  }
};

// The stream of a block already open on full_name, when both opens share.
// Sharing with a block that gave no "shared" parameter, or without giving
// one, is refused.
std::FILE* shared_stream(const char* full_name, std::size_t length, shared_status_type shared) {
  bool refused = false;
  std::FILE* stream = nullptr;
  {
    runtime::task_lock lock;
    for (const afcb* p = open_files; p && !stream && !refused; p = p->next) {
      // Both lengths include the NUL and are compared first, so memcmp reads within both strings.
      if (p->name_length != length || std::memcmp(p->name, full_name, length) != 0) continue;
      if (shared == shared_status_type::none || p->shared_status == shared_status_type::none)
        refused = true;
      else if (shared == shared_status_type::yes && p->shared_status == shared_status_type::yes)
        stream = p->stream;
    }
  }
  // Raised after the locked scope has ended, so the lock is not held while the failure is raised.
  if (refused) raise(runtime::use_error, "s-fileio:867");
  return stream;
}

}  // namespace

// The unit's part of the library's one registration: the clean-up of the temporary files at
// shutdown.
void impl::initialize_file_io_unit() {
  initialize_unit();
}

void check_file_open(const afcb* file) {
  if (!file) raise(runtime::status_error, "s-fileio:163");
}

// An inout_file passes both this check and check_write_status.
void check_read_status(const afcb* file) {
  if (!file) raise(runtime::status_error, "s-fileio:174");
  if (file->mode == out_file || file->mode == append_file)
    raise(runtime::mode_error, "s-fileio:176");
}

void check_write_status(const afcb* file) {
  if (!file) raise(runtime::status_error, "s-fileio:187");
  if (file->mode == in_file) raise(runtime::mode_error, "s-fileio:189");
}

// Adding at the head is what gives the newest-first order of the shutdown walk.
void chain_file(afcb* file) noexcept {
  runtime::task_lock lock;
  file->next = open_files;
  file->prev = nullptr;
  if (open_files) open_files->prev = file;
  open_files = file;
}

// fopen_mode gives append files "r+" or "w+", not "a", so the stream starts at offset 0 and the
// first write would overwrite the beginning without this seek.
void append_set(afcb* file) {
  if (file->mode == append_file && std::fseek(file->stream, 0, SEEK_END) != 0)
    raise(runtime::device_error, "s-fileio:123");
}

void close(afcb*& file) {
  check_file_open(file);
  afcb* const block = file;
  // Runs while the stream is still open, as the concrete kind may have output to finish. If it
  // raises, the block stays in the chain and file is unchanged.
  block->afcb_close();
  bool close_failed = false;
  {
    runtime::task_lock lock;
    if (!block->is_system_file && block->stream) {
      if (afcb* const sharer = stream_sharer(block)) {
        if (block->stream_buffer) {
          // The stream goes on using this buffer, so ownership moves to the surviving block and
          // the free below then sees null.
          sharer->stream_buffer = block->stream_buffer;
          block->stream_buffer = nullptr;
        }
      } else {
        close_failed = std::fclose(block->stream) != 0;
      }
    }
    // Must follow fclose, which writes out what the buffer still holds.
    std::free(block->stream_buffer);
    block->stream_buffer = nullptr;
    unchain(block);
    // The blocks of system files and their strings are not on the heap to be freed; they are only
    // unchained.
    if (!block->is_system_file) {
      free_stored_string(block->name);
      free_stored_string(block->form);
      block->afcb_free();
    }
  }
  file = nullptr;
  // Raised last, when the block is gone and file is null, so a caller that handles the failure
  // holds no dangling pointer.
  if (close_failed) raise(runtime::device_error, "s-fileio:272");
}

void delete_file(afcb*& file) {
  check_file_open(file);
  if (!file->is_regular_file) raise(runtime::use_error, "s-fileio:292");
  // Copied because close frees the stored name that unlink needs afterwards.
  const std::string name = runtime::allocating(
      no_memory_for_name, [&] { return std::string(stored(file->name, file->name_length)); });
  close(file);
  if (host::unlink(name.c_str()) != 0) raise(runtime::use_error, "s-fileio:306");
}

void reset(afcb*& file, file_mode mode) {
  check_file_open(file);
  // A name length of 1 is the NUL alone, as for a stream handed in without a name; there is
  // nothing to reopen by.
  if (file->shared_status == shared_status_type::yes || file->name_length <= 1 ||
      file->is_system_file || !file->is_regular_file)
    raise(runtime::use_error, "s-fileio:1035");
  // Rewinding is enough when the mode stays a reading one. An out_file has to be reopened to be
  // truncated, and an append_file goes on to append_set.
  if (mode == file->mode && (mode == in_file || mode == inout_file)) {
    std::rewind(file->stream);
    return;
  }
  char fopstr[4];
  // creat is false, so going back to in_file or inout_file uses "r" or "r+" and keeps the contents
  // just written.
  fopen_mode(mode, file->is_text_file, false, file->access_method, fopstr);
  std::FILE* reopened = std::freopen(file->name, fopstr, file->stream);
  if (!reopened) {
    host::release_failed_reopen(file->stream);
    // freopen closes the old stream even when it fails; with null here, close skips its own fclose
    // and still frees the block.
    file->stream = nullptr;
    close(file);
    raise(runtime::use_error, "s-fileio:1058");
  }
  // Set before append_set, which looks at the block's mode.
  file->mode = mode;
  append_set(file);
}

void reset(afcb*& file) {
  // Needed here as well, because file->mode is read before the other reset can check for null.
  check_file_open(file);
  reset(file, file->mode);
}

void flush(afcb* file) {
  check_write_status(file);
  if (std::fflush(file->stream) != 0) raise(runtime::device_error, "s-fileio:394");
}

std::string_view name(const afcb* file) {
  if (!file) raise(runtime::status_error, "s-fileio:677");
  return stored(file->name, file->name_length);
}

std::string_view form(const afcb* file) {
  if (!file) raise(runtime::status_error, "s-fileio:497");
  return stored(file->form, file->form_length);
}

file_mode mode(const afcb* file) {
  if (!file) raise(runtime::status_error, "s-fileio:664");
  return file->mode;
}

void make_unbuffered(afcb* file) {
  std::setvbuf(file->stream, nullptr, host::ionbf, 0);
}

// With a null buffer the C library provides its own and may treat the size as a mere hint. The
// result is ignored, so a refusal leaves the buffering as it was.
void make_line_buffered(afcb* file, std::size_t buffer_size) {
  std::setvbuf(file->stream, nullptr, host::iolbf, buffer_size);
}

void make_buffered(afcb* file, std::size_t buffer_size) {
  std::setvbuf(file->stream, nullptr, host::iofbf, buffer_size);
}

void write_buf(afcb* file, const void* buffer, std::size_t size) {
  // The whole buffer is written as one item, so a partial write counts as zero items and raises.
  // Size 0 is excepted, as an empty item may also count as zero.
  if (host::put_bytes(buffer, size, 1, file->stream) != 1 && size != 0)
    raise(runtime::device_error, "s-fileio:1083");
}

// Reads exactly size bytes or raises. With size 8, no bytes left gives end_error and 3 bytes left
// gives data_error; a stream error takes precedence over both.
void read_buf(afcb* file, void* buffer, std::size_t size) {
  std::size_t k = std::fread(buffer, 1, size, file->stream);
  if (k == size) return;
  if (std::ferror(file->stream)) raise(runtime::device_error, "s-fileio:980");
  if (k == 0) raise(runtime::end_error, "s-fileio:983");
  raise(runtime::data_error, "s-fileio:986");
}

// A short read is no failure here: count tells how much came. Bytes read before a stream error are
// still delivered, and device_error is raised only when there are none.
void read_buf(afcb* file, void* buffer, std::size_t size, std::size_t& count) {
  count = std::fread(buffer, 1, size, file->stream);
  if (count == 0 && std::ferror(file->stream)) raise(runtime::device_error, "s-fileio:1001");
}

// The longest result is two characters, a translation letter and the NUL, such as "w+b", which
// just fills the four bytes.
void fopen_mode(file_mode mode, bool text, bool creat, char access_method,
                char (&fopstr)[4]) noexcept {
  const char* base;
  switch (mode) {
    case in_file:
      base = creat ? "w+" : "r";
      break;
    case out_file:
      // "r+" keeps the existing contents for access method 'D'; "w" truncates the file.
      base = (access_method == 'D' && !creat) ? "r+" : "w";
      break;
    default:
      base = creat ? "w+" : "r+";
      break;
  }
  std::size_t n = std::strlen(base);
  std::memcpy(fopstr, base, n);
  if (host::text_translation_required) fopstr[n++] = text ? 't' : 'b';
  fopstr[n] = '\0';
}

// Returns the value's start and stop offsets for the first match. In "wcem=8,shared=no" the
// keyword "shared" gives 14 and 16. Since a match starts past the keyword and its '=', a start of
// 0 can stand for an absent parameter.
form_span form_parameter(std::string_view form, std::string_view keyword) noexcept {
  if (keyword.empty()) return {};
  for (std::size_t j = keyword.size(); j < form.size(); ++j) {
    if (form[j] != '=' || form.substr(j - keyword.size(), keyword.size()) != keyword) continue;
    std::size_t stop = j + 1;
    while (stop < form.size() && form[stop] != ',' && form[stop] != '\0') ++stop;
    return {j + 1, stop};
  }
  return {};
}

bool form_boolean(std::string_view form, std::string_view keyword, bool default_value) {
  form_span v = form_parameter(form, keyword);
  if (v.start == 0) return default_value;
  // Only the first letter decides. A '=' at the very end puts start at form.size(), which reads as
  // NUL and raises use_error.
  char c = v.start < form.size() ? form[v.start] : '\0';
  if (c == 'y') return true;
  if (c == 'n') return false;
  raise(runtime::use_error, "s-fileio:528");
}

int form_integer(std::string_view form, std::string_view keyword, int default_value) {
  form_span v = form_parameter(form, keyword);
  if (v.start == 0) return default_value;
  int value = 0;
  for (std::size_t i = v.start; i < v.stop; ++i) {
    char c = form[i];
    if (c < '0' || c > '9') raise(runtime::use_error, "s-fileio:556");
    value = value * 10 + (c - '0');
    // Tested after each digit, so value is at most 999999 before the next multiplication and
    // cannot overflow an int.
    if (value > 999'999) raise(runtime::use_error, "s-fileio:562");
  }
  return value;
}

// dummy serves only to allocate a block of the right concrete kind. file is assigned in the last
// step, so it stays null if anything before that raises.
void open(afcb*& file, afcb& dummy, file_mode mode, std::string_view name, std::string_view form,
          char access_method, bool creat, bool text, std::FILE* stream) {
  if (file) raise(runtime::status_error, "s-fileio:738");
  std::unique_ptr<char[]> formstr = lower_case_form(form);
  std::string_view lower_form{formstr.get(), form.size()};
  // Parsed before any file is touched, so a bad shared value creates nothing.
  shared_status_type shared = shared_parameter(lower_form);
  bool temporary = name.empty();

  std::unique_ptr<const char[]> full;
  std::size_t full_length = 0;
  opened_stream made;
  bool made_here = false;
  if (stream) {
    full.reset(runtime::allocating(no_memory_for_name, [&] { return new_stored_string(name); }));
    full_length = name.size() + 1;
  } else {
    char namestr[host::max_path_len + 1];
    if (temporary) {
      if (!creat) raise(runtime::name_error, "s-fileio:792");
      host::tmp_name(namestr);
      if (namestr[0] == '\0') raise(runtime::use_error, "s-fileio:798");
      // Noted at once, so that the file is still removed at shutdown if a later step of this open
      // fails.
      add_temp_file(namestr);
    } else {
      if (name.size() > static_cast<std::size_t>(host::max_path_len))
        raise(runtime::name_error, "s-fileio:819");
      std::memcpy(namestr, name.data(), name.size());
      namestr[name.size()] = '\0';
    }
    char fullname[host::max_path_len + 1];
    host::full_name(namestr, fullname);
    if (fullname[0] == '\0') raise(runtime::use_error, "s-fileio:831");
    full_length = std::strlen(fullname) + 1;
    // With shared=no the chain is not searched, and the file gets its own stream even if it is
    // already open.
    if (shared != shared_status_type::no) stream = shared_stream(fullname, full_length, shared);
    if (!stream) {
      char fopstr[4];
      fopen_mode(mode, text, creat, access_method, fopstr);
      // A "w" mode would create a missing file, which an open without creat must not do. The "r"
      // modes need no test, as fopen fails by itself.
      if (!creat && fopstr[0] != 'r' && !host::file_exists(namestr))
        raise(runtime::name_error, "s-fileio:915");
      stream = std::fopen(namestr, fopstr);
      if (!stream) {
        // Tells a missing file, name_error, from one that exists but cannot be opened, use_error.
        if (!host::file_exists(namestr)) raise(runtime::name_error, "s-fileio:935");
        raise(runtime::use_error, "s-fileio:937");
      }
      made.stream = stream;
      made_here = true;
      // A file created through a dangling link has only now a canonical
      // name; the block keeps the one later opens will find.
      char created[host::max_path_len + 1];
      host::full_name(namestr, created);
      if (created[0] != '\0') {
        full_length = std::strlen(created) + 1;
        std::memcpy(fullname, created, full_length);
      }
    }
    full.reset(runtime::allocating(no_memory_for_name, [&] {
      return new_stored_string({fullname, full_length - 1});
    }));
  }

  afcb* block = runtime::allocating("out of memory for a file control block",
                                    [&] { return dummy.afcb_allocate(); });
  // The allocation was the last step that could fail before the block takes over. Until here made,
  // full and formstr clean up after a failure; from here close does.
  made.stream = nullptr;
  block->is_regular_file = host::is_regular_file(host::fileno(stream));
  block->is_system_file = false;
  block->is_text_file = text;
  block->shared_status = shared;
  block->access_method = access_method;
  block->stream = stream;
  block->form = formstr.release();
  block->form_length = form.size() + 1;
  block->name = full.release();
  block->name_length = full_length;
  block->mode = mode;
  block->is_temporary_file = temporary;
  // Comes after is_regular_file is set, which it tests, and before the seek in append_set, since
  // setvbuf has to precede other operations on the stream.
  if (made_here) give_own_buffer(block);
  // The fields are filled by now, because another thread's open may find the block as soon as it
  // is in the chain.
  chain_file(block);
  append_set(block);
  file = block;
}

}  // namespace coinfold::text_io
