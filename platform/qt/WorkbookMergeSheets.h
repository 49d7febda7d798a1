#pragma once
// The new sheets' own parts as they go into the output (cut around their rows, cell formats and strings
// renumbered, comment shapes moved), a kept sheet rewritten as it streams (its selection and its
// formulas' cached results gone), and the output archive that streams the rows from their files.

#include "WorkbookMerge.h"
#include "WorkbookMergePackage.h"
#include "WorkbookMergeStyles.h"

#include <QFile>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <new>
#include <optional>
#include <string>

namespace tarv::xlsx::merge {

// ---- the new sheets' own XML ------------------------------------------------------------------------

// A new sheet's part around its rows: everything up to the end of its cell data, and the rest.
struct SheetFrame {
    QByteArray head, tail;
};

// The style index a new sheet's cell format takes in the output.
int MappedStyle(int style, const std::vector<int> *xf);

// A new sheet's part (as the package writer wrote it, without its cells) with its cell formats and
// shared strings renumbered, cut where its rows go; withRows: the writer's rows go and the range is the
// rows' dimension.
SheetFrame FrameSheet(const QByteArray &data, const QString &part, const std::vector<int> *xf, qint64 stringOffset,
                      bool withRows, const QString &dimension);

// A fresh VML drawing's shape blocks moved past the blocks the workbook already uses.
QByteArray ShiftVml(const QByteArray &vml, quint64 blocks);

// The highest shape block (of 1024 shape ids) that a VML drawing uses.
quint64 VmlBlocks(const QByteArray &vml);

// What a source that hands its part a piece at a time answers alike to the archive library: its stat
// (written now), its error, and the commands it takes.
inline zip_int64_t StreamedSourceCommand(zip_error_t *error, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    switch (command) {
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        st->mtime = std::time(nullptr);
        st->valid |= ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
                                              ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// ---- a kept sheet rewritten ------------------------------------------------------------------------

// What the export changes in a kept sheet's part.
struct KeptSheetEdit {
    bool deselect = false;       // its views lose their selection mark (the first new sheet is the selected one)
    bool clearResults = false;   // its formula cells lose their cached results
    bool Any() const { return deselect || clearResults; }
};

// A kept sheet's part rewritten as it is read, a piece at a time, in one pass; everything it does not
// change comes out byte for byte. A formula cell (a cell element with an f child) loses its v and is
// children and a type that named its result's kind ("n" is the kind of a cell without a result), so
// that no program shows a result from before the export; a sheet view loses tabSelected="1" (or
// "true"). A tag is read as XML reads it: its name ends at white space (space, tab, CR, LF), "/" or
// ">", and a ">" in a quoted attribute value does not end it. What it holds at a time: one cell up to
// its formula (a cell is small; one past CellLimit before its formula is refused), the start tag of a
// cell or a view, and one piece of output. A part in UTF-16 comes out in UTF-8, its declaration
// saying so.
//
// Without an output it only looks: what it has seen tells what the part needs.
class KeptSheetRewrite {
public:
    static constexpr size_t CellLimit = 16u << 20;

    // out: where the rewritten part goes (appended); nullptr to look only.
    KeptSheetRewrite(const QString &part, KeptSheetEdit edit, std::string *out);
    // The next piece of the part; a part that is not well-formed, or that declares a document type,
    // is refused when its fault comes.
    void Take(const char *data, size_t size);
    // The part's end.
    void Finish();

    bool SawFormula() const { return sawFormula_; }       // a formula cell
    bool SawSelection() const { return sawSelection_; }   // a view marked selected
    bool SawSheetData() const { return sawSheetData_; }   // the cells' start: the views stand before it

private:
    enum class State { Text, Open, Bang, Name, Attributes, Comment, CData, Instruction, Doctype };
    enum class Cell { None, Undecided, Formula, Other };

    void Decode16(const char *data, size_t size);
    void Scan(const char *data, size_t size);
    void Emit(const char *data, size_t size);
    void Emit(const std::string &text) { Emit(text.data(), text.size()); }
    void NameRead();
    void TagEnded(bool empty);
    void DecideFormula();
    void DecideOther();
    [[noreturn]] void Malformed(const char *what) const;

    QString part_;
    KeptSheetEdit edit_;
    std::string *out_;
    // The encoding: undecided until the first bytes; UTF-16's pending byte and high surrogate.
    int encoding_ = -1;   // 0: UTF-8 or another encoding ASCII reads, 1: UTF-16LE, 2: UTF-16BE
    std::string start_, decoded_;
    int oddByte_ = -1;
    char16_t highSurrogate_ = 0;
    bool declaration_ = false;   // UTF-16: the declaration still to be rewritten
    bool markRead_ = false;      // UTF-16: its first character, perhaps a byte order mark, was read
    size_t declarationSeen_ = 0;   // how much of decoded_ holds no end of the declaration
    // The markup being read.
    State state_ = State::Text;
    bool endTag_ = false;
    std::string name_;     // the tag's name ("" until read), or what follows "<!"
    bool held_ = false;    // the tag is kept in tag_ until its end, to be rewritten
    std::string tag_;
    char quote_ = 0;
    bool slash_ = false;   // the last character of the tag outside quotes was "/"
    int run_ = 0;          // in a comment, CDATA or instruction: how much of its end was read
    int bracket_ = 0;      // in a document type declaration: the depth of its internal subset
    long depth_ = 0;       // of the elements open
    bool sawRoot_ = false;
    // The cell being read.
    Cell cell_ = Cell::None;
    long cellDepth_ = 0;   // the depth of its children
    std::string cellName_, cellTag_, cellBody_;
    std::vector<std::pair<size_t, size_t>> results_;   // spans of cellBody_ that hold its v and is children
    size_t resultStart_ = 0;
    bool inResult_ = false;   // in a v or is child of the undecided cell
    bool dropping_ = false;   // in a v or is child of a formula cell, which goes
    bool resultTag_ = false;  // the tag at hand opens or closes a v or is child
    bool overflowed_ = false;
    bool sawFormula_ = false, sawSelection_ = false, sawSheetData_ = false;
};

// What a kept sheet's part needs of what is wanted, read as far as it decides: a formula cell, and
// (up to the cells' start) a view marked selected. A part that needs nothing is copied as it is.
KeptSheetEdit KeptSheetNeeds(const Zip &zip, const QString &part, KeptSheetEdit wanted);

// The same look, handed the part's pieces by a reading that serves something else too: it takes them
// until it has decided. A part that cannot be read as far as the look decides is refused: what it
// holds past its fault is not known.
class KeptSheetLook {
public:
    KeptSheetLook(const QString &part, KeptSheetEdit wanted) : wanted_(wanted), look_(part, wanted, nullptr) {}
    bool Decided() const
    {
        return faulted_ || ((!wanted_.clearResults || look_.SawFormula()) &&
                            (!wanted_.deselect || look_.SawSelection() || look_.SawSheetData()));
    }
    void Take(const char *data, size_t size);
    void Finish();
    // What it has seen so far of what is wanted.
    KeptSheetEdit Seen() const { return {wanted_.deselect && look_.SawSelection(), wanted_.clearResults && look_.SawFormula()}; }
    // What the part needs, once the look has ended; a part it could not read is refused with its fault.
    KeptSheetEdit Needs() const
    {
        if (faulted_)
            Fail(fault_);
        return Seen();
    }

private:
    KeptSheetEdit wanted_;
    KeptSheetRewrite look_;
    bool faulted_ = false;
    QString fault_;
};

// A kept sheet's part as the archive reads it: read from the old package, rewritten and handed on a
// piece at a time. Nothing of it is held whole. Its refusal, when the part is refused, is kept for the
// archive's writer.
class KeptSheetSource {
public:
    // styles: its cells' styles, when they are checked as it streams.
    KeptSheetSource(const Zip &zip, const QString &part, KeptSheetEdit edit, std::optional<KeptCellStyles> styles = {})
        : zip_(zip), part_(part), edit_(edit), styles_(std::move(styles))
    {
        zip_error_init(&error_);
    }
    ~KeptSheetSource()
    {
        Close();
        zip_error_fini(&error_);
    }
    KeptSheetSource(const KeptSheetSource &) = delete;
    KeptSheetSource &operator=(const KeptSheetSource &) = delete;

    static zip_int64_t Callback(void *self, void *data, zip_uint64_t length, zip_source_cmd_t command);
    // Why the part was refused while it was written; empty when it was not.
    const QString &Refusal() const { return fault_; }

private:
    zip_int64_t Command(void *data, zip_uint64_t length, zip_source_cmd_t command);
    zip_int64_t Read(char *data, zip_uint64_t length);
    void Close();
    // The part refused for what was thrown while it was read, whatever it is.
    void Refuse(const std::exception_ptr &thrown);

    const Zip &zip_;
    QString part_;
    KeptSheetEdit edit_;
    std::optional<KeptCellStyles> styles_;
    zip_error_t error_;
    QString fault_;
    zip_file_t *file_ = nullptr;
    std::unique_ptr<KeptSheetRewrite> rewrite_;
    std::unique_ptr<KeptCellStyleCheck> check_;
    std::string pending_;
    size_t at_ = 0;
    bool ended_ = false;
};

// A new sheet's part as the archive reads it: its head, its rows from their file (their cell formats
// renumbered when the part goes into another workbook), its tail. Nothing of it is held whole.
class SheetSource {
public:
    SheetSource(SheetFrame frame, std::FILE *rows, const std::vector<int> *xf) : frame_(std::move(frame)), rows_(rows)
    {
        if (xf && !xf->empty()) {
            xf_ = *xf;
            defaultStyle_ = MappedStyle(0, xf);
        }
        zip_error_init(&error_);
    }
    ~SheetSource() { zip_error_fini(&error_); }
    SheetSource(const SheetSource &) = delete;
    SheetSource &operator=(const SheetSource &) = delete;

    // Nothing thrown leaves through the archive library: a fault ends the part with the archive's error
    // (out of memory, or a fault of its own), which reaches the user when the package is closed.
    static zip_int64_t Callback(void *self, void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto *source = static_cast<SheetSource *>(self);
        try {
            return source->Command(data, length, command);
        } catch (const std::bad_alloc &) {
            zip_error_set(&source->error_, ZIP_ER_MEMORY, 0);
        } catch (...) {
            zip_error_set(&source->error_, ZIP_ER_INTERNAL, 0);
        }
        return -1;
    }

private:
    zip_int64_t Command(void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            stage_ = 0;
            pending_.clear();
            carry_.clear();
            at_ = 0;
            if (std::fflush(rows_) != 0 || std::fseek(rows_, 0, SEEK_SET) != 0) {
                zip_error_set(&error_, ZIP_ER_READ, errno);
                return -1;
            }
            return 0;
        case ZIP_SOURCE_READ:
            return Read(static_cast<char *>(data), length);
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        default:
            return StreamedSourceCommand(&error_, data, length, command);
        }
    }

    zip_int64_t Read(char *data, zip_uint64_t length)
    {
        zip_uint64_t given = 0;
        while (given < length) {
            if (at_ < pending_.size()) {
                const size_t n = std::min<size_t>(pending_.size() - at_, size_t(length - given));
                std::memcpy(data + given, pending_.data() + at_, n);
                at_ += n;
                given += n;
                continue;
            }
            pending_.clear();
            at_ = 0;
            if (stage_ == 0) {
                pending_.assign(frame_.head.constData(), size_t(frame_.head.size()));
                stage_ = 1;
            } else if (stage_ == 1) {
                const int filled = Fill();
                if (filled < 0)
                    return -1;
                if (filled == 0)
                    stage_ = 2;
            } else if (stage_ == 2) {
                pending_.assign(frame_.tail.constData(), size_t(frame_.tail.size()));
                stage_ = 3;
            } else {
                break;
            }
        }
        return zip_int64_t(given);
    }

    // The next piece of the rows into pending_: 1, 0 at their end, -1 on a read error.
    int Fill()
    {
        char buffer[1 << 16];
        const size_t got = std::fread(buffer, 1, sizeof buffer, rows_);
        if (got == 0) {
            if (std::ferror(rows_)) {
                zip_error_set(&error_, ZIP_ER_READ, errno);
                return -1;
            }
            pending_.swap(carry_);
            carry_.clear();
            return pending_.empty() ? 0 : 1;
        }
        if (xf_.empty()) {
            pending_.assign(buffer, got);
            return 1;
        }
        carry_.append(buffer, got);
        const size_t end = carry_.rfind('>');
        if (end != std::string::npos) {
            Renumber(carry_.data(), end + 1);
            carry_.erase(0, end + 1);
        }
        return 1;
    }

    // The rows' text up to the end of a tag into pending_, each cell's format renumbered, a cell of the
    // default format (written without one) given its format's new number, 0 included: a cell without
    // one takes the workbook's default style, which may show a date. The rows are the program's own:
    // "<" only ever starts a tag, a cell's tag starts "<c ", and its format stands as ' s="N"'.
    void Renumber(const char *text, size_t n)
    {
        char number[16];
        size_t i = 0;
        while (i < n) {
            const char *open = static_cast<const char *>(std::memchr(text + i, '<', n - i));
            const size_t at = open ? size_t(open - text) : n;
            pending_.append(text + i, at - i);
            i = at;
            if (i >= n)
                break;
            const char *close = static_cast<const char *>(std::memchr(text + i, '>', n - i));
            const size_t tagEnd = close ? size_t(close - text) + 1 : n;
            const std::string_view tag(text + i, tagEnd - i);
            const size_t s = tag.rfind(" s=\"");
            const bool cell = tag.size() > 3 && tag[1] == 'c' && tag[2] == ' ';
            if (cell && s != std::string_view::npos) {
                const size_t digits = s + 4;
                const size_t quote = tag.find('"', digits);
                int style = 0;
                std::from_chars(tag.data() + digits, tag.data() + quote, style);
                pending_.append(tag.substr(0, digits));
                const auto written = std::to_chars(number, number + sizeof number, MappedStyle(style, &xf_));
                pending_.append(number, size_t(written.ptr - number));
                pending_.append(tag.substr(quote));
            } else if (cell) {
                pending_.append("<c s=\"");
                const auto written = std::to_chars(number, number + sizeof number, defaultStyle_);
                pending_.append(number, size_t(written.ptr - number));
                pending_.append("\"");
                pending_.append(tag.substr(2));
            } else {
                pending_.append(tag);
            }
            i = tagEnd;
        }
    }

    SheetFrame frame_;
    std::FILE *rows_;
    std::vector<int> xf_;
    int defaultStyle_ = 0;   // the new number of the default format (when renumbered)
    zip_error_t error_;
    int stage_ = 0;   // head, rows, tail, done
    std::string pending_, carry_;
    size_t at_ = 0;
};

// The output archive: parts copied from a source package, given as bytes or streamed.
class Output {
public:
    Output(const QString &path, std::function<void()> progress) : progress_(std::move(progress))
    {
        int error = 0;
        zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!zip_)
            Fail(QStringLiteral("the file cannot be created"));
        if (progress_)
            zip_register_progress_callback_with_state(zip_, 0.01, &Output::Progress, nullptr, this);
    }
    ~Output()
    {
        if (zip_)
            zip_discard(zip_);
    }
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    void Copy(const Zip &from, const QString &part, const QString &as)
    {
        zip_source_t *source = zip_source_zip(zip_, from.Handle(), from.Index(part), ZIP_FL_COMPRESSED, 0, -1);
        Add(source, as, false);
    }
    void Put(const QString &as, QByteArray data)
    {
        buffers_.push_back(std::move(data));
        const QByteArray &kept = buffers_.back();
        zip_source_t *source = zip_source_buffer(zip_, kept.constData(), zip_uint64_t(kept.size()), 0);
        Add(source, as, true);
    }
    // A kept sheet's part rewritten while the archive is written.
    void Rewrite(const Zip &from, const QString &part, KeptSheetEdit edit, std::optional<KeptCellStyles> styles = {})
    {
        kept_.push_back(std::make_unique<KeptSheetSource>(from, part, edit, std::move(styles)));
        zip_source_t *source = zip_source_function(zip_, &KeptSheetSource::Callback, kept_.back().get());
        Add(source, part, true, KeptSheetLevel);
    }
    // A new sheet's part with its rows, read from their file while the archive is written.
    void Stream(const QString &as, SheetFrame frame, const CellFile &rows, const std::vector<int> *xf)
    {
        if (!rows.File())
            Fail(QStringLiteral("the rows of the part ") + as + QStringLiteral(" are missing"));
        sheets_.push_back(std::make_unique<SheetSource>(std::move(frame), rows.File(), xf));
        zip_source_t *source = zip_source_function(zip_, &SheetSource::Callback, sheets_.back().get());
        Add(source, as, true);
    }
    void Close()
    {
        if (zip_close(zip_) != 0) {
            for (const auto &kept : kept_)   // a kept sheet refused while it was written
                if (!kept->Refusal().isEmpty())
                    Fail(kept->Refusal());
            Fail(QStringLiteral("the file cannot be written (") + QString::fromUtf8(zip_strerror(zip_)) + QLatin1Char(')'));
        }
        zip_ = nullptr;
    }

private:
    // The level the package writer uses: the same size for the time (the library's default is its slowest).
    static constexpr zip_uint32_t DeflateLevel = 6;
    // A kept sheet's part, as large as the workbook's writer made it: a level a few times faster, whose
    // sheets of cells come out a few per cent larger.
    static constexpr zip_uint32_t KeptSheetLevel = 4;

    void Add(zip_source_t *source, const QString &as, bool compress, zip_uint32_t level = DeflateLevel)
    {
        if (!source)
            Fail(QStringLiteral("the part ") + as + QStringLiteral(" cannot be written"));
        const zip_int64_t index = zip_file_add(zip_, as.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            Fail(QStringLiteral("the part ") + as + QStringLiteral(" cannot be written"));
        }
        if (compress && zip_set_file_compression(zip_, zip_uint64_t(index), ZIP_CM_DEFLATE, level) != 0)
            Fail(QStringLiteral("the part ") + as + QStringLiteral(" cannot be written"));
        if (progress_)
            progress_();
    }
    static void Progress(zip_t *, double, void *self) { static_cast<Output *>(self)->progress_(); }

    zip_t *zip_ = nullptr;
    std::function<void()> progress_;
    std::list<QByteArray> buffers_;
    std::list<std::unique_ptr<SheetSource>> sheets_;
    std::list<std::unique_ptr<KeptSheetSource>> kept_;
};

} // namespace tarv::xlsx::merge
