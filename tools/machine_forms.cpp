/*
 * Turns the records of a run into comma-separated, tab-separated or JSON text on a stream the
 * caller has opened. MakeRecordSink picks the writer; the run then calls Begin once, Sheet for
 * each record and End once, in that order, since each call writes its part of the output straight
 * away. The free functions at the top turn figures into texts in which an empty string means "no
 * value": the table form leaves such a field blank, the JSON form writes null. Both forms take
 * their figures from these functions. A short write throws, which ends the run.
 */
#include "tools/machine_forms.h"

#include <QString>

#include <cstdio>
#include <string>
#include <vector>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/text/locale_settings.h"
#include "measure/text/number_text.h"
#include "measure/text/printable_path.h"

namespace tavo::report {

namespace {

// The built-in settings: "." as the decimal point.
const LocaleSettings kPointSettings{};

std::string Number(Extended value)
{
    // The fixed settings matter because the tool loads the environment's locale before a run: a
    // decimal comma would break a JSON number and force quotes around a CSV field.
    return FloatToStr(value, kPointSettings);
}

std::string Number(std::optional<std::int32_t> value)
{
    // Zero gives "0" and only a missing value gives the empty text, so the two stay distinct in
    // the output.
    return value ? IntToStr(*value) : std::string();
}

// A sum of pixel counts: a whole number, exact in the extended format.
std::string WholeNumber(Extended value)
{
    // Goes through an integer to keep every digit, where FloatToStr would round a long sum to its
    // significant digits. The cast needs a value that is not negative and fits 64 bits.
    return std::to_string(static_cast<unsigned long long>(value));
}

std::string IsoDate(const CivilDate& date)
{
    char text[16];
    // Zero-padded, so month 3 gives "03". A four-digit year makes 10 characters and the
    // terminator, which fits the 16 bytes; snprintf would cut a longer text rather than overrun.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

// The fields that follow the others under a threshold rule, as texts (empty
// where a field has no value).
struct ThresholdFields {
    std::string rule;
    std::string threshold;
    std::string ink;
    std::string inkMass;
    std::string note;
};

std::string Threshold(const std::optional<std::uint8_t>& threshold)
{
    return threshold ? IntToStr(*threshold) : std::string();
}

ThresholdFields FieldsOf(const ThresholdRule& rule, const SheetRecord& r)
{
    // A failed sheet still names the rule and keeps its note; the three measured fields stay
    // empty.
    if (!r.figures)
        return {ThresholdRuleWord(rule), "", "", "", r.note};
    // Under a rule the record's BlackPixels have already been recounted at the threshold, so they
    // are the ink here, not the pure black. Ink mass needs the histogram and is left empty under
    // the black rule.
    return {ThresholdRuleWord(rule), Threshold(r.threshold), IntToStr(r.figures->BlackPixels),
            r.histogram && !rule.IsBlack() ? Number(pixels::InkMass(*r.histogram)) : "",
            r.note};
}

ThresholdFields FieldsOf(const ThresholdRule& rule, const PooledRecord& p)
{
    // With no sheet measured the ink is "0", not empty as for a failed sheet, because an empty sum
    // is still a sum. The mass tests the figures as well as the histogram, since the run creates
    // the pooled histogram before it reads any sheet.
    return {ThresholdRuleWord(rule), Threshold(p.threshold),
            p.figures ? std::to_string(p.inkSum) : "0",
            p.figures && p.histogram && !rule.IsBlack() ? Number(pixels::InkMass(*p.histogram))
                                                         : "",
            ""};
}

// The pooled pure black: under a rule the figures pool the ink, and the sum of
// pure black is kept apart.
std::string PooledBlack(const std::optional<ThresholdRule>& rule, const PooledRecord& p)
{
    if (!p.figures)
        return "0";
    return rule ? std::to_string(p.blackSum) : WholeNumber(p.figures->BlackSum);
}

std::string SheetBlack(const std::optional<ThresholdRule>& rule, const SheetRecord& r)
{
    if (!r.figures)
        return "";
    // Keeps black_pixels meaning pure black under every rule. If a sheet has 100 pure black pixels
    // and 250 at or under its threshold's ink count, this gives 100 and ink_pixels gives 250.
    return IntToStr(rule ? r.blackPixels : r.figures->BlackPixels);
}

class StreamSink : public RecordSink {
public:
    StreamSink(std::FILE* out, std::optional<ThresholdRule> rule, bool regions)
        : rule_(rule), regions_(regions), out_(out)
    {
    }

protected:
    // What counts is whether a rule was given, not which one: the black rule, when given, also
    // adds the threshold fields.
    const std::optional<ThresholdRule> rule_;
    const bool regions_;

    void Write(const std::string& bytes)
    {
        // The stream may be buffered, so a full disk can go unnoticed here until a later flush;
        // the caller has to flush and check once the run is over.
        if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size())
            throw Error(messages::kStreamWriteError);
    }

private:
    // Borrowed: it must stay open as long as the sink is used, and the sink does not close it.
    std::FILE* out_;
};

// The fields of a record, in the order of the header line.
const std::vector<std::string> kColumns{
    "record",       "number",      "path",        "page",         "width",
    "height",       "black_pixels", "total_pixels", "ratio",       "lisanza_vok",
    "lisanza_mvok", "error"};
// Under a threshold rule, after those.
const std::vector<std::string> kThresholdColumns{"threshold_rule", "threshold", "ink_pixels",
                                                 "ink_mass", "note"};
// Under margins, last.
const std::vector<std::string> kRegionColumns{"region_left", "region_top", "region_width",
                                              "region_height"};

// The region's four fields; empty for a sheet without one.
std::vector<std::string> RegionFields(const SheetRecord& r)
{
    // Four empty texts rather than none, so that a row keeps the length of its header.
    if (!r.region)
        return {"", "", "", ""};
    return {IntToStr(r.region->left), IntToStr(r.region->top), IntToStr(r.region->width),
            IntToStr(r.region->height)};
}

// Comma- or tab-separated values.
class TableSink final : public StreamSink {
public:
    TableSink(std::FILE* out, char separator, std::optional<ThresholdRule> rule, bool regions)
        : StreamSink(out, rule, regions), separator_(separator)
    {
    }

