/*
 * Finds the one image a page draws, with the matrix, fill colour and resources in force at that
 * moment, and refuses pages with no image, several, or one that is partly hidden. FindPageImage
 * runs a ContentScanner over the contents: qpdf's parser hands it operands and operators, and
 * Operate updates the graphics state, the path and the clips from them. Forms are parsed
 * recursively by the same scanner, so the operand list, image count and size budget are shared
 * between levels. Contents are measured against the budget before they are parsed, and Result has
 * an answer only after ScanPage.
 */
#include "measure/formats/pdf/pdf_content.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <exception>
#include <optional>
#include <set>
#include <vector>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/formats/pdf/pdf_colour.h"
#include "measure/formats/pdf/pdf_document.h"
#include "measure/formats/pdf/pdf_pages.h"
#include "measure/formats/pdf/pdf_stream_data.h"

namespace tavo::pdf {

namespace {

// Operands kept before an operator (an inline image's dictionary is the
// longest list a real page has); older ones are dropped.
constexpr std::size_t kMaxOperands = 256;
// Corners a clipping path may have to be looked at, and clips kept at once.
constexpr std::size_t kMaxPathCorners = 64;
constexpr std::size_t kMaxClips = 16;

struct Rect {
    double left = 0, bottom = 0, right = 0, top = 0;
};

// The box may name any two opposite corners, so they are sorted: [612 792 0 0] gives 0, 0, 612,
// 792. Anything but four numbers counts as no box at all.
std::optional<Rect> ReadRect(QPDFObjectHandle box)
{
    if (!box.isArray() || box.getArrayNItems() != 4)
        return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle item = box.getArrayItem(i);
        if (!item.isNumber())
            return std::nullopt;
        v[i] = item.getNumericValue();
    }
    return Rect{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]),
                std::max(v[1], v[3])};
}

// What the page shows: its crop box within its media box (a page without
// either is taken as a US letter page, as viewers take it).
Rect VisibleBox(QPDFObjectHandle page)
{
    const std::optional<Rect> media = ReadRect(Inherited(page, "/MediaBox"));
    const std::optional<Rect> crop = ReadRect(Inherited(page, "/CropBox"));
    Rect box = media ? *media : crop ? *crop : Rect{0, 0, 612, 792};
    // The crop box can only narrow the media box: a crop of -10 20 600 900 in a media box of 0 0
    // 612 792 leaves 0 20 600 792.
    if (media && crop) {
        box.left = std::max(box.left, crop->left);
        box.bottom = std::max(box.bottom, crop->bottom);
        box.right = std::min(box.right, crop->right);
        box.top = std::min(box.top, crop->top);
    }
    return box;
}

// Of a curve only the end point is kept, so corners do not describe a curved subpath; the flag
// makes Outline give up on it.
struct Subpath {
    std::vector<Point> corners;
    bool curved = false;
};

// The path under construction, in page space, as far as a clip needs it.
struct Path {
    std::vector<Subpath> subpaths;
    bool tooLong = false;

    // Opens a subpath for a start, and also when a path begins without one. A corner beyond the
    // limit is dropped and tooLong set, so a shortened outline is never taken for the real one.
    void Add(Point p, bool start)
    {
        if (start || subpaths.empty())
            subpaths.emplace_back();
        if (subpaths.back().corners.size() >= kMaxPathCorners)
            tooLong = true;
        else
            subpaths.back().corners.push_back(p);
    }
    // The outline the path clips to, when it is one convex outline of lines.
    ConvexOutline Outline() const
    {
        // The one subpath that counts. A second one makes the clip's shape more than a single
        // outline, and the empty result tells Clip that it is unknown.
        const Subpath* only = nullptr;
        for (const Subpath& subpath : subpaths) {
            if (subpath.corners.size() < 2 && !subpath.curved)
                continue; // a lone point adds nothing
            if (only != nullptr)
                return {};
            only = &subpath;
        }
        if (tooLong || only == nullptr || only->curved)
            return {};
        return ConvexOutline::Of(only->corners);
    }
};

