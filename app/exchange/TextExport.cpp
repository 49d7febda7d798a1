// The exchange text file: one section per table and one for the result query, each a title line, a
// field-name line and a line per record; every item followed by a comma, every line by CR LF.

#include "ExchangeSource.h"
#include "ExportCommand.h"

#include "RuntimeError.h"
#include "SeqFile.h"

namespace tarv::exchange {
namespace {

// Progress share of one section; skipped sections use theirs up too, so a section's place on the
// bar does not depend on the options.
constexpr double SectionShare = 0.14;

std::string Quoted(const QString &text) { return "\"" + text.toStdString() + "\""; }

// Chooses the form by the type the value is stored with, whatever the field declares. A whole
// number that a double would round, such as 9007199254740993, is written as its digits instead of
// going through NumberItem.
std::string ByValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        if (!FitsDouble(value.toLongLong()))
            return std::to_string(value.toLongLong());
        return rt::SeqWriter::NumberItem(value.toDouble());
    case QMetaType::Int:
    case QMetaType::Double:
        return rt::SeqWriter::NumberItem(value.toDouble());
    // Bytes become quoted lower-case hex: 01 AB gives "01ab".
    case QMetaType::QByteArray:
        return Quoted(QString::fromLatin1(value.toByteArray().toHex()));
    default:
        return Quoted(value.toString());
    }
}

bool IsNumber(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double;
}

} // namespace

// The declared kind decides first, and a stored value that does not match it falls back to
// ByValue. So 12 in a Text field is quoted, while in a Number field it is written as a number.
std::string TextItem(const QVariant &value, db::FieldKind kind)
{
    // Must come before the conversions: toString would turn null into "", the same as an empty
    // text.
    if (!value.isValid() || value.isNull())
        return "#NULL#";
    switch (kind) {
    case db::FieldKind::Text:
        return Quoted(value.toString());
    case db::FieldKind::YesNo:
        if (IsNumber(value))
            return value.toDouble() != 0 ? "#TRUE#" : "#FALSE#";
        return ByValue(value);
    case db::FieldKind::Date:
        // Text that StoredDate cannot read is kept, quoted, rather than lost.
        if (value.typeId() == QMetaType::QString)
            if (const auto date = StoredDate(value.toString()))
                return rt::SeqWriter::DateItem(*date);
        return ByValue(value);
    case db::FieldKind::Number:
    case db::FieldKind::Unknown:
        return ByValue(value);
    }
    return ByValue(value);
}

ExportCounts WriteExchangeText(db::Connection &connection, const ExchangeOptions &options, const QString &target,
                               ExchangeProgress &progress)
{
    ExportCounts counts;
    // Declared ahead of the loop so that one reading spans every section.
    const ExportReading reading(connection, !options.noResults);
    rt::SeqWriter out(target.toStdString());
    try {
    double base = 0;
    int index = 0;
    for (const TableMember &m : ExportMembers()) {
        const bool skipped = m.table == ExchangeTable::Result ? options.noResults : options.resultsOnly;
        // Where the bar stands when the section ends: 0.42 for the third one, and 1 for the result
        // query.
        const double noRecordValue = m.table == ExchangeTable::Result ? 1.0 : SectionShare * (index + 1);
        if (!skipped) {
            out.PrintLine("\"***** " + std::string(m.name) + " *****\"");
            RecordSource source(connection, m.table, options.projectionResults);
            if (m.textPreparesProgress)
                progress.Show();
            std::string names;
            for (const QString &name : source.Names())
                names += "\"" + name.toStdString() + "\",";
            out.PrintLine(names);
            qint64 written = 0;
            if (!options.headersOnly && source.Total() > 0) {
                const qint64 total = source.Total();
                QVariantList values;
                std::string line;
                while (source.Next(values)) {
                    line.clear();
                    for (int i = 0; i < source.FieldCount(); ++i) {
                        line += TextItem(values.value(i), source.Kinds()[size_t(i)]);
                        line += ',';
                    }
                    out.PrintLine(line);
                    ++written;
                    // The larger of the two counts keeps the fraction at 1 or below if more
                    // records arrive than Total gave. In the third section, record 5 of 10 gives
                    // 0.28 + 0.07 = 0.35.
                    progress.SetValue(base + SectionShare * double(written) / double(std::max(total, written)));
                    progress.ProcessEvents();
                }
            }
            // Without records the loop never moved the bar, be it an empty table or headersOnly.
            if (written == 0)
                progress.SetValue(noRecordValue);
            counts[m.table] = written;
        }
        base += SectionShare;
        ++index;
    }
    progress.SetValue(1);
    progress.ProcessEvents();
    // Reached only once every section is written; an exception on the way skips it.
    out.Commit();
    } catch (const rt::RuntimeError &e) {
        // Names the user's target in the message; other exceptions pass through unchanged.
        throw FileWriteError(target, e);
    }
    return counts;
}

// Builds the error without throwing it; the workbook export uses it too, when its target cannot be
// replaced.
ExchangeError FileWriteError(const QString &target, const rt::RuntimeError &e)
{
    return {QStringLiteral("The file ") + target + QStringLiteral(" cannot be written: ") +
            QString::fromStdString(e.description())};
}

} // namespace tarv::exchange
