#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "measure/errors/error.h"
#include "measure/formats/pdf/qpdf_headers.h"

namespace tavo {
class ByteSource;
}

namespace tavo::pdf {

class ByteSourceInput;

// A PDF document open through qpdf over the ByteSource, its warnings kept from
// the terminal. qpdf repairs what damage it can in a document's structure (a
// lost cross-reference table, a stream's wrong length) as it opens it and
// reads its objects: a repaired document is read on, and its page is measured
// only when the streams that make the page (its contents, its image) decode
// without a single warning (see WarningsSince).
class PdfDocument {
public:
    // Throws Error: "PDF document is protected by a password" when it opens
    // only with one, "Bitmap image is not valid (<qpdf's reason>)" when qpdf
    // cannot open it at all, "Stream read error" when the file shrank.
    explicit PdfDocument(const ByteSource& file);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    QPDF& Qpdf() { return qpdf_; }
    // An empty document of its own for streams made here (an inline image's):
    // a new object in the document itself costs qpdf a pass over all its
    // objects. Its warnings count as the document's.
    QPDF& Scratch();

    // qpdf's warnings so far, as a mark to look at those after it.
    std::size_t WarningMark();
    // Throws Error for what went wrong between two marks (`to` past the
    // last: up to now): the file's own read failure, else the first warning
    // that `counts` accepts, as "Bitmap image is not valid (<qpdf's reason>)".
    static constexpr std::size_t kNow = static_cast<std::size_t>(-1);
    void CheckWarnings(std::size_t from, std::size_t to,
                       const std::function<bool(const QPDFExc&)>& counts);
    // Throws the file's read failure when there was one.
    void CheckRead() const;

    // qpdf's exception as our Error: the read failure first, else the reason.
    [[noreturn]] void Fail(const std::exception& e) const;

private:
    std::shared_ptr<ByteSourceInput> input_;
    QPDF qpdf_;
    std::unique_ptr<QPDF> scratch_;
    std::vector<QPDFExc> warnings_; // taken from qpdf, in order
};

// "Bitmap image is not valid (reason)", the reason made one short line.
Error NotValid(const std::string& reason);
// What an exception of qpdf's says (a QPDFExc's detail without the file's name).
std::string QpdfReason(const std::exception& e);

} // namespace tavo::pdf
