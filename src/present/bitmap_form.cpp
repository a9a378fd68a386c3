// SDL 1.2's own loader: it reads every bitmap the game accepts but those it would
// misread, which reach it rewritten as plain ones it reads right.
#include "present/bitmap_form.h"

#include <utility>

#include "formats/bmp_convert.h"

BmpFault BitmapForSdl(const std::uint8_t*& bytes, std::size_t& size, std::vector<std::uint8_t>& storage) {
  PreparedBitmap prepared = PrepareBitmap(bytes, size);
  if (prepared.fault == BmpFault::None && prepared.change != BmpChange::None) {
    storage = std::move(prepared.converted);
    bytes = storage.data();
    size = storage.size();
  }
  return prepared.fault;
}
