// Build step: makes the template database Default.MDB from schema.sql, marbling.sql and queries.sql.
//   MakeTemplate <output file> <folder of the SQL files>
// The file is written beside its final name, made read-only and then renamed into place.

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The schema version kept in the file (PRAGMA user_version and DatabaseInfo.SchemaVersion) and the
// program's mark in its header (PRAGMA application_id, "TARV").
constexpr int SchemaVersion = 1;
constexpr int ApplicationId = 0x54415256;

// One block of queries.sql, filled by ParseQueries and used by Build. The meaning of name and kind
// depends on the directive: for a grouped block they are the mode and the view to select from, and
// its column lists are in sum and avg instead of sql.
struct Block {
    std::string directive;   // query, helper or grouped
    std::string name, kind, parameters, order;
    std::string sql, sum, avg;
    enum { Sql, Sum, Avg } section = Sql;
    // Gives the string that the next line of the block belongs to; section stays Sql until a sum
    // or avg directive changes it.
    std::string &Text() { return section == Sum ? sum : section == Avg ? avg : sql; }
};

// Binary mode keeps the bytes as they are, so line ends may still carry "\r". An empty file gives
// an empty string, a file that cannot be opened throws.
std::string ReadFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Trim(const std::string &s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool StartsWith(const std::string &s, const std::string &prefix) { return s.rfind(prefix, 0) == 0; }

// Reads the text line by line, with current pointing at the open block or null between blocks.
// Lines starting with "-- @" steer the parser, and other lines are added to the open block's
// current section.
std::vector<Block> ParseQueries(const std::string &text)
{
    std::vector<Block> blocks;
    std::istringstream lines(text);
    std::string line;
    Block *current = nullptr;
    while (std::getline(lines, line)) {
        const std::string t = Trim(line);
        if (StartsWith(t, "-- @")) {
            // For "-- @query Abc select", dropping four characters leaves "query Abc select": word
            // becomes query, and rest is split below into the name Abc and the kind select.
            std::istringstream words(t.substr(4));
            std::string word;
            words >> word;
            std::string rest;
            std::getline(words, rest);
            rest = Trim(rest);
            if (word == "query" || word == "helper" || word == "grouped") {
                // push_back may move the blocks in memory, so current is taken anew straight after
                // it. An opening directive also ends the block before it, with or without an end
                // directive.
                blocks.push_back({});
                current = &blocks.back();
                current->directive = word;
                std::istringstream parts(rest);
                parts >> current->name >> current->kind;
            } else if (!current) {
                // An end directive with no open block lands here as well, because this test comes
                // before the other directive names.
                throw std::runtime_error("directive outside a block: " + t);
            } else if (word == "parameters") {
                current->parameters = rest;
            } else if (word == "order") {
                current->order = rest;
            } else if (word == "sum") {
                current->section = Block::Sum;
            } else if (word == "avg") {
                current->section = Block::Avg;
            } else if (word == "end") {
                current = nullptr;
            } else {
                throw std::runtime_error("unknown directive: " + t);
            }
            continue;
        }
        // Whole-line comments describe the blocks; they are not part of their SQL.
        if (StartsWith(t, "--") || !current)
            continue;
        // Blank lines are dropped only ahead of a section's first text; later ones are kept, and
        // lines are stored with their indentation.
        if (t.empty() && current->Text().empty())
            continue;
        current->Text() += line + "\n";
    }
    return blocks;
}

// Runs one or more statements. SQLite allocates the message, so it is copied and freed before the
// throw; the quoted SQL is cut to 400 characters to keep the error readable.
void Exec(sqlite3 *db, const std::string &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string what = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error(what + "\n in: " + sql.substr(0, 400));
    }
}

