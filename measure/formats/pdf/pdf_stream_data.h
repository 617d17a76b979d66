#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>

#include "measure/errors/error.h"
#include "measure/formats/pdf/qpdf_headers.h"

namespace tavo::pdf {

class PdfDocument;

// Hands a stream's bytes, as qpdf decodes them piece by piece, to a function.
// The function ends the stream early by returning false; whatever it throws
// is kept and thrown again by PipeStream, never lost inside qpdf (which turns
// a failure in its pipeline into a warning).
class FunctionPipeline final : public Pipeline {
public:
    using Take = std::function<bool(const unsigned char* data, std::size_t length)>;

    // atEnd is called when take ends the stream, before qpdf hears of it.
    FunctionPipeline(Take take, std::function<void()> atEnd)
        : Pipeline("tavo", nullptr), take_(std::move(take)), atEnd_(std::move(atEnd))
    {
    }

    void write(const unsigned char* data, std::size_t length) override;
    void finish() override {}

    bool Ended() const { return ended_; }
    const std::exception_ptr& Failure() const { return failure_; }

private:
    Take take_;
    std::function<void()> atEnd_;
    bool ended_ = false;
    std::exception_ptr failure_;
};

// Pipes the stream's data through its filters up to level (qpdf_dl_none: as
// stored, decrypted) into take. Returns when take returned false or the data
// ended; throws what take threw, and Error "Bitmap image is not valid (...)"
// with qpdf's reason when the data is damaged or a filter cannot be applied
// (a warning of qpdf's while the data flows: what it says after take ended
// the stream, about the rest it did not decode, does not count).
void PipeStream(PdfDocument& document, QPDFObjectHandle stream, qpdf_stream_decode_level_e level,
                const FunctionPipeline::Take& take);

// Whether qpdf can decode every filter of the stream up to level (above
// qpdf_dl_none: with none, there is nothing to decode).
bool CanDecode(QPDFObjectHandle stream, qpdf_stream_decode_level_e level);

// The stream's data as PipeStream gives it, whole: at most `most` bytes, else
// Error(tooLarge).
std::string ReadStream(PdfDocument& document, QPDFObjectHandle stream,
                       qpdf_stream_decode_level_e level, std::size_t most, const Error& tooLarge);

} // namespace tavo::pdf
