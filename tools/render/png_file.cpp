// PNG output through libpng.
#include "png_file.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Everything that libpng's longjmp may skip over lives in here, so that no destructor
// is jumped past.
struct PngWrite {
    FILE* file;
    png_structp png;
    png_infop info;
    unsigned char* row;
};

int32_t Encode(PngWrite* w, const unsigned char* rgba, int32_t width, int32_t height) {
    if (setjmp(png_jmpbuf(w->png))) return 1;
    png_init_io(w->png, w->file);
    png_set_IHDR(w->png, w->info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w->png, w->info);
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* src = rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int32_t x = 0; x < width; ++x) {
            std::memcpy(w->row + static_cast<size_t>(x) * 3, src + static_cast<size_t>(x) * 4, 3);
        }
        png_write_row(w->png, w->row);
    }
    png_write_end(w->png, w->info);
    return 0;
}

}  // namespace

int32_t WritePngFile(const char* path, const unsigned char* rgba, int32_t width, int32_t height,
                     char* error, unsigned long errorSize) {
    std::string temporary = std::string(path) + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        std::snprintf(error, errorSize, "%s: %s", path, std::strerror(errno));
        return 1;
    }
    // mkstemp makes the file private; give the picture the usual mode for new files.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    PngWrite w = {fdopen(fd, "wb"), nullptr, nullptr,
                  static_cast<unsigned char*>(std::malloc(static_cast<size_t>(width) * 3))};
    int32_t status = 1;
    if (w.file != nullptr && w.row != nullptr) {
        w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (w.png != nullptr) w.info = png_create_info_struct(w.png);
        if (w.info != nullptr) status = Encode(&w, rgba, width, height);
        png_destroy_write_struct(&w.png, &w.info);
    }
    std::free(w.row);
    int savedErrno = 0;
    if (w.file == nullptr) {
        savedErrno = errno;
        close(fd);
    } else {
        if (std::fflush(w.file) != 0 || std::ferror(w.file)) status = 1;
        savedErrno = errno;
        if (std::fclose(w.file) != 0) status = 1;
    }
    if (status == 0 && std::rename(temporary.c_str(), path) != 0) {
        savedErrno = errno;
        status = 1;
    }
    if (status != 0) {
        std::remove(temporary.c_str());
        std::snprintf(error, errorSize, "%s: %s", path,
                      savedErrno != 0 ? std::strerror(savedErrno) : "cannot write the PNG data");
    }
    return status;
}