// What q saves and Q restores, copied by value. The path and a pending clip are kept outside it,
// in the scanner. The clips add up: an image has to lie inside each of them.
struct GraphicsState {
    Matrix ctm;
    std::vector<ConvexOutline> clips;
    bool clipUnknown = false; // a clip that cannot be told to hold the image
    FillColour fill;
    ColourSpace fillSpace;
    int textRender = 0;
};

// qpdf's parser calls back with every operand and operator of the contents;
// the state follows them. A failure of ours ends the parsing and is thrown
// again once qpdf has returned.
class ContentScanner final : public QPDFObjectHandle::ParserCallbacks {
public:
    // The visible box is fixed here, before any content is read. A /UserUnit that is missing, not
    // a number or not positive leaves the unit at 1.
    ContentScanner(PdfDocument& document, QPDFObjectHandle page)
        : document_(document), box_(VisibleBox(page)), budget_(kMaxContentBytes)
    {
        QPDFObjectHandle unit = page.getKey("/UserUnit");
        if (unit.isNumber() && unit.getNumericValue() > 0)
            userUnit_ = unit.getNumericValue();
    }

    // Every stream of the page is charged to the budget before the first is parsed. An array is
    // then parsed as one, since an operator's operands may lie in the stream before it.
    void ScanPage(QPDFObjectHandle page)
    {
        resources_ = Inherited(page, "/Resources");
        QPDFObjectHandle contents = page.getKey("/Contents");
        if (contents.isArray()) {
            for (int i = 0; i < contents.getArrayNItems(); ++i)
                Spend(contents.getArrayItem(i));
        } else if (!contents.isNull()) {
            Spend(contents);
        }
        if (!contents.isNull())
            Parse(contents);
    }

    // The count is tested first, because partly_ describes only the first image. A page without
    // contents ends as one without an image.
    DrawnImage Result() const
    {
        if (images_ == 0)
            throw Error(messages::kPdfPageWithoutImage);
        if (images_ > 1)
            throw Error(messages::kPdfPageWithSeveralImages);
        if (partly_)
            throw Error(messages::kPdfPageShowsPart);
        return drawn_;
    }

    void handleObject(QPDFObjectHandle object, std::size_t, std::size_t) override
    {
        if (failure_ || images_ > 1) {
            terminateParsing();
            return;
        }
        if (!object.isOperator()) {
            // The oldest operand makes room for the new one. Operators read theirs from the end of
            // the list, so they still find the latest.
            if (operands_.size() == kMaxOperands)
                operands_.pop_front();
            operands_.push_back(object);
            return;
        }
        // Exceptions are kept here rather than thrown through qpdf's parser, and Parse throws them
        // again. Inside a form that second throw lands in this handler once more, at the level of
        // the Do that drew the form, and so climbs out one level at a time.
        try {
            Operate(object.getOperatorValue());
        } catch (...) {
            failure_ = std::current_exception();
        }
        // Done for operators that Operate ignores as well. BI is one of them, so by ID the list
        // holds just the inline image's keys and values, starting at index 0.
        operands_.clear();
        // The second image already settles the result, so the rest of the contents need not be
        // read.
        if (failure_ || images_ > 1)
            terminateParsing();
    }

    void handleEOF() override {}

private:
    // Takes a content stream's decoded size from the budget, decoding it once
    // without keeping it: qpdf's parser then holds what the budget allows.
    void Spend(QPDFObjectHandle stream)
    {
        if (!stream.isStream())
            throw Error(NotValid("page contents that are not a stream"));
        if (!CanDecode(stream, qpdf_dl_specialized))
            throw Error(NotValid("page contents in a compression that cannot be decoded"));
        // The budget is unsigned, so a block larger than what is left is not subtracted but sets
        // the flag, and the false return asks for the decoding to stop. With 100 bytes left,
        // blocks of 60 and 50 leave 40 and then set it.
        bool over = false;
        PipeStream(document_, stream, qpdf_dl_specialized,
                   [&](const unsigned char*, std::size_t length) {
                       over = length > budget_;
                       budget_ -= over ? 0 : length;
                       return !over;
                   });
        if (over)
            throw Error(messages::PdfContentsTooLarge(kMaxContentBytes >> 20));
    }

