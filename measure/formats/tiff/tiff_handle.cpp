#include "measure/formats/tiff/tiff_handle.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string_view>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/formats/tiff/tiff_warnings.h"
#include "measure/io/byte_source.h"

namespace tavo::tiff {

namespace {

using State = TiffHandle::State;

// The name libtiff knows every file by; many of its messages start with it.
constexpr std::string_view kFileName = "sheet";

// libtiff's messages, made one short line without the file's name in front.
std::string OneLine(const char* format, va_list arguments)
{
    char text[256];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::string line(text);
    if (line.starts_with(kFileName) && line.compare(kFileName.size(), 2, ": ") == 0)
        line.erase(0, kFileName.size() + 2);
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < ' ')
            c = ' ';
    }
    return line;
}

int OnError(TIFF* tiff, void* user, const char*, const char* format, va_list arguments)
{
    // libtiff reads on past a few of its errors too (a tag it does not know
    // how to read): those are no damage either.
    auto* state = static_cast<State*>(user);
    if (state->message.empty()) {
        std::string line = OneLine(format, arguments);
        if (!IsHarmlessWarning(tiff, format, line))
            state->message = std::move(line);
    }
    return 1; // handled: libtiff prints nothing
}

int OnWarning(TIFF* tiff, void* user, const char*, const char* format, va_list arguments)
{
    auto* state = static_cast<State*>(user);
    if (state->message.empty()) {
        std::string line = OneLine(format, arguments);
        if (!IsHarmlessWarning(tiff, format, line))
            state->message = std::move(line);
    }
    return 1;
}

// The file procedures. They never throw into libtiff: a failed read is kept
// and reported as a short read.
tmsize_t Read(thandle_t handle, void* into, tmsize_t size)
{
    auto* state = static_cast<State*>(handle);
    const std::uint64_t length = state->file->Size();
    if (size <= 0 || state->position >= length)
        return 0;
    const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size),
                                                    length - state->position);
    try {
        state->file->ReadExactlyAt(state->position, static_cast<std::uint8_t*>(into),
                                   static_cast<std::size_t>(n));
    } catch (const Error& e) {
        if (!state->readFailure)
            state->readFailure = e;
        return -1;
    }
    const std::uint64_t fieldEnd = state->headerFieldAt + state->headerField.size();
    for (std::uint64_t at = std::max(state->position, state->headerFieldAt);
         at < std::min(state->position + n, fieldEnd); ++at)
        static_cast<std::uint8_t*>(into)[at - state->position] =
            static_cast<std::uint8_t>(state->headerField[at - state->headerFieldAt]);
    state->position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t Write(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t Seek(thandle_t handle, toff_t offset, int whence)
{
    auto* state = static_cast<State*>(handle);
    switch (whence) {
    case SEEK_SET:
        state->position = offset;
        break;
    case SEEK_CUR:
        state->position += offset;
        break;
    case SEEK_END:
        state->position = state->file->Size() + offset;
        break;
    default:
        return static_cast<toff_t>(-1);
    }
    return state->position;
}

int Close(thandle_t)
{
    return 0;
}

toff_t Size(thandle_t handle)
{
    return static_cast<State*>(handle)->file->Size();
}

int Map(thandle_t, void**, toff_t*)
{
    return 0; // never mapped: every read goes through the ByteSource
}

void Unmap(thandle_t, void*, toff_t) {}

// The header's first-directory field pointing at offset, in the file's byte
// order: 4 bytes at 4 in a classic TIFF, 8 at 8 in a BigTIFF. A file too
// short or not a TIFF is left as it is, for libtiff to refuse.
void PointHeaderAt(State& state, std::uint64_t offset)
{
    std::uint8_t header[4];
    if (state.file->Size() < 16)
        return;
    state.file->ReadExactlyAt(0, header, sizeof header);
    const bool little = header[0] == 'I' && header[1] == 'I';
    if (!little && !(header[0] == 'M' && header[1] == 'M'))
        return;
    const int version = little ? header[2] | header[3] << 8 : header[2] << 8 | header[3];
    const std::size_t size = version == 43 ? 8 : 4;
    state.headerFieldAt = size;
    state.headerField.assign(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        state.headerField[little ? i : size - 1 - i] = static_cast<char>(offset >> (8 * i));
}

// Messages libtiff reports without a file of its own go to its process-wide
// handlers; those print by default, so they are silenced once.
void SilenceGlobalHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

} // namespace

TiffHandle::TiffHandle(const ByteSource& file, Strips strips, std::uint64_t firstDirectory)
{
    SilenceGlobalHandlers();
    state_.file = &file;
    if (firstDirectory != 0)
        PointHeaderAt(state_, firstDirectory);
    options_ = TIFFOpenOptionsAlloc();
    if (options_ == nullptr)
        throw Error(messages::kBitmapNotValid);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options_, static_cast<tmsize_t>(kMaxLibraryBlock));
    TIFFOpenOptionsSetErrorHandlerExtR(options_, OnError, &state_);
    TIFFOpenOptionsSetWarningHandlerExtR(options_, OnWarning, &state_);
    // "r": read only; "m": no mapping; "c": no strip chopping.
    const char* mode = strips == Strips::Whole ? "rmc" : "rm";
    tiff_ = TIFFClientOpenExt(kFileName.data(), mode, &state_, Read, Write, Seek, Close, Size,
                              Map, Unmap, options_);
    if (tiff_ == nullptr) {
        TIFFOpenOptionsFree(options_);
        Fail();
    }
}

TiffHandle::~TiffHandle()
{
    if (tiff_ != nullptr)
        TIFFClose(tiff_);
    TIFFOpenOptionsFree(options_);
}

void TiffHandle::Fail() const
{
    if (state_.readFailure)
        throw *state_.readFailure;
    if (!state_.message.empty())
        throw Error(messages::kBitmapNotValid, state_.message);
    throw Error(messages::kBitmapNotValid);
}

} // namespace tavo::tiff
