#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "measure/pixels/packed_rows.h"

namespace tavo::pdf {

struct PdfImage;

// How the rows a decoder gives become rows of a PackedForm: most are handed
// on as they are (16-bit samples turned to the machine's byte order where
// the decoder gives them big-endian, as PDF stores them); an unusual /Decode
// becomes a palette, or, for 16-bit grey and for RGB, each sample is looked up
// as 8 bits.
class RowForm {
public:
    // For rows of `bits` per sample (1 .. 16) and the image's components;
    // bigEndian: 16-bit samples as PDF stores them. withDecode: the image's
    // /Decode applies (not to JPEG 2000 colours); inverted: every bit of a
    // 1-bit row stands for its opposite (a fax code's black as 1).
    RowForm(const PdfImage& image, int bits, bool bigEndian, bool withDecode, bool inverted);

    // The bytes of a row as the decoder gives it.
    std::uint64_t StoredRowBytes() const { return storedRowBytes_; }
    const PackedForm& Form() const { return form_; }
    // The row as the form takes it: the stored row itself, or a row of its
    // 16-bit samples swapped or of its samples looked up.
    const std::uint8_t* Convert(const std::uint8_t* row);

private:
    enum class Change { None, Swap, LookUp };

    void Swapped(bool swap);

    Change change_ = Change::None;
    PackedForm form_;
    std::uint64_t storedRowBytes_ = 0;
    std::uint64_t samples_ = 0; // samples of a row
    int bits_ = 8;
    bool bigEndian_ = true;
    int components_ = 1;
    std::array<std::vector<std::uint8_t>, 3> tables_; // LookUp: a table per component
    std::vector<std::uint8_t> converted_;
};

} // namespace tavo::pdf