    // The table has no place for the code and the date, so both are ignored and only the header
    // line is written.
    void Begin(const std::string&, const CivilDate&) override
    {
        std::vector<std::string> columns = kColumns;
        if (rule_)
            columns.insert(columns.end(), kThresholdColumns.begin(), kThresholdColumns.end());
        if (regions_)
            columns.insert(columns.end(), kRegionColumns.begin(), kRegionColumns.end());
        Line(columns);
    }

    void Sheet(const SheetRecord& r) override
    {
        const SheetFigures* f = r.figures ? &*r.figures : nullptr;
        // The order must match kColumns, as nothing else ties a value to its column. Failed sheets
        // keep their row, with the measured fields empty.
        std::vector<std::string> fields{
            "sheet", IntToStr(r.number), r.path, Number(r.page), Number(r.width),
            Number(r.height), SheetBlack(rule_, r),
            f ? IntToStr(f->TotalPixels) : "", f ? Number(f->Ratio) : "",
            f ? Number(f->Density) : "", f ? Number(f->MilliDensity) : "", FailureText(r)};
        if (rule_)
            Append(fields, FieldsOf(*rule_, r));
        if (regions_) {
            const std::vector<std::string> region = RegionFields(r);
            fields.insert(fields.end(), region.begin(), region.end());
        }
        Line(fields);
    }

