#include <coinfold/decimal/float_aux.h>

#include <coinfold/decimal/generic_aux.h>

namespace coinfold::decimal {

void load_real(text_io::text_afcb* file, std::span<char> buf, int& ptr) {
  bool loaded;
  load_skip(file);
  load(file, buf, ptr, '+', '-');
  load(file, buf, ptr, '.', loaded);
  if (loaded) {
    load_digits(file, buf, ptr, loaded);
    if (!loaded) return;
  } else {
    load_digits(file, buf, ptr, loaded);
    if (!loaded) return;
    load(file, buf, ptr, '#', ':', loaded);
    if (loaded) {
      load(file, buf, ptr, '.', loaded);
      if (loaded) {
        load_extended_digits(file, buf, ptr);
      } else {
        load_extended_digits(file, buf, ptr);
        load(file, buf, ptr, '.', loaded);
        if (loaded) load_extended_digits(file, buf, ptr);
      }
      load(file, buf, ptr, '#', ':');
    } else {
      load(file, buf, ptr, '.', loaded);
      if (loaded) load_digits(file, buf, ptr);
    }
  }
  load(file, buf, ptr, 'E', 'e', loaded);
  if (loaded) {
    load(file, buf, ptr, '+', '-');
    load_digits(file, buf, ptr);
  }
}

}  // namespace coinfold::decimal
