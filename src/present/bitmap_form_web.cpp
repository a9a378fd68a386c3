// The browser's SDL reads one plain form of bitmap only: the game reads every file to its
// pixels first, as SDL 1.2 reads them on the desktop.
#include "present/bitmap_form.h"

#include "formats/bmp_plain.h"

BmpFault BitmapForSdl(const std::uint8_t*& bytes, std::size_t& size, std::vector<std::uint8_t>& storage) {
  const BmpFault fault = PlainBitmap(bytes, size, storage);
  if (fault == BmpFault::None) {
    bytes = storage.data();
    size = storage.size();
  }
  return fault;
}