    // Parses a content stream, or an array of them, as one.
    void Parse(QPDFObjectHandle contents)
    {
        // Taken before parsing, so that only warnings that arise from here on are looked at.
        const std::size_t mark = document_.WarningMark();
        QPDFObjectHandle::parseContentStream(contents, this);
        // Our own failure goes first: it is the reason the parsing was cut short.
        if (failure_)
            std::rethrow_exception(failure_);
        // What the parser found wrong in the contents (qpdf names them so);
        // repairs to objects read meanwhile are the document's.
        document_.CheckWarnings(mark, PdfDocument::kNow, [](const QPDFExc& warning) {
            return warning.getFilename().starts_with("content stream");
        });
    }

    // Counts from the end, 0 being the last operand: for "10 20 m", Number(1) is 10 and Number(0)
    // is 20. A missing operand or one that is not a number throws.
    double Number(std::size_t fromEnd) const
    {
        if (fromEnd >= operands_.size())
            throw Error(NotValid("operator without its operands"));
        QPDFObjectHandle operand = operands_[operands_.size() - 1 - fromEnd];
        if (!operand.isNumber())
            throw Error(NotValid("operator with an operand that is not a number"));
        return operand.getNumericValue();
    }

    // The last n operands as numbers, first to last.
    std::vector<double> Numbers(std::size_t n) const
    {
        std::vector<double> values(n);
        for (std::size_t i = 0; i < n; ++i)
            values[i] = Number(n - 1 - i);
        return values;
    }

    // Points are taken to page space as they are added, so a later cm does not move corners
    // already in the path, and clips made under different matrices can be compared.
    Point At(double x, double y) const { return state_.ctm.Apply(x, y); }

    // Follows only what bears on the image's place, its visibility and the fill colour; other
    // operators fall through without effect.
    void Operate(const std::string& op)
    {
        if (op == "q") {
            if (saved_.size() == kMaxSavedStates)
                throw Error(NotValid("graphics states nested too deeply"));
            saved_.push_back(state_);
        } else if (op == "Q") {
            // A Q without its q is ignored.
            if (!saved_.empty()) {
                state_ = std::move(saved_.back());
                saved_.pop_back();
            }
        } else if (op == "cm") {
            const std::vector<double> m = Numbers(6);
            // The new matrix applies first and the old one after it, so the order of the arguments
            // matters.
            state_.ctm = Then({m[0], m[1], m[2], m[3], m[4], m[5]}, state_.ctm);
        } else if (op == "m" || op == "l") {
            path_.Add(At(Number(1), Number(0)), op == "m");
        } else if (op == "c" || op == "v" || op == "y") {
            // The last two operands are the end point for all three curve operators. Add makes
            // sure there is a subpath, so back() is valid on the next line.
            path_.Add(At(Number(1), Number(0)), false);
            path_.subpaths.back().curved = true;
        } else if (op == "h") {
            // Closing repeats the first corner. Add takes the point by value, so the corner list
            // may grow while its own first element is being added.
            if (!path_.subpaths.empty() && !path_.subpaths.back().corners.empty())
                path_.Add(path_.subpaths.back().corners.front(), false);
        } else if (op == "re") {
            const std::vector<double> r = Numbers(4);
            // All four corners go through the matrix one by one, so a rotated or skewed rectangle
            // keeps its true shape.
            path_.Add(At(r[0], r[1]), true);
            path_.Add(At(r[0] + r[2], r[1]), false);
            path_.Add(At(r[0] + r[2], r[1] + r[3]), false);
            path_.Add(At(r[0], r[1] + r[3]), false);
        } else if (op == "W" || op == "W*") {
            // W only announces the clip. It takes effect with the operator that ends the path,
            // after that path has been painted.
            clipPending_ = true;
        } else if (op == "n" || op == "S" || op == "s" || op == "f" || op == "F" || op == "f*"
                   || op == "B" || op == "B*" || op == "b" || op == "b*") {
            // The outline has to be taken before the path is cleared. The painting itself is not
            // recorded; these operators matter here only because they end the path.
            if (clipPending_)
                Clip(path_.Outline());
            clipPending_ = false;
            path_ = Path();
        } else if (op == "BT") {
            textClips_ = false;
        } else if (op == "ET") {
            // Text shown in a clipping mode becomes a clip when the text object ends. Glyph
            // outlines are not followed, so the clip counts as unknown.
            if (textClips_)
                state_.clipUnknown = true;
        } else if (op == "Tr") {
            state_.textRender = static_cast<int>(Number(0));
        } else if (op == "Tj" || op == "TJ" || op == "'" || op == "\"") {
            // Rendering modes 4 to 7 add the text to the clip. One such string in the text object
            // is enough, even if the mode changes back before ET.
            textClips_ = textClips_ || state_.textRender >= 4;
        } else if (op == "g" || op == "rg" || op == "k") {
            using Family = ColourSpace::Family;
            // The operator selects the space along with the colour: one value for g, three for rg,
            // four for k. The family has to be set before SetFill, which converts by it.
            const std::size_t n = op == "g" ? 1 : op == "rg" ? 3 : 4;
            state_.fillSpace.family = n == 1 ? Family::Grey : n == 3 ? Family::Rgb : Family::Cmyk;
            state_.fillSpace.components = static_cast<int>(n);
            SetFill(Numbers(n));
        } else if (op == "cs") {
            SetFillSpace();
        } else if (op == "sc" || op == "scn") {
            SetFillValues();
        } else if (op == "Do") {
            if (operands_.empty() || !operands_.back().isName())
                throw Error(NotValid("Do without a name"));
            Draw(operands_.back().getName());
        } else if (op == "ID") {
            // Kept in a member because the operand list is emptied after this operator, while the
            // image's data arrives only with EI.
            inlineDictionary_ = InlineDictionary();
        } else if (op == "EI") {
            if (operands_.empty() || !operands_.back().isInlineImage())
                throw Error(NotValid("inline image without its data"));
            // Gives the inline data the form of a stream object with the dictionary from ID, so
            // DrawImage treats it like an image from the resources.
            QPDFObjectHandle stream =
                document_.Scratch().newStream(operands_.back().getInlineImageValue());
            stream.replaceDict(inlineDictionary_);
            DrawImage(stream);
        }
    }

