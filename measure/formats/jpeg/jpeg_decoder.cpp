#include "measure/formats/jpeg/jpeg_decoder.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <utility>

// jpeglib.h wants size_t and FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/io/byte_source.h"
#include "measure/io/read_buffer.h"

namespace tavo::jpeg {

namespace {

// The first read takes what the headers of nearly every file fit in, so that
// reading a layout costs little; the next reads fill the whole buffer.
constexpr std::size_t kFirstRead = 64u << 10;
// What the library may take for its coefficient store and other large
// arrays: past it a file fails rather than asks for more.
constexpr long kMaxLibraryMemory = static_cast<long>(kMaxCoefficientBytes + (16u << 20));

// How a jump's message is read.
enum class Failure {
    Reason, // the library's or our reason why the picture is not valid
    Form,   // the form that cannot be measured
    TooBig, // the picture is too big to measure
};

} // namespace

// Everything the library's callbacks reach, through client_data. It owns the
// library's object, which it destroys whatever state a failure left it in.
struct JpegDecoder::State {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr monitor{};
    std::jmp_buf jump{};
    bool broken = false; // a jump happened: the library's object is only to be destroyed

    // What a jump carries: an exception of ours (the source's failure, a stop
    // thrown by the progress), else a message.
    std::exception_ptr thrown;
    Failure failure = Failure::Reason;
    char message[JMSG_LENGTH_MAX + 80] = {};

    // The source.
    const ByteSource* file = nullptr;
    std::uint64_t next = 0; // file offset of the byte after the buffered ones
    bool firstRead = true;
    ReadBuffer buffer;

    // The first EXIF block, as stored.
    std::array<std::uint8_t, 65535> exif{};
    std::size_t exifLength = 0;
    bool exifSeen = false;

    // The reading of the scans of a file of several.
    const PassProgress* progress = nullptr;
    bool scanning = false;
    std::uint64_t height = 0;
    std::uint64_t every = 1;
    std::uint64_t reported = 0;
    unsigned scannedComponents = 0; // a bit a component index

