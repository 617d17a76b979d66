#pragma once

#include <memory>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace tavo {
class ByteSource;
}

namespace tavo::pdf {

class ByteSourceInput;

// A PDF document open through qpdf over the ByteSource, its warnings kept from
// the terminal. qpdf repairs what damage it can while it opens a document
// (a lost cross-reference table, wrong stream lengths): a repaired document
// is read on, and its page is measured only when the streams the page is made
// of read without a single warning (Quiet).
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

    // Forgets qpdf's warnings so far: what follows is to be read whole.
    void StartQuiet();
    // Throws Error for what went wrong since StartQuiet: the file's own read
    // failure, else qpdf's first warning as "Bitmap image is not valid (...)".
    // Warnings that end with `expected` are not counted.
    void CheckQuiet(const std::string& expected = "");
    // Throws the file's read failure when there was one.
    void CheckRead() const;

    // qpdf's exception as our Error: the read failure first, else the reason.
    [[noreturn]] void Fail(const std::exception& e) const;

private:
    std::shared_ptr<ByteSourceInput> input_;
    QPDF qpdf_;
};

// "Bitmap image is not valid (reason)", the reason made one short line.
std::string NotValid(const std::string& reason);
// What an exception of qpdf's says (a QPDFExc's detail without the file's name).
std::string QpdfReason(const std::exception& e);

} // namespace tavo::pdf