    // An outline that could not be worked out, or one clip too many, is not dropped, for the image
    // would then seem whole. It marks the state as unknown, and Whole answers false.
    void Clip(const ConvexOutline& outline)
    {
        if (outline.Empty() || state_.clips.size() == kMaxClips)
            state_.clipUnknown = true;
        else
            state_.clips.push_back(outline);
    }

    // The values must be as many as the space's family needs, since ColourOf gets a bare pointer
    // and cannot check.
    void SetFill(const std::vector<double>& values)
    {
        state_.fill = FillColour{true, ColourOf(state_.fillSpace, values.data()), ""};
    }

    void SetFillSpace()
    {
        if (operands_.empty())
            throw Error(NotValid("cs without a colour space"));
        try {
            // A space that cannot be read does not end the scan, as the fill colour may never
            // matter to the image. It becomes "unknown", and the fill carries that name in place
            // of a colour.
            state_.fillSpace = ReadColourSpace(document_, operands_.back(), resources_);
        } catch (const Error&) {
            state_.fillSpace = ColourSpace{ColourSpace::Family::Other, 1, "unknown", {}, {}};
        }
        if (state_.fillSpace.family == ColourSpace::Family::Other) {
            state_.fill = FillColour{false, 0, state_.fillSpace.name};
            return;
        }
        // The initial colour: black, or an indexed space's first entry.
        std::vector<double> initial(static_cast<std::size_t>(state_.fillSpace.components), 0.0);
        // All zeros would be white in CMYK; black is 0 0 0 1.
        if (state_.fillSpace.family == ColourSpace::Family::Cmyk)
            initial[3] = 1;
        SetFill(initial);
    }