    ~State() { jpeg_destroy_decompress(&info); }
};

namespace {

using State = JpegDecoder::State;

State& StateOf(j_common_ptr info)
{
    return *static_cast<State*>(info->client_data);
}

// Every way out of the library's callbacks. Nothing with a destructor may be
// alive in a callback's frame when it jumps.
[[noreturn]] void Jump(State& state)
{
    state.broken = true;
    std::longjmp(state.jump, 1);
}

// The failure the library's current message code names.
[[noreturn]] void FailWithCode(j_common_ptr common)
{
    State& state = StateOf(common);
    const jpeg_error_mgr& errors = *common->err;
    const int marker = errors.msg_parm.i[0];
    switch (errors.msg_code) {
    case JERR_OUT_OF_MEMORY:
        state.thrown = std::make_exception_ptr(std::bad_alloc());
        break;
    case JERR_IMAGE_TOO_BIG:
    case JERR_NO_BACKING_STORE: // past max_memory_to_use
        state.failure = Failure::TooBig;
        break;
    case JERR_BAD_PRECISION:
        state.failure = Failure::Form;
        std::snprintf(state.message, sizeof state.message, "of %d-bit samples", marker);
        break;
    case JERR_SOF_UNSUPPORTED:
        if (marker == 0xC3 || marker == 0xCB || (marker >= 0xC5 && marker <= 0xC7)
            || (marker >= 0xCD && marker <= 0xCF)) {
            state.failure = Failure::Form;
            std::snprintf(state.message, sizeof state.message, "in %s coding",
                          marker == 0xC3 || marker == 0xCB ? "lossless" : "hierarchical");
            break;
        }
        [[fallthrough]];
    default:
        state.failure = Failure::Reason;
        (*errors.format_message)(common, state.message);
        break;
    }
    Jump(state);
}

void ExitOnError(j_common_ptr common)
{
    FailWithCode(common);
}

// Warnings (level -1) are damage: data cut short or undecodable, a missing
// restart marker, extraneous bytes. Only an unknown JFIF revision, which says
// nothing of the pixels, passes. Trace messages (level 0 and up) are dropped.
void EmitMessage(j_common_ptr common, int level)
{
    if (level < 0 && common->err->msg_code != JWRN_JFIF_MAJOR)
        FailWithCode(common);
}

void OutputMessage(j_common_ptr) {}

// --- the source: the ByteSource through the read buffer ----------------------

bool ReadChunk(State& state, std::size_t n) noexcept
{
    try {
        state.file->ReadExactlyAt(state.next, state.buffer.Data(), n);
        return true;
    } catch (...) {
        state.thrown = std::current_exception();
        return false;
    }
}

void InitSource(j_decompress_ptr) {}

// The next chunk; the file's end before the end marker is damage (the
// library's own text for it). Never suspends.
boolean FillInput(j_decompress_ptr info)
{
    State& state = StateOf(reinterpret_cast<j_common_ptr>(info));
    const std::uint64_t size = state.file->Size();
    if (state.next >= size) {
        info->err->msg_code = JWRN_JPEG_EOF;
        FailWithCode(reinterpret_cast<j_common_ptr>(info));
    }
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(
        state.firstRead ? kFirstRead : ReadBuffer::kSize, size - state.next));
    if (!ReadChunk(state, n))
        Jump(state);
    state.firstRead = false;
    state.next += n;
    info->src->next_input_byte = state.buffer.Data();
    info->src->bytes_in_buffer = n;
    return TRUE;
}

// Skipped bytes past the buffer are not read at all (a large APPn block costs
// nothing); a skip past the file's end fails at the next fill.
void SkipInput(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    State& state = StateOf(reinterpret_cast<j_common_ptr>(info));
    jpeg_source_mgr& source = *info->src;
    const auto wanted = static_cast<std::uint64_t>(count);
    if (wanted <= source.bytes_in_buffer) {
        source.next_input_byte += wanted;
        source.bytes_in_buffer -= static_cast<std::size_t>(wanted);
        return;
    }
    state.next += wanted - source.bytes_in_buffer;
    source.bytes_in_buffer = 0;
}

void TermSource(j_decompress_ptr) {}

std::uint8_t NextByte(j_decompress_ptr info)
{
    jpeg_source_mgr& source = *info->src;
    if (source.bytes_in_buffer == 0)
        (*source.fill_input_buffer)(info);
    --source.bytes_in_buffer;
    return *source.next_input_byte++;
}

// APP1: the first EXIF block is kept (at most a segment's 65533 bytes); any
// other APP1 block (XMP, ...) is passed over unread.
boolean ReadApp1(j_decompress_ptr info)
{
    State& state = StateOf(reinterpret_cast<j_common_ptr>(info));
    const std::uint32_t high = NextByte(info);
    const std::uint32_t length = high << 8 | NextByte(info);
    if (length < 2) {
        info->err->msg_code = JERR_BAD_LENGTH;
        FailWithCode(reinterpret_cast<j_common_ptr>(info));
    }
    std::size_t remaining = length - 2;
    if (state.exifSeen || remaining < 6) {
        SkipInput(info, static_cast<long>(remaining));
        return TRUE;
    }
    jpeg_source_mgr& source = *info->src;
    std::uint8_t* into = state.exif.data();
    const std::size_t whole = remaining;
    while (remaining > 0) {
        if (source.bytes_in_buffer == 0)
            (*source.fill_input_buffer)(info);
        const std::size_t n = std::min(remaining, source.bytes_in_buffer);
        std::memcpy(into, source.next_input_byte, n);
        source.next_input_byte += n;
        source.bytes_in_buffer -= n;
        into += n;
        remaining -= n;
    }
    if (std::memcmp(state.exif.data(), "Exif\0\0", 6) == 0) {
        state.exifSeen = true;
        state.exifLength = whole;
    }
    return TRUE;
}

// --- progress through the scans of a file of several --------------------------

bool Report(State& state, std::uint64_t done) noexcept
{
    try {
        (*state.progress)(done, 2 * state.height);
        return true;
    } catch (...) {
        state.thrown = std::current_exception();
        return false;
    }
}

// Called before each step of the scans' reading (one row of blocks, or the
// markers up to the next scan): counts the scans and the components they
// cover, and tells the progress as the library estimates it.
void MonitorProgress(j_common_ptr common)
{
    State& state = StateOf(common);
    if (!state.scanning)
        return;
    const auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > kMaxScans) {
        state.failure = Failure::Reason;
        std::snprintf(state.message, sizeof state.message, "more than %d scans", kMaxScans);
        Jump(state);
    }
    for (int i = 0; i < info->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i)
        state.scannedComponents |= 1u << (info->cur_comp_info[i]->component_index & 31);
    const jpeg_progress_mgr& monitor = *common->progress;
    if (state.progress == nullptr || monitor.pass_limit <= 0 || monitor.pass_counter < 0)
        return;
    const auto limit = static_cast<std::uint64_t>(monitor.pass_limit);
    const std::uint64_t counter = std::min(static_cast<std::uint64_t>(monitor.pass_counter), limit);
    const std::uint64_t done = state.height * counter / limit;
    if (done >= state.reported + state.every) {
        if (!Report(state, done))
            Jump(state);
        state.reported = done;
    }
}