    void End(const PooledRecord& p) override
    {
        const std::optional<PooledFigures>& pooled = p.figures;
        // The number column holds the count of sheets measured, and the pooled density stands
        // under lisanza_mvok. Fields that belong to a single sheet are left empty, which keeps the
        // 12 places of kColumns.
        std::vector<std::string> fields{
            "pooled", pooled ? IntToStr(pooled->SheetCount) : "0", "", "", "", "",
            PooledBlack(rule_, p), pooled ? WholeNumber(pooled->TotalSum) : "0", "", "",
            pooled ? Number(pooled->Density) : "", ""};
        if (rule_)
            Append(fields, FieldsOf(*rule_, p));
        // The pooled row covers no single region; the four blanks only fill out its length.
        if (regions_)
            fields.insert(fields.end(), 4, "");
        Line(fields);
    }

private:
    // RFC 4180: a field holding the separator, a double quote or a line end
    // stands in double quotes, each of its double quotes doubled. A tab-separated
    // field cannot hold a tab or a line end: its control bytes show as "?".
    std::string Field(const std::string& text) const
    {
        if (separator_ == '\t')
            return PrintablePath(text);
        // Only the comma-separated form gets here, so the comma can be written out in the set. For
        // example, a"b,c becomes "a""b,c".
        if (text.find_first_of(",\"\r\n") == std::string::npos)
            return text;
        std::string quoted = "\"";
        for (const char c : text) {
            quoted += c;
            if (c == '"')
                quoted += '"';
        }
        return quoted + '"';
    }

    void Line(const std::vector<std::string>& fields)
    {
        std::string line;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                line += separator_;
            line += Field(fields[i]);
        }
        Write(line + '\n');
    }

    static void Append(std::vector<std::string>& fields, const ThresholdFields& more)
    {
        // Same order as kThresholdColumns; change both together.
        fields.insert(fields.end(), {more.rule, more.threshold, more.ink, more.inkMass, more.note});
    }

    char separator_;
};

// One JSON object; each sheet's object on a line of its own.
class JsonSink final : public StreamSink {
public:
    using StreamSink::StreamSink;

    void Begin(const std::string& code, const CivilDate& date) override
    {
        // The array is left open with no line end after the bracket: the next call adds it, so
        // that a run without sheets closes as [].
        Write("{\n  \"code\": " + String(code) + ",\n  \"date\": " + String(IsoDate(date)) +
              ",\n  \"sheets\": [");
    }

    void Sheet(const SheetRecord& r) override
    {
        const SheetFigures* f = r.figures ? &*r.figures : nullptr;
        // Numbers go out bare, without quotes, so an empty text would leave a hole that is not
        // valid JSON.
        const auto orNull = [](const std::string& number) {
            return number.empty() ? std::string("null") : number;
        };
        // The comma is written before an object, not after it, because a sheet cannot know whether
        // another follows.
        Write(std::string(first_ ? "\n" : ",\n") + "    {\"number\": " + IntToStr(r.number) +
              ", \"path\": " + String(r.path) + ", \"page\": " + orNull(Number(r.page)) +
              ", \"width\": " + orNull(Number(r.width)) +
              ", \"height\": " + orNull(Number(r.height)) +
              ", \"black_pixels\": " + orNull(SheetBlack(rule_, r)) +
              ", \"total_pixels\": " + (f ? IntToStr(f->TotalPixels) : "null") +
              ", \"ratio\": " + (f ? Number(f->Ratio) : "null") +
              ", \"lisanza_vok\": " + (f ? Number(f->Density) : "null") +
              ", \"lisanza_mvok\": " + (f ? Number(f->MilliDensity) : "null") +
              ", \"error\": " + (r.failure ? String(FailureText(r)) : std::string("null")) +
              (rule_ ? ThresholdMembers(FieldsOf(*rule_, r), r.histogram) : std::string()) +
              (regions_ ? RegionMembers(r) : std::string()) + "}");
        first_ = false;
    }