    void SetFillValues()
    {
        // A name as the last operand selects a pattern, which has no single colour even when the
        // space is an ordinary one.
        if (state_.fillSpace.family == ColourSpace::Family::Other
            || (!operands_.empty() && operands_.back().isName())) {
            state_.fill = FillColour{false, 0,
                                     state_.fillSpace.family == ColourSpace::Family::Other
                                         ? state_.fillSpace.name
                                         : "pattern"};
            return;
        }
        SetFill(Numbers(static_cast<std::size_t>(state_.fillSpace.components)));
    }

    // Pairs up the operands gathered since BI and writes short keys out in full; a key without a
    // value at the end is left out. The values stay as they are, so a colour space may still be
    // called /G or /RGB.
    QPDFObjectHandle InlineDictionary()
    {
        static const std::map<std::string, std::string> longKeys = {
            {"/BPC", "/BitsPerComponent"}, {"/CS", "/ColorSpace"}, {"/D", "/Decode"},
            {"/DP", "/DecodeParms"},       {"/F", "/Filter"},      {"/H", "/Height"},
            {"/IM", "/ImageMask"},         {"/I", "/Interpolate"}, {"/W", "/Width"},
            {"/L", "/Length"}};
        QPDFObjectHandle dictionary = QPDFObjectHandle::newDictionary();
        for (std::size_t i = 0; i + 1 < operands_.size(); i += 2) {
            if (!operands_[i].isName())
                throw Error(NotValid("inline image dictionary with a key that is not a name"));
            std::string key = operands_[i].getName();
            if (const auto found = longKeys.find(key); found != longKeys.end())
                key = found->second;
            dictionary.replaceKey(key, operands_[i + 1]);
        }
        // An inline image need not state its subtype, so it is set for code that expects an
        // image's dictionary.
        dictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        return dictionary;
    }

    void Draw(const std::string& name)
    {
        QPDFObjectHandle xobjects =
            resources_.isDictionary() ? resources_.getKey("/XObject") : QPDFObjectHandle();
        QPDFObjectHandle xobject =
            xobjects.isDictionary() ? xobjects.getKey(name) : QPDFObjectHandle::newNull();
        if (!xobject.isStream())
            return; // draws nothing
        QPDFObjectHandle subtype = xobject.getDict().getKey("/Subtype");
        if (!subtype.isName())
            return;
        if (subtype.getName() == "/Image")
            DrawImage(xobject);
        else if (subtype.getName() == "/Form")
            DrawForm(xobject);
    }

    // Runs the form's contents on the same scanner, with the state and resources set aside and put
    // back afterwards. If something throws, they are not put back, but then the whole scan ends.
    void DrawForm(QPDFObjectHandle form)
    {
        if (forms_.size() == static_cast<std::size_t>(kMaxFormDepth))
            throw Error(NotValid("forms nested too deeply"));
        // forms_ holds the forms now being drawn, outermost first, so A drawing B drawing A is
        // caught here. A form drawn twice in turn is allowed, and is charged to the budget each
        // time.
        if (std::find(forms_.begin(), forms_.end(), form.getObjGen()) != forms_.end())
            throw Error(NotValid("form that draws itself"));
        QPDFObjectHandle dictionary = form.getDict();
        const GraphicsState outer = state_;
        QPDFObjectHandle outerResources = resources_;
        QPDFObjectHandle matrix = dictionary.getKey("/Matrix");
        if (matrix.isArray() && matrix.getArrayNItems() == 6) {
            double m[6];
            for (int i = 0; i < 6; ++i) {
                QPDFObjectHandle item = matrix.getArrayItem(i);
                if (!item.isNumber())
                    throw Error(NotValid("form matrix that is not numbers"));
                m[i] = item.getNumericValue();
            }
            // Must come before the bounding box, whose corners are in the form's own space and go
            // through this matrix.
            state_.ctm = Then({m[0], m[1], m[2], m[3], m[4], m[5]}, state_.ctm);
        }
        if (const std::optional<Rect> bbox = ReadRect(dictionary.getKey("/BBox")))
            Clip(ConvexOutline::Of({At(bbox->left, bbox->bottom), At(bbox->right, bbox->bottom),
                                    At(bbox->right, bbox->top), At(bbox->left, bbox->top)}));
        // A form without resources of its own goes on using those of its surroundings.
        if (dictionary.getKey("/Resources").isDictionary())
            resources_ = dictionary.getKey("/Resources");
        const std::size_t savedDepth = saved_.size();
        forms_.push_back(form.getObjGen());
        Spend(form);
        Parse(form);
        forms_.pop_back();
        // Drops the states of any q the form left open, so that a later Q outside does not bring
        // back a state from inside it. The minimum keeps resize from adding states.
        saved_.resize(std::min(saved_.size(), savedDepth));
        state_ = outer;
        resources_ = outerResources;
    }