// --- the picture's form --------------------------------------------------------

[[noreturn]] void Unsupported(const std::string& what)
{
    throw Error(messages::kJpegPicturesNotMeasurable, what);
}

JpegColours ColoursOf(const jpeg_decompress_struct& info)
{
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        return JpegColours::Grey;
    case JCS_YCbCr:
        return JpegColours::YCbCr;
    case JCS_RGB:
        return JpegColours::Rgb;
    case JCS_CMYK:
        Unsupported("in CMYK colours");
    case JCS_YCCK:
        Unsupported("in YCCK colours");
    default:
        Unsupported("of " + std::to_string(info.num_components) + " colour components");
    }
}

// The bytes of the coefficient store a file of several scans keeps, as the
// library lays it out: each component's blocks, rounded up to whole units of
// its sampling.
std::uint64_t CoefficientBytes(const jpeg_decompress_struct& info)
{
    std::uint64_t bytes = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& component = info.comp_info[i];
        const auto across = static_cast<std::uint64_t>(component.h_samp_factor);
        const auto down = static_cast<std::uint64_t>(component.v_samp_factor);
        const std::uint64_t columns = (component.width_in_blocks + across - 1) / across * across;
        const std::uint64_t rows = (component.height_in_blocks + down - 1) / down * down;
        bytes += columns * rows * DCTSIZE2 * sizeof(JCOEF);
    }
    return bytes;
}

// JFIF's density where it names a unit, else EXIF's, else JFIF's ratio alone.
PixelDensity DensityOf(const jpeg_decompress_struct& info, const PixelDensity& exif)
{
    PixelDensity jfif;
    if (info.saw_JFIF_marker && info.X_density > 0 && info.Y_density > 0) {
        jfif.x = info.X_density;
        jfif.y = info.Y_density;
        jfif.unit = info.density_unit == 1   ? PixelDensity::Unit::PerInch
            : info.density_unit == 2         ? PixelDensity::Unit::PerCentimetre
                                             : PixelDensity::Unit::None;
    }
    if (jfif.unit != PixelDensity::Unit::None || exif.unit != PixelDensity::Unit::None)
        return jfif.unit != PixelDensity::Unit::None ? jfif : exif;
    return jfif.x > 0 ? jfif : exif;
}

} // namespace

template <typename Call>
void JpegDecoder::Guarded(Call&& call)
{
    State& state = *state_;
    if (state.broken)
        throw Error(messages::kBitmapNotValid);
    if (setjmp(state.jump) != 0) {
        if (state.thrown)
            std::rethrow_exception(std::exchange(state.thrown, nullptr));
        switch (state.failure) {
        case Failure::Form:
            throw Error(messages::kJpegPicturesNotMeasurable, state.message);
        case Failure::TooBig:
            throw Error(messages::BitmapTooBig(state.info.image_width, state.info.image_height));
        case Failure::Reason:
            break;
        }
        throw Error(messages::kBitmapNotValid, state.message);
    }
    call();
}

