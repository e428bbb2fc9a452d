// File information, decoding and saving: reading whole files, choosing codecs, converting
// to the bits the caller asks for, and writing through a temporary file.

#include "ltfil.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Codec.h"
#include "fileapi.h"
#include "winmem.h"
#include "winutf.h"

using namespace imaging;

namespace {

constexpr size_t kMaxFileBytes = size_t(1) << 31;

// Reads at most `limit` bytes from the start of the file; `fileSize` gets the whole size.
int ReadFileStart(const char16_t* path, size_t limit, std::vector<uint8_t>* bytes, int64_t* fileSize)
{
  if (!path || !*path)
    return LTERR_INV_PARAMETER;
  const std::string native = win32::NativePath(path);
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);   // a pipe must not hang the load
  if (fd < 0)
    return LTERR_FILE_OPEN;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > kMaxFileBytes) {
    ::close(fd);
    return LTERR_FILE_OPEN;
  }
  *fileSize = st.st_size;
  bytes->resize(std::min(size_t(st.st_size), limit));
  size_t done = 0;
  while (done < bytes->size()) {
    ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += size_t(n);
  }
  ::close(fd);
  return done == bytes->size() ? LT_SUCCESS : LTERR_FILE_READ;
}

int ReadWholeFile(const char16_t* path, std::vector<uint8_t>* bytes)
{
  if (!path || !*path)
    return LTERR_INV_PARAMETER;
  return win32::ReadRegularFile(path, *bytes, kMaxFileBytes) ? LT_SUCCESS : LTERR_FILE_OPEN;
}

// Writes the bytes to a temporary file in the target's folder, syncs it, then renames it over
// the target: the old file stays whole until the new one is complete.
int WriteFileAtomically(const char16_t* path, const std::vector<uint8_t>& bytes)
{
  if (!path || !*path)
    return LTERR_INV_PARAMETER;
  const std::string target = win32::NativePath(path);
  std::string tmp = target + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0)
    return LTERR_FILE_WRITE;
  size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += size_t(n);
  }
  // Keep the mode of the file being replaced; new files get the usual 0666 & ~umask.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    ::fchmod(fd, st.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(tmp.c_str(), target.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return LTERR_FILE_WRITE;
  }
  return LT_SUCCESS;
}

void SetName(LTFILEINFO* info, const char16_t* path)
{
  std::fill(std::begin(info->Name), std::end(info->Name), u'\0');
  if (!path)
    return;
  const size_t n = std::min<size_t>(win32::WideLength(path), 259);
  std::copy(path, path + n, info->Name);
}

int InfoOf(const uint8_t* data, size_t size, const char16_t* path, LTFILEINFO* info, uint32_t flags,
           const LTLOADOPTIONS* options)
{
  if (!info || !data)
    return LTERR_INV_PARAMETER;
  int format = 0;
  const Codec* codec = CodecForData(data, size, path, &format);
  if (!codec)
    return LTERR_FILE_FORMAT;
  LTFILEINFO fresh;
  fresh.Format = format;
  fresh.SizeDisk = int64_t(size);
  fresh.PageNumber = options ? std::max(options->PageNumber, 1) : 1;
  SetName(&fresh, path);
  int r = codec->info(data, size, &fresh, (flags & FILEINFO_TOTALPAGES) != 0, fresh.PageNumber);
  if (r != LT_SUCCESS)
    return r;
  if (fresh.Width <= 0 || fresh.Height <= 0)
    return LTERR_BAD_DATA;
  if (fresh.ViewPerspective < TOP_LEFT || fresh.ViewPerspective > LEFT_BOTTOM)
    fresh.ViewPerspective = TOP_LEFT;
  const int32_t memBits = fresh.BitsPerPixel <= 8 ? 8 : fresh.BitsPerPixel <= 24 ? 24 : 32;
  fresh.SizeMem = int64_t(LtBytesPerLine(fresh.Width, memBits)) * fresh.Height;
  if (!(flags & FILEINFO_TOTALPAGES))
    fresh.TotalPages = 0;
  *info = fresh;
  return LT_SUCCESS;
}

