#pragma once
// Reading the fields of the run's rows: a value that the run cannot use (Null where a number, a yes/no
// value or a text is needed, a text that is not a number, a field the row lacks) fails the stage with a
// run-time error whose description names the record, for the run's calculation error box.

#include "Database.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

namespace tarv::runfields {

// Error numbers of the run's own failures.
constexpr int ErrInvalidUseOfNull = 94;
constexpr int ErrItemNotFound = 3265;
constexpr int ErrNoCurrentRecord = 3021;
// Source of the run's failures.
inline const char *const RunSource = "CalculateIndividualManagement";

bool IsNull(const QVariant &value);

// Whose row a field belongs to, for the message of a failure: a text, an animal (its record and
// identifier: "the animal 12 (A12)") or a diet row ("the diet 5"). The text is made only when a message
// needs it; a diet row must outlive its Whose.
class Whose {
public:
    Whose(QString text) : text_(std::move(text)) {}
    static Whose Animal(qlonglong record, const QString &id);
    static Whose Diet(const db::Record &dietRow);
    QString Text() const;

private:
    Whose() = default;
    enum class Kind { Text, Animal, Diet } kind_ = Kind::Text;
    QString text_;   // the text, or the animal's identifier
    qlonglong record_ = 0;
    const db::Record *dietRow_ = nullptr;
};

// The value of a field of the row; error 3265 when the row has no such field. whose: "the animal 12
// (A12)", "the diet 5", for the message.
QVariant Field(const db::Record &row, const char *field, const Whose &whose);
// The field as a number: error 94 when it is Null, 13 when it is a text that is not a number.
double Number(const db::Record &row, const char *field, const Whose &whose);
// The field as a yes/no value (0 is No, anything else Yes): error 94 when it is Null.
bool YesNo(const db::Record &row, const char *field, const Whose &whose);
// A yes/no value that counts as No when Null.
bool YesNoOrNo(const QVariant &value);
// A date field (yyyy-mm-dd, as the database keeps dates) as an automation date; nothing when Null;
// error 13 when it is not a date.
std::optional<double> Date(const db::Record &row, const char *field, const Whose &whose);
// A value as a number when it is one (Null and text that is not a number give nothing).
std::optional<double> NumberOrNothing(const QVariant &value);

// "the animal 12 (A12)"; "the diet 5".
QString AnimalName(qlonglong record, const QString &id);
QString DietName(const db::Record &dietRow);

// A number typed into a box of the window: error 13 naming the box (what) when it is not a number.
double BoxNumber(const QString &text, const char *what);

// Fails the stage: the number, the description, the run as source.
[[noreturn]] void Fail(int number, const QString &description);

} // namespace tarv::runfields
