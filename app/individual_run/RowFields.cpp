#include "RowFields.h"

#include "RuntimeError.h"
#include "VbDate.h"
#include "VbText.h"

#include <QDate>

namespace tarv::runfields {

bool IsNull(const QVariant &value) { return !value.isValid() || value.isNull(); }

void Fail(int number, const QString &description)
{
    rt::Raise(number, description.toStdString(), RunSource);
}

double BoxNumber(const QString &text, const char *what)
{
    try {
        return rt::CDbl(text.trimmed().toStdString());
    } catch (const rt::RuntimeError &) {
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

QVariant Field(const db::Record &row, const char *field, const Whose &whose)
{
    // The columns by name in any letter case, as Columns::IndexOf finds them, without making a text.
    const QLatin1StringView name(field);
    int i = -1;
    if (row.columns) {
        const QStringList &names = row.columns->names;
        for (qsizetype c = 0; c < names.size() && i < 0; ++c)
            if (names.at(c).compare(name, Qt::CaseInsensitive) == 0)
                i = int(c);
    }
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
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

double Number(const db::Record &row, const char *field, const Whose &whose)
{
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
    const QDate date = QDate::fromString(value.toString().left(10), Qt::ISODate);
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
    const QVariant key = dietRow.Value(QStringLiteral("DietRecord"));
    return IsNull(key) ? QStringLiteral("a diet") : QStringLiteral("the diet ") + key.toString();
}

} // namespace tarv::runfields