// Orientation to give the decoded bitmap: the caller may have cleared it to TOP_LEFT in the
// record it passes in, or asked to ignore it.
int ChosenOrientation(const LTFILEINFO& read, const LTFILEINFO* callerInfo, const LTLOADOPTIONS* options)
{
  if (options && (options->Flags & ELO_IGNORE_ORIENTATION))
    return TOP_LEFT;
  if (callerInfo && callerInfo->Format != 0 && callerInfo->ViewPerspective == TOP_LEFT)
    return TOP_LEFT;
  return read.ViewPerspective;
}

// Hands the rows to the callback in groups; a refusal aborts the load.
int DeliverRows(LTBITMAP* bitmap, LTFILEINFO* info, LTROWCALLBACK callback, void* user)
{
  constexpr int32_t kGroup = 16;
  for (int32_t first = 0; first < bitmap->Height; first += kGroup) {
    const int32_t count = std::min(kGroup, bitmap->Height - first);
    uint32_t flags = FILEREAD_FIRSTPASS | FILEREAD_LASTPASS;
    const bool last = first + count >= bitmap->Height;
    if (first == 0 && !last)
      flags |= FILEREAD_FIRSTROW;
    if (last)
      flags |= FILEREAD_LASTROW;
    uint8_t* rows = bitmap->Data + size_t(bitmap->BytesPerLine) * first;
    if (callback(info, bitmap, rows, flags, first, count, user) != LT_SUCCESS)
      return LTERR_USER_ABORT;
  }
  return LT_SUCCESS;
}

int DecodeBytes(const uint8_t* data, size_t size, const char16_t* path, LTBITMAP* bitmap, int32_t bits,
                int order, LTROWCALLBACK callback, void* user, const LTLOADOPTIONS* options,
                LTFILEINFO* info, int32_t minWidth, int32_t minHeight)
{
  if (!bitmap)
    return LTERR_INV_PARAMETER;
  LTFILEINFO read;
  int r = InfoOf(data, size, path, &read, FILEINFO_TOTALPAGES, options);
  if (r != LT_SUCCESS)
    return r;
  if (read.TotalPages > 0 && read.PageNumber > read.TotalPages)
    return LTERR_PAGE_NOT_FOUND;
  const int vp = ChosenOrientation(read, info, options);
  int format = 0;
  const Codec* codec = CodecForData(data, size, path, &format);
  // Only JPEG shrinks while decoding; every other type is decoded whole first.
  if ((minWidth == 0 || codec != &JpegCodec()) && TooManyPixels(read.Width, read.Height))
    return LTERR_IMAGE_TOO_LARGE;
  if (read.BitsPerPixel <= 24 && !(read.Flags & FILEINFO_HAS_ALPHA))
    read.NoAlphaTest = 1;
  if (codec == &JpegCodec() && minWidth == 0 && read.BitsPerPixel == 24) {
    LTFILEINFO delivered = read;
    delivered.ViewPerspective = vp;
    LTBITMAP direct;
    r = DecodeJpegInto(data, size, bits == 0 ? 24 : bits, order, callback, user, &delivered, &direct);
    if (r != LTERR_NOT_SUPPORTED) {
      if (r != LT_SUCCESS) {
        LtFreeBitmap(bitmap);
        return r;
      }
      direct.ViewPerspective = vp;
      *bitmap = std::move(direct);
      if (info)
        *info = delivered;
      return LT_SUCCESS;
    }
  }
  DecodeOptions decodeOptions;
  decodeOptions.format = format;
  decodeOptions.page = read.PageNumber;
  decodeOptions.minWidth = minWidth;
  decodeOptions.minHeight = minHeight;
  Raster raster;
  r = codec->decode(data, size, decodeOptions, &raster);
  if (r != LT_SUCCESS) {
    LtFreeBitmap(bitmap);
    return r;
  }
  LTBITMAP out;
  r = RasterToBitmap(std::move(raster), bits == 0 ? read.BitsPerPixel : bits, order, &out);
  if (r != LT_SUCCESS) {
    LtFreeBitmap(bitmap);
    return r;
  }
  out.ViewPerspective = vp;
  read.ViewPerspective = vp;
  if (callback) {
    r = DeliverRows(&out, &read, callback, user);
    if (r != LT_SUCCESS) {
      LtFreeBitmap(bitmap);
      return r;
    }
  }
  *bitmap = std::move(out);
  if (info)
    *info = read;
  return LT_SUCCESS;
}

} // namespace

