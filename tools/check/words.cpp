// What parvona-check says about a file: what it is, and why the game refuses it, with the fix.
#include "words.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "present/data_file.h"

namespace {

using namespace bmp_compression;

bool StartsWith(const std::uint8_t* bytes, std::size_t size, const char* magic, std::size_t at = 0) {
  const std::size_t n = std::strlen(magic);
  // The length test comes first, so a file shorter than at + n simply does not match and nothing
  // past its end is read.
  return size >= at + n && std::memcmp(bytes + at, magic, n) == 0;
}

const char* Channels(std::uint32_t n) { return n == 1 ? "mono" : n == 2 ? "stereo" : "multichannel"; }

std::string Depth(const BitmapFacts& f) {
  // At 8 bits or fewer a pixel is an index into a palette, so 8 reads "8-bit palette" and 24 just
  // "24-bit".
  if (f.bitsPerPixel <= 8) return Format("%u-bit palette", f.bitsPerPixel);
  return Format("%u-bit", f.bitsPerPixel);
}

// Null means there is no name for the value, plain uncompressed data included. A caller must test
// for that or already know that the value has a name, because the result goes to %s.
const char* CompressionName(std::uint32_t c) {
  switch (c) {
    case Rle8:
      return "RLE8";
    case Rle4:
      return "RLE4";
    case 4:
      return "JPEG";
    case 5:
      return "PNG";
    case 6:
      return "alpha bitfields";
    default:
      return nullptr;
  }
}

std::string SampleKind(const WaveFacts& f) {
  if (f.encoding == wav_encoding::Float) return Format("%u-bit float", f.bits);
  return Format("%u-bit", f.bits);
}

// Null for a format without a name here; SoundRefusal then says "an unknown kind" and still prints
// the number, so the user has something to look up.
const char* EncodingName(std::uint32_t e) {
  switch (e) {
    case 2:
      return "MS-ADPCM";
    case 6:
      return "A-law";
    case 7:
      return "mu-law";
    case 0x11:
      return "IMA-ADPCM";
    case 0x31:
      return "GSM 6.10";
    case 0x50:
      return "MPEG audio";
    case 0x55:
      return "MP3";
    default:
      return nullptr;
  }
}

// The fixes, each with the one command that makes it.
const char* const SaveBmp = "save it again as a 24-bit BMP: convert in.png -type truecolor BMP3:out.bmp";
// Asks for 22050 Hz mono, the same form main assumes as the target when audio did not open.
const char* const SaveWav = "save it again as a 16-bit PCM WAV: sox in.wav -r 22050 -c 1 -b 16 out.wav";

// The name a command gives the file it starts from: in.EXT, by what the file really holds.
std::string InputName(const std::uint8_t* bytes, std::size_t size, const char* otherwise) {
  // The magics at offset 8 belong to RIFF and FORM containers, where a 4-byte tag and a 4-byte
  // length come before the kind of content. A new entry needs an extension that convert or sox can
  // recognise.
  const struct {
    const char* magic;
    std::size_t at;
    const char* name;
  } kinds[] = {{"\xFF\xD8\xFF", 0, "in.jpg"}, {"\x89PNG", 0, "in.png"}, {"GIF8", 0, "in.gif"},
               {"WEBP", 8, "in.webp"},        {"OggS", 0, "in.ogg"},    {"fLaC", 0, "in.flac"},
               {"ID3", 0, "in.mp3"},          {"AIFF", 8, "in.aiff"},   {"AIFC", 8, "in.aiff"}};
  for (const auto& k : kinds)
    if (StartsWith(bytes, size, k.magic, k.at)) return k.name;
  // The caller's default, in.png for pictures and in.wav for sounds, stands when the first bytes
  // match nothing in the table.
  return otherwise;
}

}  // namespace