    void End(const PooledRecord& p) override
    {
        const std::optional<PooledFigures>& pooled = p.figures;
        // The histogram is passed on only when some sheet was measured; otherwise the one created
        // at the start would be written as 256 zeros.
        Write(std::string(first_ ? "]" : "\n  ]") + ",\n  \"pooled\": {\"sheets\": " +
              (pooled ? IntToStr(pooled->SheetCount) : "0") +
              ", \"black_pixels\": " + PooledBlack(rule_, p) +
              ", \"total_pixels\": " + (pooled ? WholeNumber(pooled->TotalSum) : "0") +
              ", \"lisanza_mvok\": " + (pooled ? Number(pooled->Density) : "null") +
              (rule_ ? ThresholdMembers(FieldsOf(*rule_, p), pooled ? p.histogram : std::nullopt)
                     : std::string()) +
              "}\n}\n");
    }

private:
    // The members after all the others under margins.
    static std::string RegionMembers(const SheetRecord& r)
    {
        const std::vector<std::string> fields = RegionFields(r);
        std::string members;
        // Pairs names and values by index, so RegionFields and kRegionColumns must keep the same
        // order.
        for (std::size_t i = 0; i < fields.size(); ++i)
            members += ", \"" + kRegionColumns[i] + "\": "
                + (fields[i].empty() ? std::string("null") : fields[i]);
        return members;
    }

    // The members after the others under a threshold rule; the histogram, 256
    // counts from luma 0 up, under a rule other than black.
    std::string ThresholdMembers(const ThresholdFields& f,
                                 const std::optional<pixels::LumaHistogram>& histogram) const
    {
        const auto orNull = [](const std::string& text) {
            return text.empty() ? std::string("null") : text;
        };
        std::string members = ", \"threshold_rule\": " + String(f.rule) +
            ", \"threshold\": " + orNull(f.threshold) + ", \"ink_pixels\": " + orNull(f.ink) +
            ", \"ink_mass\": " + orNull(f.inkMass) +
            ", \"note\": " + (f.note.empty() ? std::string("null") : String(f.note));
        // Reads rule_ without testing it, so callers must make sure a rule was given, as both do.
        if (histogram && !rule_->IsBlack()) {
            members += ", \"histogram\": [";
            for (std::size_t i = 0; i < histogram->bins.size(); ++i)
                members += (i ? "," : "") + std::to_string(histogram->bins[i]);
            members += "]";
        }
        return members;
    }

    // A JSON string. Bytes that are not UTF-8 (a path may hold any) become
    // U+FFFD, since JSON text is UTF-8.
    static std::string String(const std::string& bytes)
    {
        const QByteArray utf8 = QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toUtf8();
        std::string text = "\"";
        for (const char c : utf8) {
            switch (c) {
            case '"': text += "\\\""; break;
            case '\\': text += "\\\\"; break;
            case '\n': text += "\\n"; break;
            case '\r': text += "\\r"; break;
            case '\t': text += "\\t"; break;
            default:
                // The cast matters where char is signed: bytes of multi-byte UTF-8 characters
                // would be negative, pass this test and be escaped as controls. As it is, they are
                // copied unchanged.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
                    text += escape;
                } else {
                    text += c;
                }
            }
        }
        return text + '"';
    }

    // True until the first sheet is written, and not set back, so a sink serves for one document
    // only.
    bool first_ = true;
};

} // namespace

std::unique_ptr<RecordSink> MakeRecordSink(OutputForm form, std::FILE* out,
                                           std::optional<ThresholdRule> rule, bool regions)
{
    switch (form) {
    case OutputForm::Csv: return std::make_unique<TableSink>(out, ',', rule, regions);
    case OutputForm::Tsv: return std::make_unique<TableSink>(out, '\t', rule, regions);
    case OutputForm::Json: return std::make_unique<JsonSink>(out, rule, regions);
    case OutputForm::Text: break;
    }
    // The text form has no record sink. The caller uses the result without a null check, so it
    // must ask only for a machine form.
    return nullptr;
}

} // namespace tavo::report