bool LtIsJpegFormat(int format)
{
  return format == FILE_JPEG || format == FILE_JPEG_411 || format == FILE_JPEG_422
      || format == FILE_EXIF_JPEG_422 || format == FILE_EXIF_JPEG_411;
}

bool LtJpegBlockSize(int format, int32_t* width, int32_t* height)
{
  struct Block { int format; int32_t w, h; };
  static constexpr Block kBlocks[] = {
    { FILE_JPEG, 8, 8 }, { FILE_JPEG_422, 16, 8 }, { FILE_EXIF_JPEG_422, 16, 8 },
    { FILE_JPEG_411, 16, 16 }, { FILE_EXIF_JPEG_411, 16, 16 },
  };
  for (const Block& b : kBlocks) {
    if (b.format == format) {
      *width = b.w;
      *height = b.h;
      return true;
    }
  }
  return false;
}

int LtGetDefaultLoadOptions(LTLOADOPTIONS* options)
{
  if (!options)
    return LTERR_INV_PARAMETER;
  *options = LTLOADOPTIONS();
  return LT_SUCCESS;
}

int LtGetDefaultSaveOptions(LTSAVEOPTIONS* options)
{
  if (!options)
    return LTERR_INV_PARAMETER;
  *options = LTSAVEOPTIONS();
  return LT_SUCCESS;
}

int LtFileInfo(const char16_t* path, LTFILEINFO* info, uint32_t flags, const LTLOADOPTIONS* options)
{
  // A JPEG's information sits in its first markers: no need to read a large photo whole.
  constexpr size_t kJpegHead = size_t(512) << 10;
  std::vector<uint8_t> head;
  int64_t fileSize = 0;
  int h = ReadFileStart(path, kJpegHead, &head, &fileSize);
  if (h != LT_SUCCESS)
    return h;
  if (head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF && size_t(fileSize) > head.size()) {
    h = InfoOf(head.data(), head.size(), path, info, flags, options);
    if (h == LT_SUCCESS) {
      info->SizeDisk = fileSize;
      return h;
    }
  }
  std::vector<uint8_t> bytes;
  int r = ReadWholeFile(path, &bytes);
  if (r != LT_SUCCESS)
    return r;
  return InfoOf(bytes.data(), bytes.size(), path, info, flags, options);
}

int LtFileInfoMemory(const uint8_t* buffer, LTFILEINFO* info, size_t size, uint32_t flags,
                     const LTLOADOPTIONS* options)
{
  return InfoOf(buffer, size, nullptr, info, flags, options);
}

int LtLoadFile(const char16_t* path, LTBITMAP* bitmap, int32_t bits, int order, const LTLOADOPTIONS* options,
               LTFILEINFO* info)
{
  return LtLoadFileCallback(path, bitmap, bits, order, 0, nullptr, nullptr, options, info);
}

int LtLoadFileCallback(const char16_t* path, LTBITMAP* bitmap, int32_t bits, int order, uint32_t,
                       LTROWCALLBACK callback, void* user, const LTLOADOPTIONS* options, LTFILEINFO* info)
{
  std::vector<uint8_t> bytes;
  int r = ReadWholeFile(path, &bytes);
  if (r != LT_SUCCESS)
    return r;
  return DecodeBytes(bytes.data(), bytes.size(), path, bitmap, bits, order, callback, user, options, info, 0, 0);
}

int LtLoadMemory(const uint8_t* buffer, LTBITMAP* bitmap, int32_t bits, int order, uint32_t,
                 LTROWCALLBACK callback, void* user, size_t size, const LTLOADOPTIONS* options, LTFILEINFO* info)
{
  if (!buffer || size == 0)
    return LTERR_INV_PARAMETER;
  return DecodeBytes(buffer, size, nullptr, bitmap, bits, order, callback, user, options, info, 0, 0);
}

