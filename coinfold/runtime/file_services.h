// The host's file, stream and terminal services, as the file layer and the
// field scanners above the run time reach them.
//
// The layers above name these as runtime::host::...; only the run time
// includes the platform headers behind them.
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

using platform::lock_stream_until;
using platform::put_byte;
using platform::put_bytes;
using platform::read_bytes;
using platform::read_char;
using platform::read_failed;
using platform::unget_byte;
using platform::unlock_stream;

using platform::buffered_begin;
using platform::buffered_chars;
using platform::buffered_end;
using platform::buffered_input;
using platform::consume_buffered;
using platform::read_pointers;
using platform::shows_read_ahead;
using platform::skip_buffered;
using platform::stream_read_pointers;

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
