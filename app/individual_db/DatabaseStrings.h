#pragma once
// Texts of the program's string table that the database tab asks for by number, in the user's
// language: Portuguese (Brazil) for a Portuguese locale, English (United States) otherwise.

#include <QString>

namespace tarv {

enum DatabaseString : int {
    InvalidFileString = 101,           // "Invalid file or file not found."
    ReplaceDatabaseString = 103,       // "Would you like to replace the allocation database?"
};

// The text of the number in the language of the default locale; empty for a number the table lacks.
QString ResourceString(int id);

} // namespace tarv