// Adds one row to StoredQuery. A null sql stores NULL in SqlText, which is how Build enters
// queries that exist as views.
void Catalogue(sqlite3 *db, int position, const std::string &name, const std::string &kind,
               const std::string &parameters, const std::string &order, const std::string *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO StoredQuery (Position, Name, Kind, Parameters, RowOrder, SqlText) "
                           "VALUES (?, ?, ?, ?, ?, ?)",
                           -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_bind_int(stmt, 1, position);
    sqlite3_bind_text(stmt, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 3, kind.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 4, parameters.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 5, order.c_str(), -1, SQLITE_TRANSIENT);
    if (sql)
        sqlite3_bind_text(stmt, 6, sql->c_str(), -1, SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(stmt, 6);
    const int rc = sqlite3_step(stmt);
    // Finalizing before the result is tested releases the statement on the failing path too. An
    // INSERT returns no rows, so SQLITE_DONE is its success code.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw std::runtime_error("cannot enter the stored query " + name + ": " + sqlite3_errmsg(db));
}

// Compares the first 11 characters, the length of "CREATE VIEW", in upper case. "create view x"
// matches; "CREATE TEMP VIEW x" does not.
bool IsView(const std::string &sql)
{
    std::string head = Trim(sql).substr(0, 11);
    for (char &c : head)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return head == "CREATE VIEW";
}

// Fills the empty database in one transaction. The schema must run first because the catalogue
// rows and the version update need its tables, and the blocks run in file order, so a view can
// build on earlier ones.
void Build(sqlite3 *db, const fs::path &folder)
{
    Exec(db, "BEGIN");
    Exec(db, ReadFile(folder / "schema.sql"));
    Exec(db, ReadFile(folder / "marbling.sql"));
    int position = 0;
    // Each name becomes part of a view name; its columns serve as the leading SELECT columns, the
    // GROUP BY and the ORDER BY.
    const struct { const char *name, *columns; } groupings[] = {
        {"PenOwnerSex", "PenID, Owner, Sex"}, {"PenOwner", "PenID, Owner"}, {"PenSex", "PenID, Sex"}, {"Pen", "PenID"},
        {"OwnerSex", "Owner, Sex"},           {"Owner", "Owner"},           {"Sex", "Sex"},
    };
    for (const Block &b : ParseQueries(ReadFile(folder / "queries.sql"))) {
        const std::string sql = Trim(b.sql);
        // Helpers are executed but not catalogued, so they take no position number.
        if (b.directive == "helper") {
            Exec(db, sql);
        } else if (b.directive == "query") {
            if (b.kind != "select" && b.kind != "action" && b.kind != "result")
                throw std::runtime_error("unknown kind of " + b.name);
            // A view is created now and catalogued without its text. Any other query is only
            // stored as text and not executed here.
            if (IsView(sql)) {
                Exec(db, sql);
                Catalogue(db, ++position, b.name, b.kind, b.parameters, b.order, nullptr);
            } else {
                Catalogue(db, ++position, b.name, b.kind, b.parameters, b.order, &sql);
            }
        } else {
            // The grouped result views of one mode; b.name is the mode, b.kind the view of its rows.
            for (const auto &g : groupings) {
                // A block named M gives ResultM_PenSexSum and ResultM_PenSexAvg for the PenSex
                // grouping, so the seven groupings yield 14 views, each with its own position.
                for (const auto &[suffix, list] : {std::pair{"Sum", Trim(b.sum)}, std::pair{"Avg", Trim(b.avg)}}) {
                    const std::string name = "Result" + b.name + "_" + g.name + suffix;
                    Exec(db, "CREATE VIEW " + name + " AS\nSELECT " + g.columns + ",\n" + list + "\nFROM " + b.kind +
                                 "\nGROUP BY " + g.columns + "\nORDER BY " + g.columns + ";");
                    Catalogue(db, ++position, name, "result", "", g.columns, nullptr);
                }
            }
        }
    }
    Exec(db, "UPDATE DatabaseInfo SET Value = '" + std::to_string(SchemaVersion) + "' WHERE Name = 'SchemaVersion'");
    Exec(db, "PRAGMA user_version = " + std::to_string(SchemaVersion));
    Exec(db, "PRAGMA application_id = " + std::to_string(ApplicationId));
    Exec(db, "COMMIT");
    // SQLite refuses VACUUM inside a transaction, so it has to follow the COMMIT.
    Exec(db, "VACUUM");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: MakeTemplate <output file> <folder of the SQL files>\n";
        return 2;
    }
    const fs::path output = argv[1];
    // The work file lies in the output's folder, for example Default.MDB.making, so the final
    // rename does not have to cross file systems.
    const fs::path work = output.string() + ".making";
    std::error_code ignored;
    // A work file left by an interrupted build would be opened with its old tables in it, so it
    // goes first. The error code overload keeps a missing file from throwing.
    fs::remove(work, ignored);
    sqlite3 *db = nullptr;
    int status = 0;
    if (sqlite3_open_v2(work.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::cerr << "MakeTemplate: cannot create " << work << "\n";
        status = 1;
    } else {
        try {
            Build(db, argv[2]);
        } catch (const std::exception &e) {
            std::cerr << "MakeTemplate: " << e.what() << "\n";
            status = 1;
        }
    }
    // SQLite normally hands out a handle even when opening fails, so this closes it on both paths.
    // It must come before the remove or rename, since Windows holds on to open files.
    sqlite3_close(db);
    if (status != 0) {
        fs::remove(work, ignored);
        return status;
    }
    // Installed read-only: nobody works in the template itself.
    fs::permissions(work, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::rename(work, output);
    return 0;
}