    void DrawImage(QPDFObjectHandle image)
    {
        // Only the first image is recorded; a second just raises the count, which Result reports.
        if (++images_ > 1)
            return;
        // Copied now, because the state goes on changing. The resources are those in force where
        // the image is drawn, a form's own if it has them, so that names in its dictionary resolve
        // there.
        drawn_ = DrawnImage{image, resources_, state_.ctm, state_.fill, userUnit_};
        partly_ = !Whole(image.getDict());
    }

    // Whether the image lies whole inside the page's box and every clip.
    bool Whole(QPDFObjectHandle dictionary) const
    {
        if (state_.clipUnknown)
            return false;
        const Matrix& m = state_.ctm;
        // PDF draws an image into the unit square, so the matrix takes these four points to the
        // image's corners on the page.
        const Point corners[4] = {m.Apply(0, 0), m.Apply(1, 0), m.Apply(1, 1), m.Apply(0, 1)};
        // A point (in the page's units), or half a pixel where pixels are larger.
        double slack = 1 / userUnit_;
        QPDFObjectHandle width = dictionary.getKey("/Width");
        QPDFObjectHandle height = dictionary.getKey("/Height");
        // The lengths of the matrix's columns are the image's sides on the page. 100 pixels over
        // 600 units are 6 units each, so the slack grows to 3; 600 pixels over 300 units give only
        // 0.25, and the larger value stays.
        if (width.isNumber() && width.getNumericValue() >= 1)
            slack = std::max(slack, std::hypot(m.a, m.b) / width.getNumericValue() / 2);
        if (height.isNumber() && height.getNumericValue() >= 1)
            slack = std::max(slack, std::hypot(m.c, m.d) / height.getNumericValue() / 2);
        const ConvexOutline box = ConvexOutline::Of({{box_.left, box_.bottom},
                                                     {box_.right, box_.bottom},
                                                     {box_.right, box_.top},
                                                     {box_.left, box_.top}});
        // The box and the clips are convex, so when all four corners lie inside one of them, the
        // whole image does.
        for (const Point corner : corners) {
            if (!box.Holds(corner, slack))
                return false;
            for (const ConvexOutline& clip : state_.clips) {
                if (!clip.Holds(corner, slack))
                    return false;
            }
        }
        // An image flattened to a line shows none of its pixels.
        return std::abs(m.a * m.d - m.b * m.c) > 0;
    }

    PdfDocument& document_;
    const Rect box_;
    double userUnit_ = 1;
    // Decoded bytes still allowed, for the page's streams and all forms together.
    std::size_t budget_;
    // The page's resources, or those of the form being parsed.
    QPDFObjectHandle resources_;
    GraphicsState state_;
    std::vector<GraphicsState> saved_;
    std::deque<QPDFObjectHandle> operands_;
    Path path_;
    // Set by W and used up by the next operator that ends a path.
    bool clipPending_ = false;
    bool textClips_ = false;
    QPDFObjectHandle inlineDictionary_;
    std::vector<QPDFObjGen> forms_;
    int images_ = 0;
    bool partly_ = false;
    DrawnImage drawn_;
    // The first failure inside a callback, held until qpdf's parser has returned.
    std::exception_ptr failure_;
};

} // namespace

DrawnImage FindPageImage(PdfDocument& document, QPDFObjectHandle page)
{
    ContentScanner scanner(document, page);
    scanner.ScanPage(page);
    return scanner.Result();
}

} // namespace tavo::pdf
