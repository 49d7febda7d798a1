#pragma once
// The new sheets' own parts as they go into the output (cut around their rows, cell formats and strings
// renumbered, comment shapes moved), a kept sheet losing its selection, and the output archive that
// streams the rows from their files.

#include "WorkbookMerge.h"
#include "WorkbookMergePackage.h"

#include <QFile>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <list>
#include <memory>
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

// ---- a kept sheet that was selected -----------------------------------------------------------------

// The sheet's views without their selection mark (the new first sheet is the selected one); the rest
// of the part byte for byte. Nothing when the sheet is not selected.
std::optional<QByteArray> Deselected(const QByteArray &data, const QString &part);

// ---- a kept sheet's formulas ------------------------------------------------------------------------

// What a sheet's part that holds a formula (a cell's f element) holds among its bytes.
const std::vector<QByteArray> &FormulaMarks();

// The sheet's part with every formula cell's cached result gone (its value, inline text, and a type
// that named the result's kind), so that no program shows a result from before the merge; the formula,
// style and everything else stay. Nothing when no cell holds a formula.
std::optional<QByteArray> WithoutCachedResults(const QByteArray &data, const QString &part);

// A new sheet's part as the archive reads it: its head, its rows from their file (their cell formats
// renumbered when the part goes into another workbook), its tail. Nothing of it is held whole.
class SheetSource {
public:
    SheetSource(SheetFrame frame, std::FILE *rows, const std::vector<int> *xf) : frame_(std::move(frame)), rows_(rows)
    {
        if (xf && !xf->empty())
            xf_ = *xf;
        zip_error_init(&error_);
    }
    ~SheetSource() { zip_error_fini(&error_); }
    SheetSource(const SheetSource &) = delete;
    SheetSource &operator=(const SheetSource &) = delete;

    static zip_int64_t Callback(void *self, void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<SheetSource *>(self)->Command(data, length, command);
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
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(data);
            zip_stat_init(st);
            st->mtime = std::time(nullptr);
            st->valid |= ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error_, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
            return -1;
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

    // The rows' text up to the end of a tag into pending_, each cell's format renumbered. The rows are
    // the program's own: "<" only ever starts a tag, and a cell's format stands as ' s="N"'.
    void Renumber(const char *text, size_t n)
    {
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
            if (tag.size() > 3 && tag[1] == 'c' && tag[2] == ' ' && s != std::string_view::npos) {
                const size_t digits = s + 4;
                const size_t quote = tag.find('"', digits);
                int style = 0;
                std::from_chars(tag.data() + digits, tag.data() + quote, style);
                pending_.append(tag.substr(0, digits));
                char number[16];
                const auto written = std::to_chars(number, number + sizeof number, MappedStyle(style, &xf_));
                pending_.append(number, size_t(written.ptr - number));
                pending_.append(tag.substr(quote));
            } else {
                pending_.append(tag);
            }
            i = tagEnd;
        }
    }

    SheetFrame frame_;
    std::FILE *rows_;
    std::vector<int> xf_;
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
        if (zip_close(zip_) != 0)
            Fail(QStringLiteral("the file cannot be written (") + QString::fromUtf8(zip_strerror(zip_)) + QLatin1Char(')'));
        zip_ = nullptr;
    }

private:
    // The level the package writer uses: the same size for the time (the library's default is its slowest).
    static constexpr zip_uint32_t DeflateLevel = 6;

    void Add(zip_source_t *source, const QString &as, bool compress)
    {
        if (!source)
            Fail(QStringLiteral("the part ") + as + QStringLiteral(" cannot be written"));
        const zip_int64_t index = zip_file_add(zip_, as.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            Fail(QStringLiteral("the part ") + as + QStringLiteral(" cannot be written"));
        }
        if (compress && zip_set_file_compression(zip_, zip_uint64_t(index), ZIP_CM_DEFLATE, DeflateLevel) != 0)
            Fail(QStringLiteral("the part ") + as + QStringLiteral(" cannot be written"));
        if (progress_)
            progress_();
    }
    static void Progress(zip_t *, double, void *self) { static_cast<Output *>(self)->progress_(); }

    zip_t *zip_ = nullptr;
    std::function<void()> progress_;
    std::list<QByteArray> buffers_;
    std::list<std::unique_ptr<SheetSource>> sheets_;
};

} // namespace tarv::xlsx::merge
