/*
 * Opens a PDF through qpdf and turns whatever goes wrong into the program's own Error. The
 * constructor silences qpdf before it parses, because parsing already produces warnings. Warnings
 * are then drained from the main and the scratch document into one growing list, so a mark is
 * simply an index into that list. A read failure recorded by the input is checked before qpdf's
 * own complaint is reported.
 */
#include "measure/formats/pdf/pdf_document.h"

#include <algorithm>
#include <mutex>

#include "measure/formats/pdf/qpdf_headers.h"

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/formats/pdf/pdf_input.h"
#include "measure/io/byte_source.h"

namespace tavo::pdf {

namespace {

constexpr std::size_t kMaxReason = 200;

// A logger that says nothing: qpdf never writes to the terminal.
std::shared_ptr<QPDFLogger> SilentLogger()
{
    auto logger = QPDFLogger::create();
    auto discard = std::make_shared<Pl_Discard>();
    logger->setInfo(discard);
    logger->setWarn(discard);
    logger->setError(discard);
    return logger;
}

// What qpdf says where no document of ours is at hand goes to its default
// logger, which prints: silenced once.
void SilenceDefaultLogger()
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto logger = QPDFLogger::defaultLogger();
        auto discard = std::make_shared<Pl_Discard>();
        logger->setInfo(discard);
        logger->setWarn(discard);
        logger->setError(discard);
    });
}

} // namespace

std::string QpdfReason(const std::exception& e)
{
    // QPDFExc's what() also carries the file and position, so only its detail is taken; other
    // exceptions have nothing but what().
    if (const auto* qpdf = dynamic_cast<const QPDFExc*>(&e))
        return qpdf->getMessageDetail();
    return e.what();
}

Error NotValid(const std::string& reason)
{
    std::string line = reason.substr(0, kMaxReason);
    for (char& c : line) {
        // The cast matters where char is signed: bytes from 0x80 up would count as negative and be
        // blanked too.
        if (static_cast<unsigned char>(c) < ' ')
            c = ' ';
    }
    return Error(messages::kBitmapNotValid, line);
}

namespace {

void Silence(QPDF& qpdf)
{
    qpdf.setLogger(SilentLogger());
    qpdf.setSuppressWarnings(true);
    qpdf.setAttemptRecovery(true);
}

} // namespace

PdfDocument::PdfDocument(const ByteSource& file)
    : input_(std::make_shared<ByteSourceInput>(file))
{
    SilenceDefaultLogger();
    Silence(qpdf_);
    try {
        qpdf_.processInputSource(input_);
    } catch (const QPDFExc& e) {
        CheckRead();
        if (e.getErrorCode() == qpdf_e_password)
            throw Error(messages::kPdfPasswordProtected);
        Fail(e);
    } catch (const std::runtime_error& e) {
        Fail(e);
    } catch (const std::logic_error& e) {
        Fail(e);
    }
    CheckRead();
}

PdfDocument::~PdfDocument() = default;

QPDF& PdfDocument::Scratch()
{
    if (!scratch_) {
        scratch_ = std::make_unique<QPDF>();
        Silence(*scratch_);
        scratch_->emptyPDF();
    }
    return *scratch_;
}

std::size_t PdfDocument::WarningMark()
{
    for (QPDF* qpdf : {&qpdf_, scratch_.get()}) {
        if (qpdf == nullptr)
            continue;
        // getWarnings also empties qpdf's own list, so each warning is moved over once and earlier
        // marks stay valid.
        for (QPDFExc& warning : qpdf->getWarnings())
            warnings_.push_back(std::move(warning));
    }
    return warnings_.size();
}

void PdfDocument::CheckWarnings(std::size_t from, std::size_t to,
                                const std::function<bool(const QPDFExc&)>& counts)
{
    CheckRead();
    // Draining comes before the size is read, so `to` is clamped to a list that is up to date:
    // with from 2, kNow and 5 warnings held, entries 2 to 4 are looked at.
    WarningMark();
    for (std::size_t i = from; i < std::min(to, warnings_.size()); ++i) {
        if (counts(warnings_[i]))
            throw Error(NotValid(warnings_[i].getMessageDetail()));
    }
}

void PdfDocument::CheckRead() const
{
    if (input_->ReadFailure())
        throw *input_->ReadFailure();
}

void PdfDocument::Fail(const std::exception& e) const
{
    CheckRead();
    throw Error(NotValid(QpdfReason(e)));
}

} // namespace tavo::pdf
