#include "measure/formats/pdf/pdf_stream_data.h"

#include <stdexcept>

#include "measure/errors/error.h"
#include "measure/formats/pdf/pdf_document.h"

namespace tavo::pdf {

namespace {

// Thrown into qpdf to end a stream early: qpdf takes it as a failed stream
// and returns; what happened is then read off the pipeline.
struct EndOfTake : std::runtime_error {
    EndOfTake() : std::runtime_error("stream ended by its reader") {}
};

} // namespace

void FunctionPipeline::write(const unsigned char* data, std::size_t length)
{
    if (ended_)
        throw EndOfTake();
    try {
        if (take_(data, length))
            return;
    } catch (...) {
        failure_ = std::current_exception();
    }
    ended_ = true;
    if (atEnd_)
        atEnd_();
    throw EndOfTake();
}

void PipeStream(PdfDocument& document, QPDFObjectHandle stream, qpdf_stream_decode_level_e level,
                const FunctionPipeline::Take& take)
{
    // The stream's object read first: qpdf's repairs to it (a wrong length)
    // are the document's, not the stream data's.
    stream.getDict();
    const std::size_t mark = document.WarningMark();
    std::size_t endMark = 0;
    FunctionPipeline pipeline(take, [&] { endMark = document.WarningMark(); });
    bool filtered = false;
    bool whole = false;
    try {
        whole = stream.pipeStreamData(&pipeline, &filtered, 0, level, false, false);
    } catch (const EndOfTake&) {
        // Data held in memory (an inline image's): qpdf lets the end through.
    } catch (const std::runtime_error& e) {
        if (pipeline.Failure())
            std::rethrow_exception(pipeline.Failure());
        document.Fail(e);
    } catch (const std::logic_error& e) {
        document.Fail(e);
    }
    if (pipeline.Failure())
        std::rethrow_exception(pipeline.Failure());
    document.CheckWarnings(mark, pipeline.Ended() ? endMark : PdfDocument::kNow,
                           [](const QPDFExc&) { return true; });
    if (!whole && !pipeline.Ended())
        throw Error(NotValid("stream data that cannot be decoded"));
}

bool CanDecode(QPDFObjectHandle stream, qpdf_stream_decode_level_e level)
{
    bool filtered = false;
    return stream.pipeStreamData(nullptr, &filtered, 0, level, true, false);
}

std::string ReadStream(PdfDocument& document, QPDFObjectHandle stream,
                       qpdf_stream_decode_level_e level, std::size_t most, const Error& tooLarge)
{
    std::string data;
    bool over = false;
    PipeStream(document, stream, level, [&](const unsigned char* bytes, std::size_t length) {
        if (length > most - data.size()) {
            over = true;
            return false;
        }
        data.append(reinterpret_cast<const char*>(bytes), length);
        return true;
    });
    if (over)
        throw tooLarge;
    return data;
}

} // namespace tavo::pdf
