// A settings file's bytes to text and back: byte-order marks, UTF-16LE and CR-only
// line ends (see reg_text_encoding.h).
#include "settings/reg_text_encoding.h"

#include <cstring>

namespace {

// Bytes gathered a few at a time and handed to the buffer in chunks.
struct ByteSink {
    RegBuffer* out;
    // Stays nonzero once an append has failed, so callers need to check it only after the last
    // Flush.
    int32_t failed;
    size_t used;
    char chunk[4096];
};

void Flush(ByteSink* sink)
{
    // Flushing nothing is harmless, as RegBufferAppend accepts a count of zero. After a failure
    // the chunk is still emptied, so Put never writes past its end.
    sink->failed |= RegBufferAppend(sink->out, sink->chunk, sink->used);
    sink->used = 0;
}

void Put(ByteSink* sink, uint32_t byte)
{
    // A full chunk is flushed only when the next byte arrives, so whoever uses a sink must finish
    // with Flush or lose the tail.
    if (sink->used == sizeof sink->chunk) {
        Flush(sink);
    }
    sink->chunk[sink->used++] = static_cast<char>(byte);
}

// A 16-bit unit, or a code point of a surrogate pair, as UTF-8; a lone surrogate gets
// the three bytes of its own value, so that it comes back as the same unit.
void PutUtf8(ByteSink* sink, uint32_t point)
{
    if (point < 0x80) {
        Put(sink, point);
    } else if (point < 0x800) {
        // The lead byte takes the bits above the low six: 0xE9 becomes C3 A9.
        Put(sink, 0xC0 | point >> 6);
        Put(sink, 0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        Put(sink, 0xE0 | point >> 12);
        Put(sink, 0x80 | (point >> 6 & 0x3F));
        Put(sink, 0x80 | (point & 0x3F));
    } else {
        Put(sink, 0xF0 | point >> 18);
        Put(sink, 0x80 | (point >> 12 & 0x3F));
        Put(sink, 0x80 | (point >> 6 & 0x3F));
        Put(sink, 0x80 | (point & 0x3F));
    }
}

void PutUtf16(ByteSink* sink, uint32_t unit)
{
    Put(sink, unit & 0xFF);
    Put(sink, unit >> 8);
}

uint32_t UnitAt(const char* bytes, size_t i)
{
    return static_cast<uint8_t>(bytes[i]) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
}

void DecodeUtf16(const char* bytes, size_t size, ByteSink* sink)
{
    for (size_t i = 0; i + 1 < size; i += 2) {
        uint32_t unit = UnitAt(bytes, i);
        // A pair is tried only if both bytes of the second unit are there; a high surrogate at the
        // very end goes out alone.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < size) {
            uint32_t low = UnitAt(bytes, i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                PutUtf8(sink, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        PutUtf8(sink, unit);
    }
}

// The code point of the UTF-8 sequence at text[*i] (surrogates included), moving *i
// past it; a byte that starts no whole sequence is U+FFFD.
uint32_t NextPoint(const char* text, size_t size, size_t* i)
{
    uint32_t lead = static_cast<uint8_t>(text[*i]);
    size_t length = lead < 0x80             ? 1
                    : (lead & 0xE0) == 0xC0 ? 2
                    : (lead & 0xF0) == 0xE0 ? 3
                    : (lead & 0xF8) == 0xF0 ? 4
                                            : 0;
    // Expects *i < size, so the subtraction cannot wrap; a sequence cut off by the end of the text
    // counts as broken.
    if (length == 0 || length > size - *i) {
        ++*i;
        return 0xFFFD;
    }
    // The shift leaves just the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        uint32_t next = static_cast<uint8_t>(text[*i + k]);
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is read again as
            // a possible start of its own.
            ++*i;
            return 0xFFFD;
        }
        point = point << 6 | (next & 0x3F);
    }
    *i += length;
    return point > 0x10FFFF ? 0xFFFD : point;
}

void EncodeUtf16(const char* text, size_t size, bool crLineEnds, ByteSink* sink)
{
    for (size_t i = 0; i < size;) {
        uint32_t point = NextPoint(text, size, &i);
        if (point == '\n' && crLineEnds) {
            point = '\r';
        }
        if (point >= 0x10000) {
            // Reverses the joining in DecodeUtf16: 0x1F600 less 0x10000 is 0xF600, which splits
            // into D83D and DE00.
            PutUtf16(sink, 0xD800 + ((point - 0x10000) >> 10));
            PutUtf16(sink, 0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            // Lone surrogates also come through here and go out as the single unit they were read
            // from.
            PutUtf16(sink, point);
        }
    }
}

}  // namespace

int32_t RegDecodeFile(const char* bytes, size_t size, RegFileForm* form, RegBuffer* text)
{
    *form = RegFileForm{RegUtf8, false};
    // The buffer may already hold text; on failure its size goes back to this, which drops
    // whatever was partly added.
    const size_t base = text->size;
    int32_t failed = 0;
    // The size must be even, so that the units after the two-byte mark come out whole.
    if (size >= 2 && std::memcmp(bytes, "\xFF\xFE", 2) == 0 && size % 2 == 0) {
        form->encoding = RegUtf16Le;
        ByteSink sink{text, 0, 0, {}};
        DecodeUtf16(bytes + 2, size - 2, &sink);
        Flush(&sink);
        failed = sink.failed;
    } else {
        size_t start = 0;
        if (size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
            form->encoding = RegUtf8Bom;
            start = 3;
        }
        failed = RegBufferAppend(text, bytes + start, size - start);
    }
    if (failed != 0) {
        text->size = base;
        return 1;
    }
    // Taken only after the appends, because growing the buffer may move its storage.
    char* added = text->data + base;
    size_t count = text->size - base;
    // A single LF anywhere rules this out, so stray CRs in an LF or CRLF file are kept and written
    // back as they were.
    if (count > 0 && std::memchr(added, '\n', count) == nullptr &&
        std::memchr(added, '\r', count) != nullptr) {
        form->crLineEnds = true;
        for (size_t i = 0; i < count; ++i) {
            if (added[i] == '\r') added[i] = '\n';
        }
    }
    return 0;
}

int32_t RegEncodeFile(const char* text, size_t size, RegFileForm form, RegBuffer* bytes)
{
    const size_t base = bytes->size;
    ByteSink sink{bytes, 0, 0, {}};
    if (form.encoding == RegUtf16Le) {
        // Low byte first, this unit comes out as the mark FF FE.
        PutUtf16(&sink, 0xFEFF);
        EncodeUtf16(text, size, form.crLineEnds, &sink);
    } else {
        if (form.encoding == RegUtf8Bom) {
            Put(&sink, 0xEF);
            Put(&sink, 0xBB);
            Put(&sink, 0xBF);
        }
        // The text below is appended straight to the buffer, past the sink, so a mark still
        // waiting in the chunk must go out first.
        Flush(&sink);
        if (!form.crLineEnds) {
            sink.failed |= RegBufferAppend(bytes, text, size);
        } else {
            for (size_t i = 0; i < size; ++i) {
                Put(&sink, text[i] == '\n' ? '\r' : static_cast<uint8_t>(text[i]));
            }
        }
    }
    // Needed before the check, since this last append can fail too.
    Flush(&sink);
    if (sink.failed != 0) {
        bytes->size = base;
        return 1;
    }
    return 0;
}