int LtLoadMemoryResize(const uint8_t* buffer, size_t size, LTBITMAP* bitmap, int32_t width, int32_t height,
                       int32_t bits, uint32_t sizeFlags, int order, const LTLOADOPTIONS* options, LTFILEINFO* info)
{
  if (!buffer || size == 0 || width <= 0 || height <= 0)
    return LTERR_INV_PARAMETER;
  // Width and height are those of the picture as shown; the decoder works on stored rows.
  LTFILEINFO read;
  int r = InfoOf(buffer, size, nullptr, &read, 0, options);
  if (r != LT_SUCCESS)
    return r;
  const int vp = ChosenOrientation(read, info, options);
  const bool swap = vp >= LEFT_TOP;
  const int32_t storedW = swap ? height : width, storedH = swap ? width : height;
  LTBITMAP out;
  r = DecodeBytes(buffer, size, nullptr, &out, bits, order, nullptr, nullptr, options, info, storedW, storedH);
  if (r == LT_SUCCESS)
    r = LtSizeBitmap(&out, storedW, storedH, sizeFlags);
  if (r != LT_SUCCESS) {
    LtFreeBitmap(bitmap);
    return r;
  }
  *bitmap = std::move(out);
  return LT_SUCCESS;
}

int LtLoadFileResize(const char16_t* path, LTBITMAP* bitmap, int32_t width, int32_t height, int32_t bits,
                     uint32_t sizeFlags, int order, const LTLOADOPTIONS* options, LTFILEINFO* info)
{
  std::vector<uint8_t> bytes;
  int r = ReadWholeFile(path, &bytes);
  if (r != LT_SUCCESS)
    return r;
  r = LtLoadMemoryResize(bytes.data(), bytes.size(), bitmap, width, height, bits, sizeFlags, order, options, info);
  if (r == LT_SUCCESS && info)
    SetName(info, path);
  return r;
}

int LtLoadMemoryPages(const uint8_t* buffer, size_t size, LTPAGELIST* list, int32_t bits, int order)
{
  if (!buffer || !list || size == 0)
    return LTERR_INV_PARAMETER;
  int format = 0;
  const Codec* codec = CodecForData(buffer, size, nullptr, &format);
  if (!codec)
    return LTERR_FILE_FORMAT;
  LTPAGELIST pages;
  int r = LT_SUCCESS;
  if (codec->pages) {
    LTFILEINFO info;
    r = InfoOf(buffer, size, nullptr, &info, 0, nullptr);
    if (r == LT_SUCCESS && TooManyPixels(info.Width, info.Height))
      r = LTERR_IMAGE_TOO_LARGE;
    if (r == LT_SUCCESS)
      r = codec->pages(buffer, size, &pages, bits, order);
  } else {
    LTFILEINFO info;
    r = InfoOf(buffer, size, nullptr, &info, FILEINFO_TOTALPAGES, nullptr);
    for (int32_t page = 1; r == LT_SUCCESS && page <= info.TotalPages; ++page) {
      LTLOADOPTIONS options;
      options.PageNumber = page;
      LTBITMAP one;
      r = DecodeBytes(buffer, size, nullptr, &one, bits, order, nullptr, nullptr, &options, nullptr, 0, 0);
      if (r == LT_SUCCESS) {
        pages.Width = std::max(pages.Width, one.Width);
        pages.Height = std::max(pages.Height, one.Height);
        pages.Pages.push_back(std::move(one));
      }
    }
  }
  if (r != LT_SUCCESS)
    return r;
  *list = std::move(pages);
  return LT_SUCCESS;
}

int LtLoadFilePages(const char16_t* path, LTPAGELIST* list, int32_t bits, int order)
{
  std::vector<uint8_t> bytes;
  int r = ReadWholeFile(path, &bytes);
  if (r != LT_SUCCESS)
    return r;
  return LtLoadMemoryPages(bytes.data(), bytes.size(), list, bits, order);
}

