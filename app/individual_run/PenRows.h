#pragma once
// The weighings and diets of a pen's animals, read with one query per pen and handed out per animal (and
// per weighing date): each animal's rows in the order, and with the columns, of a query of its own.

#include "Database.h"

#include <QString>

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

namespace tarv {

// The SQL of the pen's rows, each with the parameter :PenID.
// The weighings of the pen's animals, by animal in the order of their dates: the fields that the passes
// and the growth curve read.
extern const char *const PenPeriodsSql;
// The diets of the pen that apply to each of its animals (those still fed on or after its first day).
extern const char *const PenDietsSql;
// For each weighing of the pen's animals, the diets that apply to the animal up to it, with the weighing.
extern const char *const PenPeriodDietsSql;

class PenRows {
public:
    // Reads the pen's rows with the statement (one of the queries above), grouped by the animal's record
    // and, when dateColumn is given, by that date. Failures raise db::Error and keep nothing.
    void Read(db::Statement &statement, int penId, const char *dateColumn = nullptr);
    bool IsRead() const { return read_; }
    // Lets go of the rows: the next pen reads its own.
    void Forget();
    // The rows of the animal (of the weighing date); none with the query's columns when it has none.
    const db::Rows &Of(qlonglong animalRecord) const;
    const db::Rows &Of(qlonglong animalRecord, const QVariant &date) const;

private:
    bool read_ = false;
    db::Rows none_;
    std::unordered_map<qlonglong, db::Rows> byAnimal_;
    std::map<std::pair<qlonglong, QString>, db::Rows> byWeighing_;
};

} // namespace tarv
