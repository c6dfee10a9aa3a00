// The host's file, stream and terminal services, named for the libraries above the run time.
//
// They are runtime::host::...; this header is shared with the libraries
// that coinfold/runtime/CMakeLists.txt names beside it (SHARES). Those
// include this header alone: the platform headers behind it stay inside the
// run time, as the layering check keeps them.
#pragma once

#include <coinfold/runtime/platform/files.h>
#include <coinfold/runtime/platform/terminal.h>

namespace coinfold::runtime::host {

using platform::constant_eof;
using platform::iofbf;
using platform::iolbf;
using platform::ionbf;
using platform::max_path_len;
using platform::text_translation_required;

using platform::fileno;
using platform::is_regular_file;
using platform::set_binary_mode;
using platform::set_text_mode;

using platform::put_byte;
using platform::put_bytes;
using platform::read_bytes;
using platform::read_char;
using platform::read_failed;
using platform::unget_byte;

using platform::buffered_begin;
using platform::buffered_chars;
using platform::buffered_end;
using platform::buffered_input;
using platform::consume_buffered;
using platform::read_pointers;
using platform::shows_read_ahead;
using platform::skip_buffered;
using platform::stream_read_pointers;

// The lock of a stream, which nests: held across the calls of one operation
// on a stream that threads share, so that the operation reaches it whole.
using platform::lock_stream;
using platform::unlock_stream;
// The same, waiting no longer than until a deadline, for the end of a
// process in place (platform/files.h).
using platform::lock_stream_until;

using platform::buffered_output;
using platform::commit_buffered_output;
using platform::output_window;

using platform::file_exists;
using platform::full_name;
using platform::release_failed_reopen;
using platform::tmp_name;
using platform::unlink;

using platform::is_terminal;
using platform::key_read;
using platform::key_status;
using platform::read_held;
using platform::read_key;

}  // namespace coinfold::runtime::host