int LtJpegQualityFromFactor(int32_t factor)
{
  // Factor 2 is the best the kit offers and 255 the smallest file; 0 counts as the default.
  if (factor <= 0)
    factor = 20;
  factor = std::clamp(factor, 2, 255);
  return std::clamp(100 - (factor - 2) * 99 / 253, 1, 100);
}

int LtSaveMemory(const LTBITMAP* bitmap, std::vector<uint8_t>& out, int format, int32_t bits, int32_t quality,
                 const LTSAVEOPTIONS* options)
{
  if (!LtIsAllocated(bitmap))
    return LTERR_NO_BITMAP;
  const Codec* codec = CodecForFormat(format);
  if (!codec)
    return LTERR_FILE_FORMAT;
  if (!codec->encode)
    return LTERR_NOT_SUPPORTED;
  Raster raster;
  if (!BitmapToRaster(bitmap, &raster))
    return LTERR_NO_MEMORY;
  if (bits == 0)
    bits = bitmap->BitsPerPixel;
  std::vector<uint8_t> encoded;
  int r = codec->encode(raster, format, bits, quality, options, &encoded);
  if (r != LT_SUCCESS)
    return r;
  if (!options || (options->Flags & ESO_WRITE_COMMENTS))
    WritePendingComments(format, &encoded);
  out = std::move(encoded);
  return LT_SUCCESS;
}

int LtSaveFile(const char16_t* path, const LTBITMAP* bitmap, int format, int32_t bits, int32_t quality,
               const LTSAVEOPTIONS* options)
{
  if (!path || !*path)
    return LTERR_INV_PARAMETER;
  std::vector<uint8_t> bytes;
  int r = LtSaveMemory(bitmap, bytes, format, bits, quality, options);
  if (r != LT_SUCCESS)
    return r;
  return WriteFileAtomically(path, bytes);
}

int LtSaveMemoryGlobal(const LTBITMAP* bitmap, HGLOBAL* memory, int format, int32_t bits, int32_t quality,
                       size_t* size)
{
  if (!memory || !size)
    return LTERR_INV_PARAMETER;
  std::vector<uint8_t> bytes;
  int r = LtSaveMemory(bitmap, bytes, format, bits, quality, nullptr);
  if (r != LT_SUCCESS)
    return r;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!block)
    return LTERR_NO_MEMORY;
  void* p = GlobalLock(block);
  std::memcpy(p, bytes.data(), bytes.size());
  GlobalUnlock(block);
  *memory = block;
  *size = bytes.size();
  return LT_SUCCESS;
}

int LtSaveFilePages(const char16_t* path, const LTPAGELIST* list, int format, int32_t bits, int32_t quality,
                    const LTSAVEOPTIONS* options)
{
  if (!path || !*path || !list)
    return LTERR_INV_PARAMETER;
  if (list->Pages.empty())
    return LTERR_NO_BITMAP;
  for (const LTBITMAP& page : list->Pages)
    if (!LtIsAllocated(&page))
      return LTERR_NO_BITMAP;
  std::vector<uint8_t> bytes;
  int r = LT_SUCCESS;
  if (format == FILE_GIF)
    r = EncodeGifPages(*list, options, &bytes);
  else if (format == FILE_TIF)
    r = EncodeTiffPages(*list, bits, &bytes);
  else if (list->Pages.size() == 1)
    return LtSaveFile(path, &list->Pages.front(), format, bits, quality, options);
  else
    return LTERR_NOT_SUPPORTED;
  if (r != LT_SUCCESS)
    return r;
  return WriteFileAtomically(path, bytes);
}

namespace imaging {

int ReadFileBytes(const char16_t* path, std::vector<uint8_t>* bytes) { return ReadWholeFile(path, bytes); }
void SetNameOf(LTFILEINFO* info, const char16_t* path) { SetName(info, path); }
int WriteFileBytes(const char16_t* path, const std::vector<uint8_t>& bytes) { return WriteFileAtomically(path, bytes); }

} // namespace imaging