std::string Format(const char* format, ...) {
  // Bounds every sentence built here: vsnprintf cuts longer text at 511 characters and still ends
  // it with a zero. Text that could be longer has to be joined as std::string outside this
  // function, as BitmapRefusal does for the Magic fault.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Goes by the leading bytes alone, not the file name, and the first match wins. The wording is
// made to be followed by ", not a bitmap" or ", not a WAV sound", so a BMP offered as a sound
// reads "a BMP picture, not a WAV sound".
std::string KindOfData(const std::uint8_t* bytes, std::size_t size) {
  if (StartsWith(bytes, size, "\xFF\xD8\xFF")) return "JPEG data";
  if (StartsWith(bytes, size, "\x89PNG")) return "PNG data";
  if (StartsWith(bytes, size, "GIF8")) return "GIF data";
  if (StartsWith(bytes, size, "II*") || StartsWith(bytes, size, "MM\0*")) return "TIFF data";
  // RIFF alone does not settle the kind, as WebP and WAV both begin with it; the tag at byte 8
  // tells them apart.
  if (StartsWith(bytes, size, "RIFF") && StartsWith(bytes, size, "WEBP", 8)) return "WebP data";
  if (StartsWith(bytes, size, "RIFF") && StartsWith(bytes, size, "WAVE", 8)) return "a WAV sound";
  if (StartsWith(bytes, size, "BM")) return "a BMP picture";
  if (StartsWith(bytes, size, "OggS")) return "an Ogg sound";
  if (StartsWith(bytes, size, "fLaC")) return "a FLAC sound";
  // An MP3 without an ID3 tag starts with a frame header, whose first eleven bits are all set. FF
  // FB passes, as FB & E0 is E0; a JPEG's FF D8 would not, as D8 & E0 is C0. The size test guards
  // the reading of the two bytes.
  if (StartsWith(bytes, size, "ID3") || (size >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0))
    return "an MP3 sound";
  if (StartsWith(bytes, size, "FORM") && (StartsWith(bytes, size, "AIFF", 8) || StartsWith(bytes, size, "AIFC", 8)))
    return "an AIFF sound";
  if (StartsWith(bytes, size, "Creative Voice File")) return "a VOC sound";
  if (StartsWith(bytes, size, "gimp xcf")) return "a GIMP XCF file";
  if (StartsWith(bytes, size, "8BPS")) return "a Photoshop file";
  return "";
}

std::string DescribeBitmap(const PreparedBitmap& p) {
  const BitmapFacts& f = p.facts;
  // A negative height marks a bitmap stored top-down; -480 is still 480 rows to the reader.
  const std::int64_t rows = f.height < 0 ? -f.height : f.height;
  std::string s =
      Format("%lldx%lld, %s", static_cast<long long>(f.width), static_cast<long long>(rows), Depth(f).c_str());
  switch (p.change) {
    case BmpChange::None:
      return s + ", used as is";
    case BmpChange::PaletteMoved:
      return s + Format(" with a %u-byte header, its palette moved where SDL reads it when loaded", f.infoSize);
    case BmpChange::RleDecoded:
      return s + Format(", %s-compressed, decoded when loaded", CompressionName(f.compression));
  }
  // Reached only if change holds a value without a case above; the size and depth are then given
  // alone.
  return s;
}

std::string DescribeSound(const PreparedSound& p, SoundTarget target) {
  const WaveFacts& f = p.facts;
  // Dividing by blockAlign first counts whole sample frames: 44100 bytes at 2 bytes a frame are
  // 22050 frames, or 1.00 s at 22050 Hz. A zero blockAlign gives 0.00 s instead of a division by
  // zero.
  const double seconds = f.blockAlign ? static_cast<double>(f.dataLength / f.blockAlign) / f.rate : 0.0;
  std::string s = Format("%u Hz %s %s%s, %.2f s", f.rate, Channels(f.channels), SampleKind(f).c_str(),
                         f.extensible ? " (extensible format)" : "", seconds);
  if (!p.converted) return s + ", used as is";
  // The rate comes from the target but the channel count from the prepared sound, so the line
  // tells what this file became, whatever channel count the target names.
  return s + Format(", converted to %u Hz %s 16-bit when loaded", target.rate, Channels(p.outChannels));
}

// The fault picks the sentence, and the facts must be those read from the same file. The bytes are
// looked at only for a wrong magic; the size also serves the too-short and too-large cases.
// CheckBitmapFile puts the path before the result and the consequence after it.
std::string BitmapRefusal(const PreparedBitmap& p, const std::uint8_t* bytes, std::size_t size) {
  const BitmapFacts& f = p.facts;
  switch (p.fault) {
    case BmpFault::None:
      return "";
    case BmpFault::TooShort:
      return Format("only %zu bytes, too short for its bitmap header (cut short?); %s", size, SaveBmp);
    // A renamed photo yields "JPEG data, not a bitmap" and a command starting from in.jpg, so the
    // fix names the format the file really has.
    case BmpFault::Magic: {
      const std::string kind = KindOfData(bytes, size);
      return (kind.empty() ? std::string("not a bitmap (it does not start with BM)") : kind + ", not a bitmap") +
             "; save it as BMP: convert " + InputName(bytes, size, "in.png") + " -type truecolor BMP3:out.bmp";
    }
    case BmpFault::HeaderSize:
      return Format("a bitmap header of %u bytes, a kind the game does not know; %s", f.infoSize, SaveBmp);
    case BmpFault::Width:
      return Format("%lld px wide: the game takes 1 to %d; %s", static_cast<long long>(f.width), MaxBitmapSide,
                    SaveBmp);
    case BmpFault::Height:
      return Format("%lld px high: the game takes 1 to %d; %s", static_cast<long long>(f.height), MaxBitmapSide,
                    SaveBmp);
    case BmpFault::Planes:
      return Format("damaged header (%u colour planes where a bitmap has 1); %s", f.planes, SaveBmp);
    case BmpFault::BitsPerPixel:
      return Format("%u bits a pixel, not a depth a bitmap has; %s", f.bitsPerPixel, SaveBmp);
    // The tests run from the narrowest to the widest. RLE8 with a height of -480 is called
    // top-down, RLE8 at 4 bits a pixel a mismatch, value 4 "JPEG compression inside a BMP", and a
    // value without a name is shown as its number. With the plain name test first, both RLE
    // sentences would be lost.
    case BmpFault::Compression: {
      const char* name = CompressionName(f.compression);
      if ((f.compression == Rle8 || f.compression == Rle4) && f.height < 0)
        return Format("%s-compressed and stored top-down, which that compression does not allow; %s", name, SaveBmp);
      if (name && (f.compression == Rle8 || f.compression == Rle4))
        return Format("%s compression at %u bits a pixel, which do not go together; %s", name, f.bitsPerPixel, SaveBmp);
      if (name) return Format("%s compression inside a BMP, which the game does not read; %s", name, SaveBmp);
      return Format("compression %u, which the game does not read; %s", f.compression, SaveBmp);
    }
    case BmpFault::Masks:
      return Format("unusual colour masks (a channel wider than 8 bits, or channels overlapping); %s", SaveBmp);
    // Prints the count as the header gives it, which may be 0, since a BMP header can use 0 to
    // mean the full palette for its depth.
    case BmpFault::Palette:
      return Format("its colour palette is damaged or cut short (%u colours listed); %s", f.coloursUsed, SaveBmp);
    case BmpFault::PixelOffset:
      return Format("its header points to picture data outside the file (cut short?); %s", SaveBmp);
    case BmpFault::PixelData:
      return Format("its picture data is cut short (the file ends before the last row); %s", SaveBmp);
    case BmpFault::PixelIndex:
      return Format("some pixels use colours past the end of its %u-colour palette; %s", PaletteCount(f), SaveBmp);
    // This fault and the next pass CompressionName straight to %s, so they rely on the compression
    // being Rle8 or Rle4, for which it is not null.
    case BmpFault::RleOutside:
      return Format("its %s data is damaged: a run reaches outside the picture; %s", CompressionName(f.compression),
                    SaveBmp);
    case BmpFault::RleCutShort:
      return Format("its %s data is damaged: it ends before the picture does (cut short?); %s",
                    CompressionName(f.compression), SaveBmp);
    // Covers both a file over the limit and a smaller one that grows past it when decoded; the
    // size tells which, and only the second adds "once decoded". The shift by 20 turns bytes into
    // whole MiB.
    case BmpFault::TooLarge:
      return Format(
          "larger than the game's limit of %zu MiB%s; make it smaller (the screen is 640x480): "
          "convert in.bmp -resize 640x480 -type truecolor BMP3:out.bmp",
          MaxDataFileSize >> 20, size > MaxDataFileSize ? "" : " once decoded");
  }
  return "refused";
}

std::string SoundRefusal(const PreparedSound& p, const std::uint8_t* bytes, std::size_t size, SoundTarget target) {
  const WaveFacts& f = p.facts;
  switch (p.fault) {
    case WavFault::None:
      return "";
    case WavFault::TooShort:
      return Format("only %zu bytes, too short for a WAV sound (cut short?); %s", size, SaveWav);
    // As with a wrong bitmap magic, the content decides the wording: an Ogg file gives "an Ogg
    // sound, not a WAV sound" and a sox command reading in.ogg.
    case WavFault::Riff: {
      const std::string kind = KindOfData(bytes, size);
      return (kind.empty() ? std::string("not a WAV sound") : kind + ", not a WAV sound") +
             "; save it as a 16-bit PCM WAV: sox " + InputName(bytes, size, "in.wav") + " -r 22050 -c 1 -b 16 out.wav";
    }
    case WavFault::Chunk:
      return Format("a part of the file runs past its end (cut short?); %s", SaveWav);
    case WavFault::NoFormat:
      return Format("no format description before the sound data; %s", SaveWav);
    case WavFault::NoData:
      return Format("no sound data in it; %s", SaveWav);
    case WavFault::Encoding: {
      const char* name = EncodingName(f.encoding);
      return Format("compressed as %s (format 0x%04X), which the game does not play; %s",
                    name ? name : "an unknown kind", f.encoding, SaveWav);
    }
    case WavFault::Extension:
      return Format("an extensible format of a kind the game does not know; %s", SaveWav);
    // The command changes only the channel count and leaves the rate and sample size as they were.
    case WavFault::Channels:
      return Format("%u channels: the game plays mono or stereo; save it as mono: sox in.wav -c 1 out.wav", f.channels);
    // Suggests the rate the mixer target uses, so a file resampled this way needs no further
    // change of rate when loaded.
    case WavFault::Rate:
      return Format("%u Hz: the game takes %u to %u Hz; resample it to %u Hz: sox in.wav -r %u out.wav", f.rate,
                    MinSoundRate, MaxSoundRate, target.rate, target.rate);
    case WavFault::Bits:
      return Format("%s samples, which the game does not play; %s", SampleKind(f).c_str(), SaveWav);
    case WavFault::BlockAlign:
    case WavFault::ByteRate:
      return Format("damaged header (its sizes of a sample and of a second disagree); %s", SaveWav);
    case WavFault::TooLarge: {
      // Seconds of 16-bit mono that fit the limit: two bytes a sample, then samples over rate. At
      // 22050 Hz each MiB holds 1048576 / 2 / 22050, about 24 s; stereo gets half of that. A zero
      // rate is replaced by 1 to keep the division defined.
      const double limit = static_cast<double>(MaxDataFileSize) / 2 / (target.rate ? target.rate : 1);
      if (size > MaxDataFileSize)
        return Format("larger than the game's limit of %zu MiB; shorten it: sox in.wav out.wav trim 0 10",
                      MaxDataFileSize >> 20);
      // The file itself fits but its converted form would not: 8-bit sound at 11025 Hz grows
      // fourfold as 16-bit at 22050 Hz, twice for the sample size and twice for the rate.
      return Format(
          "too long: converted to %u Hz it would pass the game's limit of %zu MiB (about %.0f s mono); "
          "shorten it: sox in.wav out.wav trim 0 10",
          target.rate, MaxDataFileSize >> 20, limit);
    }
  }
  return "refused";
}
