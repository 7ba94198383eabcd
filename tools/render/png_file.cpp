// PNG output through libpng, written by the rules of the safe files (safe_files.h): only
// a regular file (or a link to one) is replaced, and only once the picture is complete.
#include "png_file.h"

#include <png.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/posix/safe_files.h"

namespace {

// Everything that libpng's longjmp may skip over lives in here, so that no destructor
// is jumped past.
struct PngWrite {
    // Borrowed from WritePngFile, which begins the replacement and then finishes or abandons it.
    FileReplacement* file;
    png_structp png;
    png_infop info;
    // One RGB row of width times 3 bytes, reused for each line and freed by WritePngFile.
    unsigned char* row;
};

// Reports nothing back to libpng; WritePngFile looks at file.error once encoding is over.
void WriteBytes(png_structp png, png_bytep data, png_size_t size)
{
    WriteFileReplacement(static_cast<FileReplacement*>(png_get_io_ptr(png)), data, size);
}

// Without a flush function libpng would use its own, which treats the I/O pointer as a FILE.
void FlushNothing(png_structp) {}

int32_t Encode(PngWrite* w, const unsigned char* rgba, int32_t width, int32_t height)
{
    // A libpng error in any call below jumps back here with a nonzero value, so this must come
    // first.
    if (setjmp(png_jmpbuf(w->png))) return 1;
    png_set_write_fn(w->png, w->file, WriteBytes, FlushNothing);
    png_set_IHDR(w->png, w->info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w->png, w->info);
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* src = rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int32_t x = 0; x < width; ++x) {
            // Drops alpha: for x = 2, source bytes 8 to 10 go to row bytes 6 to 8 and byte 11 is
            // skipped.
            std::memcpy(w->row + static_cast<size_t>(x) * 3, src + static_cast<size_t>(x) * 4, 3);
        }
        png_write_row(w->png, w->row);
    }
    png_write_end(w->png, w->info);
    return 0;
}

}  // namespace

int32_t CheckPngTarget(const char* path, char* error, unsigned long errorSize)
{
    char reason[256];
    if (CheckFileReplaceable(path, reason, sizeof reason) != 0) {
        std::snprintf(error, errorSize, "%s: %s", path, reason);
        return 1;
    }
    return 0;
}

int32_t WritePngFile(const char* path, const unsigned char* rgba, int32_t width, int32_t height,
                     char* error, unsigned long errorSize)
{
    // A new picture gets the usual mode for new files.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives the
    // file mode 0644.
    umask(mask);
    char reason[256];
    FileReplacement file;
    if (BeginFileReplacement(path, 0666 & ~mask, false, &file, reason, sizeof reason) != 0) {
        std::snprintf(error, errorSize, "%s: %s", path, reason);
        return 1;
    }
    PngWrite w = {&file, nullptr, nullptr,
                  static_cast<unsigned char*>(std::malloc(static_cast<size_t>(width) * 3))};
    // Stays 1 unless Encode succeeds, so a failed allocation takes the same path as an encoding
    // error.
    int32_t status = 1;
    if (w.row != nullptr) {
        w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (w.png != nullptr) w.info = png_create_info_struct(w.png);
        if (w.info != nullptr) status = Encode(&w, rgba, width, height);
        // Also copes with null pointers, when creating either structure failed.
        png_destroy_write_struct(&w.png, &w.info);
    }
    std::free(w.row);
    // Only encoding failures are abandoned here. A file error goes on to FinishFileReplacement,
    // whose reason says more than the general message.
    if (status != 0 && file.error == 0) {
        AbandonFileReplacement(&file);
        std::snprintf(error, errorSize, "%s: cannot write the PNG data", path);
        return 1;
    }
    if (FinishFileReplacement(&file, reason, sizeof reason) != 0) {
        std::snprintf(error, errorSize, "%s: %s", path, reason);
        return 1;
    }
    return 0;
}
