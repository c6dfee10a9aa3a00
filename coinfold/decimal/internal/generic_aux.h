// Fields on text files: a field is never split across two lines on output,
// and is collected character by character into a work buffer on input.
#pragma once

#include <span>
#include <string_view>

#include <coinfold/conversions/characters.h>
#include <coinfold/conversions/decimal_strings.h>
#include <coinfold/conversions/field.h>

namespace coinfold::text_io {
class text_afcb;
class field_reading;
}  // namespace coinfold::text_io

namespace coinfold::decimal {

// Checks that file is open for output and, on a file with a bounded line,
// ends the line first when a field of length characters would pass its end.
void check_on_one_line(text_io::text_afcb* file, long long length);

// Writes text as one field at the current column.
void put_item(text_io::text_afcb* file, std::string_view text);

// Field input.
//
// The loaders take characters through a text_io::field_reading of the file,
// which can give back all that a field took when a read fails on the way,
// and append them to buf through ptr, the index of the last character
// stored: -1 while buf is empty. A character taken when buf is full is not
// stored and ptr becomes buf.size(), which marks a field longer than its
// buffer; ptr never goes beyond that. Every character taken adds 1 to the
// file's column; a character that does not fit the field is given back to
// the file.

// The stream's characters as codes 0 .. 255, or text_io::eof_char, with no
// check and no change of the column. getc fails with device_error
// "a-tigeau:101" on a read error, ungetc with "a-tigeau:471" when the push
// back fails (it does nothing for eof_char), nextc with "a-tigeau:401".
int getc(text_io::text_afcb* file);
void ungetc(int ch, text_io::text_afcb* file);
int nextc(text_io::text_afcb* file);

// Passes over blanks and line and page terminators (counting them) up to the
// next other character, which stays in the file; end_error at the end.
void load_skip(text_io::field_reading& in);

// Takes up to width characters, fewer when a line terminator (left in the
// file) or the end of the file comes first.
void load_width(text_io::field_reading& in, field width, std::span<char> buf, int& ptr);

// Takes the next character if it is c1 (or c2); loaded says whether it did.
void load(text_io::field_reading& in, std::span<char> buf, int& ptr, char c1);
void load(text_io::field_reading& in, std::span<char> buf, int& ptr, char c1, bool& loaded);
void load(text_io::field_reading& in, std::span<char> buf, int& ptr, char c1, char c2);
void load(text_io::field_reading& in, std::span<char> buf, int& ptr, char c1, char c2,
          bool& loaded);

// Takes a run of digits 0 .. 9 with single underscores after digits.
void load_digits(text_io::field_reading& in, std::span<char> buf, int& ptr);
void load_digits(text_io::field_reading& in, std::span<char> buf, int& ptr, bool& loaded);

// The same over 0 .. 9, A .. F and a .. f.
void load_extended_digits(text_io::field_reading& in, std::span<char> buf, int& ptr);
void load_extended_digits(text_io::field_reading& in, std::span<char> buf, int& ptr, bool& loaded);

// Stores ch after ptr (when there is room) and adds 1 to the column.
void store_char(text_io::field_reading& in, int ch, std::span<char> buf, int& ptr);

// After a scan of buf from its start to stop that left ptr past the literal:
// nothing when the literal used every character up to stop; otherwise, in
// free format (width 0), data_error "a-tigeau:59", and in a fixed field
// data_error "a-tigeau:64" unless the rest is blank.
void check_end_of_field(std::span<const char> buf, int stop, int ptr, int width);

}  // namespace coinfold::decimal