JpegDecoder::JpegDecoder(const ByteSource& file) : state_(std::make_unique<State>())
{
    State& state = *state_;
    state.file = &file;
    state.info.err = jpeg_std_error(&state.errors);
    state.errors.error_exit = ExitOnError;
    state.errors.emit_message = EmitMessage;
    state.errors.output_message = OutputMessage;
    state.info.client_data = &state; // kept by jpeg_create_decompress
    Guarded([&] { jpeg_create_decompress(&state.info); });

    // The limits and the callbacks, before the first byte.
    jpeg_decompress_struct& info = state.info;
    info.mem->max_memory_to_use = kMaxLibraryMemory;
    state.source.init_source = InitSource;
    state.source.fill_input_buffer = FillInput;
    state.source.skip_input_data = SkipInput;
    state.source.resync_to_restart = jpeg_resync_to_restart;
    state.source.term_source = TermSource;
    info.src = &state.source;
    state.monitor.progress_monitor = MonitorProgress;
    info.progress = &state.monitor;
    Guarded([&] {
        jpeg_set_marker_processor(&info, JPEG_APP0 + 1, ReadApp1);
        jpeg_read_header(&info, TRUE);
    });

    layout_.colours = ColoursOf(info);
    const std::int64_t width = info.image_width;
    const std::int64_t height = info.image_height;
    if (width * height > INT32_MAX)
        throw Error(messages::BitmapTooBig(width, height));
    layout_.width = static_cast<std::int32_t>(width);
    layout_.height = static_cast<std::int32_t>(height);
    layout_.components = info.num_components;
    layout_.progressive = info.progressive_mode != 0;
    layout_.arithmetic = info.arith_code != 0;
    layout_.multiScan = jpeg_has_multiple_scans(&info) != 0;
    if (layout_.multiScan && CoefficientBytes(info) > kMaxCoefficientBytes)
        throw Error(messages::BitmapTooBig(width, height));
    const ExifFacts exif = state.exifSeen
        ? ReadExifFacts(std::span<const std::uint8_t>(state.exif.data(), state.exifLength))
        : ExifFacts{};
    layout_.orientation = exif.orientation;
    layout_.density = DensityOf(info, exif.density);
}

JpegDecoder::~JpegDecoder() = default;

void JpegDecoder::Start(JpegOutput output, const PassProgress& progress, std::uint64_t every)
{
    State& state = *state_;
    jpeg_decompress_struct& info = state.info;
    // The library's defaults, said once more: the pixels must be what other
    // programs on the same library decode.
    info.out_color_space = output == JpegOutput::Rgb ? JCS_RGB : JCS_GRAYSCALE;
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = TRUE;
    info.scale_num = 1;
    info.scale_denom = 1;
    info.quantize_colors = FALSE;
    info.buffered_image = FALSE;
    state.progress = progress ? &progress : nullptr;
    state.height = static_cast<std::uint64_t>(layout_.height);
    state.every = std::max<std::uint64_t>(every, 1);
    state.reported = 0;
    state.scannedComponents = 0;
    state.scanning = layout_.multiScan;
    Guarded([&] { jpeg_start_decompress(&info); });
    state.scanning = false;
    const unsigned everyComponent = (1u << info.num_components) - 1;
    if (layout_.multiScan && (state.scannedComponents & everyComponent) != everyComponent)
        throw Error(messages::kBitmapNotValid, "a component without data");
    if (info.output_width != info.image_width || info.output_height != info.image_height)
        throw Error(messages::kBitmapNotValid);
}

std::uint64_t JpegDecoder::RowBytes() const
{
    return std::uint64_t{state_->info.output_width}
        * static_cast<std::uint64_t>(state_->info.output_components);
}

std::uint32_t JpegDecoder::ReadRows(std::uint8_t* band, std::uint32_t most)
{
    JSAMPROW rows[kMaxBandRows];
    const std::uint32_t wanted = std::min(most, kMaxBandRows);
    const std::uint64_t rowBytes = RowBytes();
    for (std::uint32_t i = 0; i < wanted; ++i)
        rows[i] = band + i * rowBytes;
    JDIMENSION read = 0;
    Guarded([&] { read = jpeg_read_scanlines(&state_->info, rows, wanted); });
    if (read < 1 || read > wanted)
        throw Error(messages::kBitmapNotValid);
    return read;
}

void JpegDecoder::SkipRows(std::uint32_t rows)
{
    JDIMENSION skipped = 0;
    Guarded([&] { skipped = jpeg_skip_scanlines(&state_->info, rows); });
    if (skipped != rows)
        throw Error(messages::kBitmapNotValid);
}

void JpegDecoder::Finish()
{
    Guarded([&] { jpeg_finish_decompress(&state_->info); });
}

} // namespace tavo::jpeg
