/*
 * Reads single values out of database rows and turns what the run cannot use into a run-time error
 * that names the animal or diet concerned. Number, YesNo and Date fetch their value through Field
 * and then convert it, while NumberOrNothing does the shared number conversion without failing.
 * Failures found here leave through Fail, which does not return, so the code after a check relies
 * on the check having passed. The only state kept between calls is a per-thread memory of column
 * positions.
 */
#include "RowFields.h"

#include "RuntimeError.h"
#include "VbDate.h"
#include "VbText.h"

#include <QDate>

#include <array>
#include <functional>
#include <memory>

namespace tarv::runfields {

bool IsNull(const QVariant &value) { return !value.isValid() || value.isNull(); }

void Fail(int number, const QString &description)
{
    // Raise has to throw: Fail is declared noreturn, and Number, for one, dereferences an optional
    // straight after its check.
    rt::Raise(number, description.toStdString(), RunSource);
}

double BoxNumber(const QString &text, const char *what)
{
    // Any error of CDbl is raised again as a type mismatch with the run as source. The blanks are
    // trimmed for the conversion only; the message quotes the text as typed.
    try {
        return rt::CDbl(text.trimmed().toStdString());
    } catch (const rt::RuntimeError &) {
        // The two-text form of arg fills both places in one pass, so a "%2" typed into the box is
        // not taken for a placeholder.
        Fail(rt::ErrTypeMismatch, QStringLiteral("Type mismatch: the %1 \"%2\" is no number.").arg(QString::fromLatin1(what), text));
    }
}

Whose Whose::Animal(qlonglong record, const QString &id)
{
    Whose w;
    w.kind_ = Kind::Animal;
    w.record_ = record;
    w.text_ = id;
    return w;
}

Whose Whose::Diet(const db::Record &dietRow)
{
    Whose w;
    w.kind_ = Kind::Diet;
    w.dietRow_ = &dietRow;
    return w;
}

QString Whose::Text() const
{
    switch (kind_) {
    case Kind::Animal:
        return AnimalName(record_, text_);
    case Kind::Diet:
        return DietName(*dietRow_);
    case Kind::Text:
        break;
    }
    return text_;
}

namespace {

// The first column of that name in any letter case, as Columns::IndexOf finds it; -1 when there is none.
int FindColumn(const db::Columns &columns, QLatin1StringView name)
{
    for (qsizetype c = 0; c < columns.names.size(); ++c)
        if (columns.names.at(c).compare(name, Qt::CaseInsensitive) == 0)
            return int(c);
    return -1;
}

// The position of a field in the rows of one query, remembered for the rows that share its columns: the
// run reads the same fields of many rows. An entry is found by the very columns object (its owner, which
// the entry keeps from being taken by another) and the field's text.
int ColumnIndex(const std::shared_ptr<const db::Columns> &columns, const char *field)
{
    struct Entry {
        std::weak_ptr<const db::Columns> columns;
        const char *field = nullptr;
        int index = -1;
    };
    constexpr size_t Slots = 128;
    thread_local std::array<Entry, Slots> remembered;
    // Both parts of the hash are addresses. Two pairs that share a slot replace each other, which
    // costs a new search but gives no wrong index, because the entry is compared in full below.
    const size_t slot = (std::hash<const void *>{}(columns.get()) * 31 + std::hash<const void *>{}(field)) % Slots;
    Entry &e = remembered[slot];
    // The field is compared by address, not by its letters, so callers must pass strings whose
    // content stays the same, such as literals. Neither owner ordering before the other means that
    // both pointers share one owner.
    if (e.field == field && !e.columns.owner_before(columns) && !columns.owner_before(e.columns))
        return e.index;
    const int index = FindColumn(*columns, QLatin1StringView(field));
    // An index of -1 is remembered too, so a missing column is not searched for again while the
    // entry stays.
    e = {columns, field, index};
    return index;
}

} // namespace

QVariant Field(const db::Record &row, const char *field, const Whose &whose)
{
    const QLatin1StringView name(field);
    // A row without any columns takes the same way out as a row that lacks the field.
    const int i = row.columns ? ColumnIndex(row.columns, field) : -1;
    if (i < 0)
        Fail(ErrItemNotFound, QStringLiteral("The rows of ") + whose.Text() + QStringLiteral(" have no field ") + name +
                                  QLatin1Char('.'));
    return row.values.value(i);
}

std::optional<double> NumberOrNothing(const QVariant &value)
{
    if (IsNull(value))
        return std::nullopt;
    if (value.typeId() == QMetaType::QString) {
        const auto number = rt::ParseNumber(value.toString().trimmed().toStdString());
        if (!number)
            return std::nullopt;
        return *number;
    }
    // Values other than text use QVariant's own conversion: a Boolean true gives 1, while a type
    // without a numeric form, such as a date, clears ok and gives nothing.
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

double Number(const db::Record &row, const char *field, const Whose &whose)
{
    // Null is tested before the conversion because NumberOrNothing gives nothing for Null and for
    // bad text alike, and the two must fail with different numbers, 94 and 13.
    const QVariant value = Field(row, field, whose);
    if (IsNull(value))
        Fail(ErrInvalidUseOfNull, QStringLiteral("Invalid use of Null: ") + whose.Text() + QStringLiteral(" has no ") +
                                      QString::fromLatin1(field) + QLatin1Char('.'));
    const auto number = NumberOrNothing(value);
    if (!number)
        Fail(rt::ErrTypeMismatch, QStringLiteral("Type mismatch: the ") + QString::fromLatin1(field) +
                                      QStringLiteral(" of ") + whose.Text() + QStringLiteral(" is not a number."));
    return *number;
}

bool YesNoOrNo(const QVariant &value)
{
    // Text that is not a number also counts as No here, where YesNo would fail with error 13.
    const auto number = NumberOrNothing(value);
    return number && *number != 0;
}

bool YesNo(const db::Record &row, const char *field, const Whose &whose)
{
    const QVariant value = Field(row, field, whose);
    if (IsNull(value))
        Fail(ErrInvalidUseOfNull, QStringLiteral("Invalid use of Null: ") + whose.Text() + QStringLiteral(" has no ") +
                                      QString::fromLatin1(field) + QStringLiteral(" (Yes or No)."));
    const auto number = NumberOrNothing(value);
    if (!number)
        Fail(rt::ErrTypeMismatch, QStringLiteral("Type mismatch: the ") + QString::fromLatin1(field) +
                                      QStringLiteral(" of ") + whose.Text() + QStringLiteral(" is not Yes or No."));
    return *number != 0;
}

std::optional<double> Date(const db::Record &row, const char *field, const Whose &whose)
{
    const QVariant value = Field(row, field, whose);
    if (IsNull(value))
        return std::nullopt;
    QDate date;
    // The form the database keeps, yyyy-mm-dd, read directly; any other text as an ISO date.
    const QString text = value.toString();
    const auto digit = [&](qsizetype i) { return text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); };
    const auto number = [&](qsizetype from, qsizetype count) {
        int n = 0;
        for (qsizetype i = from; i < from + count; ++i)
            n = n * 10 + (text.at(i).unicode() - '0');
        return n;
    };
    // The length is tested first, so that the digit tests stay within the text. Both ways read the
    // first ten characters only, so a time behind the date is ignored: "2004-03-15 08:30" gives
    // 2004, 3 and 15.
    if (text.size() >= 10 && digit(0) && digit(1) && digit(2) && digit(3) && text.at(4) == QLatin1Char('-') && digit(5) &&
        digit(6) && text.at(7) == QLatin1Char('-') && digit(8) && digit(9))
        date = QDate(number(0, 4), number(5, 2), number(8, 2));
    else
        date = QDate::fromString(text.left(10), Qt::ISODate);
    // This also catches text of the right form that names no real day: "2004-02-30" passes the
    // digit tests, but QDate finds it invalid.
    if (!date.isValid())
        Fail(rt::ErrTypeMismatch, QStringLiteral("Type mismatch: the ") + QString::fromLatin1(field) +
                                      QStringLiteral(" of ") + whose.Text() + QStringLiteral(" is not a date."));
    return rt::DateSerial(date.year(), date.month(), date.day());
}

QString AnimalName(qlonglong record, const QString &id)
{
    QString name = QStringLiteral("the animal ") + QString::number(record);
    if (!id.isEmpty())
        name += QStringLiteral(" (") + id + QLatin1Char(')');
    return name;
}

QString DietName(const db::Record &dietRow)
{
    // The key is read with Value and not with Field: a failure in Field asks a diet's Whose for
    // its text, which calls this function again and would recurse without end.
    const QVariant key = dietRow.Value(QStringLiteral("DietRecord"));
    return IsNull(key) ? QStringLiteral("a diet") : QStringLiteral("the diet ") + key.toString();
}

} // namespace tarv::runfields
