#include "WorkbookReader.h"

#include "RuntimeError.h"
#include "VbDate.h"
#include "WorkbookPartRules.h"
#include "WorkbookRelations.h"

#include <zip.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace tarv::xlsx {
namespace reading {

// A refusal of the workbook, with its fault.
struct Refusal {
    QString fault;
};

// The longest text a value may have; the longest piece of a part; the deepest its elements may nest; the
// most number formats its styles may hold: more is no workbook's content and would only fill memory or time.
constexpr qsizetype MaxTextCharacters = 4 * 1024 * 1024;
constexpr qint64 MaxRunBytes = MarkupPieceBytes;
constexpr int MaxDepth = 100;
// The most attributes (namespace declarations included) an element may have, and the most namespace
// declarations in force at once: the XML reader's work on an element grows with their product and
// with the square of its attributes.
constexpr int MaxAttributes = 64;
constexpr qsizetype MaxNamespaces = 64;
constexpr qsizetype MaxNumberFormats = 65536;
constexpr qint64 ChunkBytes = 64 * 1024;

QString SizeText(qint64 bytes)
{
    constexpr qint64 mega = 1024 * 1024;
    return bytes % mega == 0 ? QString::number(bytes / mega) + QStringLiteral(" MB")
                             : QString::number(bytes) + QStringLiteral(" bytes");
}

// The zip package: its parts are opened one by one and inflated a piece at a time, within the limits.
class Package {
public:
    // A package in memory (the bytes are kept) or in a file.
    Package(const QByteArray &bytes, const ReadLimits &limits) : bytes_(bytes), limits_(limits)
    {
        RefuseCompoundFile(bytes_.left(8));
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *source = zip_source_buffer_create(bytes_.constData(), zip_uint64_t(bytes_.size()), 0, &error);
        if (source) {
            zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
            if (!zip_)
                zip_source_free(source);
        }
        zip_error_fini(&error);
        CheckOpened();
    }
    Package(const QString &path, const QByteArray &head, const ReadLimits &limits) : limits_(limits)
    {
        RefuseCompoundFile(head);
        int error = 0;
        zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        CheckOpened();
    }
    ~Package()
    {
        if (zip_)
            zip_discard(zip_);
    }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    bool Has(const QString &name) const { return Locate(name) >= 0; }

    // The entry of a part, by the package's rule for part names; -1 when there is none.
    zip_int64_t Locate(const QString &name) const { return entries_.value(PartKey(name), -1); }
    zip_t *Zip() const { return zip_; }
    const ReadLimits &Limits() const { return limits_; }

    // Counts inflated bytes of a part against both limits.
    void Count(const QString &part, qint64 partSoFar, qint64 more)
    {
        if (partSoFar + more > limits_.partBytes)
            throw PartTooLarge(part);
        if (total_ + more > limits_.totalBytes)
            throw TotalTooLarge(part);
        total_ += more;
    }
    // The same for the size an entry declares, before it is inflated.
    void CheckDeclared(const QString &part, qint64 size) const
    {
        if (size > limits_.partBytes)
            throw PartTooLarge(part);
        if (total_ + size > limits_.totalBytes)
            throw TotalTooLarge(part);
    }

private:
    static void RefuseCompoundFile(const QByteArray &head)
    {
        static const QByteArray compoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        if (head.startsWith(compoundFile))
            throw Refusal{QStringLiteral("it is an Excel 97-2003 workbook (.xls); save it as an .xlsx workbook and import that")};
    }
    // A refused package is let go here: the destructor of an object whose constructor throws does not run.
    void CheckOpened()
    {
        if (!zip_)
            throw Refusal{QStringLiteral("it is not a workbook (not a zip package)")};
        auto refuse = [this](const QString &fault) {
            zip_discard(zip_);
            zip_ = nullptr;
            throw Refusal{fault};
        };
        const zip_int64_t entries = zip_get_num_entries(zip_, 0);
        if (entries < 0 || entries > limits_.parts)
            refuse(QStringLiteral("its package holds more than ") + QString::number(limits_.parts) + QStringLiteral(" parts"));
        PartNames names;
        QString fault;
        for (zip_int64_t i = 0; i < entries; ++i) {
            const char *name = zip_get_name(zip_, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
            const QString part = name ? QString::fromUtf8(name) : QString();
            if (part.isEmpty() || part.endsWith(QLatin1Char('/')))
                continue;
            if (!names.Take(part, &fault))
                refuse(fault);
            entries_.insert(PartKey(part), i);
        }
    }
    Refusal PartTooLarge(const QString &part) const
    {
        return Refusal{QStringLiteral("its part ") + part + QStringLiteral(" inflates past the limit of ") +
                       SizeText(limits_.partBytes) + QStringLiteral(" for one part")};
    }
    Refusal TotalTooLarge(const QString &part) const
    {
        return Refusal{QStringLiteral("its parts together inflate past the limit of ") + SizeText(limits_.totalBytes) +
                       QStringLiteral(" for all parts (reached in its part ") + part + QLatin1Char(')')};
    }

    QByteArray bytes_;
    ReadLimits limits_;
    zip_t *zip_ = nullptr;
    qint64 total_ = 0;
    QHash<QString, zip_int64_t> entries_;   // by PartKey
};

// The markup characters that end a run inside a tag.
constexpr std::array<bool, 256> TagStop = [] {
    std::array<bool, 256> stop{};
    stop['>'] = stop['"'] = stop['\''] = stop['='] = true;
    return stop;
}();

// The code units of a piece of a part written in bytes, one a byte.
class ByteUnits {
public:
    ByteUnits(const char *data, qsizetype size) : data_(data), size_(size) {}
    static constexpr qint64 Width = 1;
    bool AtEnd() const { return i_ == size_; }
    // Where the next unit starts in the piece.
    qsizetype Offset() const { return i_; }
    char16_t Peek() const { return static_cast<unsigned char>(data_[i_]); }
    char16_t Take() { return static_cast<unsigned char>(data_[i_++]); }
    // Passes the units up to the next `unit` (or the end); the bytes passed.
    qint64 SkipTo(char16_t unit)
    {
        const void *found = std::memchr(data_ + i_, int(unit), size_t(size_ - i_));
        const qsizetype end = found ? static_cast<const char *>(found) - data_ : size_;
        return end - std::exchange(i_, end);
    }
    // Passes the units up to the next one that ends a run inside a tag; the bytes passed.
    qint64 SkipInTag()
    {
        const qsizetype from = i_;
        while (i_ < size_ && !TagStop[static_cast<unsigned char>(data_[i_])])
            ++i_;
        return i_ - from;
    }

private:
    const char *data_;
    qsizetype size_;
    qsizetype i_ = 0;
};

// The code units of a piece of a part in UTF-16, two bytes each; a unit whose first byte ended the piece
// before is finished by this piece's first byte, and an odd byte at the end waits for the next piece.
class Utf16Units {
public:
    Utf16Units(const char *data, qsizetype size, bool littleEndian, std::optional<unsigned char> &waiting)
        : data_(data), size_(size), little_(littleEndian), waiting_(waiting), i_(waiting ? -1 : 0)
    {
    }
    ~Utf16Units()
    {
        if (i_ >= 0)
            waiting_ = i_ < size_ ? std::optional<unsigned char>(static_cast<unsigned char>(data_[i_])) : std::nullopt;
    }
    Utf16Units(const Utf16Units &) = delete;
    Utf16Units &operator=(const Utf16Units &) = delete;

    static constexpr qint64 Width = 2;
    bool AtEnd() const { return i_ + 1 >= size_; }
    // Where the next unit starts in the piece (-1: in the piece before).
    qsizetype Offset() const { return i_; }
    char16_t Peek() const
    {
        const auto a = i_ < 0 ? *waiting_ : static_cast<unsigned char>(data_[i_]);
        const auto b = static_cast<unsigned char>(data_[i_ + 1]);
        return little_ ? char16_t(a | b << 8) : char16_t(a << 8 | b);
    }
    char16_t Take()
    {
        const char16_t unit = Peek();
        i_ += 2;
        return unit;
    }
    qint64 SkipTo(char16_t unit)
    {
        const qsizetype from = i_;
        while (!AtEnd() && Peek() != unit)
            i_ += 2;
        return i_ - from;
    }
    qint64 SkipInTag()
    {
        const qsizetype from = i_;
        for (char16_t unit; !AtEnd() && ((unit = Peek()) > 0xFF || !TagStop[unit]);)
            i_ += 2;
        return i_ - from;
    }

private:
    const char *data_;
    qsizetype size_;
    bool little_;
    std::optional<unsigned char> &waiting_;
    qsizetype i_;
};

// Where a part's bytes stand among the pieces of XML (text, tags, comments, CDATA, processing
// instructions), so that no piece runs past the limit and the XML reader is handed whole pieces: a piece
// that the reader gets in parts it reads again from its start with each part. A part in UTF-16 (which
// the format allows) is followed by its code units.
class MarkupScanner {
public:
    explicit MarkupScanner(const QString &part) : part_(part) {}

    // Follows the bytes; the offset in them of the last place between pieces (in text), or -1 when
    // there is none.
    qsizetype Scan(const char *data, qsizetype size)
    {
        if (encoding_ == TextEncoding::Unknown) {
            head_.append(data, std::min<qsizetype>(2 - head_.size(), size));
            if (head_.size() < 2)
                return -1;
            encoding_ = EncodingOf(static_cast<unsigned char>(head_[0]), static_cast<unsigned char>(head_[1]));
        }
        if (encoding_ == TextEncoding::Bytes) {
            ByteUnits units(data, size);
            return Follow(units);
        }
        Utf16Units units(data, size, encoding_ == TextEncoding::Utf16LittleEndian, waiting_);
        return Follow(units);
    }

    bool InBytes() const { return encoding_ == TextEncoding::Bytes; }

private:
    enum class State { Text, Open, Tag, Quoted, Bang, Comment, CData, Instruction };

    // The one walk through the pieces of XML, for units of either width: runs of text, of a tag and of
    // an attribute value are passed whole, the rest a unit at a time.
    template <class Units>
    qsizetype Follow(Units &units)
    {
        constexpr qint64 width = Units::Width;
        qsizetype safe = -1;
        while (!units.AtEnd()) {
            switch (state_) {
            case State::Text:
                Grow(units.SkipTo(u'<'));
                safe = units.Offset();
                if (!units.AtEnd()) {
                    units.Take();
                    Begin(State::Open, width);
                }
                break;
            case State::Open:
                // "<!" and "<?" begin the rarer pieces; anything else is a tag's name.
                if (const char16_t c = units.Peek(); c == u'!' || c == u'?') {
                    units.Take();
                    Grow(width);
                    state_ = c == u'!' ? State::Bang : State::Instruction;
                    bang_.clear();
                    last_ = {};
                } else {
                    state_ = State::Tag;
                }
                break;
            case State::Tag:
                Grow(units.SkipInTag());
                if (!units.AtEnd()) {
                    Grow(width);
                    InTag(units.Take());
                }
                break;
            case State::Quoted:
                Grow(units.SkipTo(quote_));
                if (!units.AtEnd()) {
                    units.Take();
                    Grow(width);
                    state_ = State::Tag;
                }
                break;
            default:
                Grow(width);
                InDeclaration(units.Take());
            }
        }
        if (state_ == State::Text)
            safe = units.Offset();
        return safe;
    }

    // A unit that ends a run inside a tag.
    void InTag(char16_t c)
    {
        if (c == u'>') {
            End();
        } else if (c == u'=') {
            CountAttribute();
        } else {
            quote_ = c;
            state_ = State::Quoted;
        }
    }
    // A unit of a piece that begins "<!" or "<?".
    void InDeclaration(char16_t c)
    {
        switch (state_) {
        case State::Bang: {
            // "<!--" a comment, "<![CDATA[" CDATA, "<!DOCTYPE" a document type declaration.
            bang_ += QChar(c);
            static const QString comment = QStringLiteral("--"), cdata = QStringLiteral("[CDATA["),
                                 doctype = QStringLiteral("DOCTYPE");
            if (bang_ == comment) {
                state_ = State::Comment;
            } else if (bang_ == cdata) {
                state_ = State::CData;
            } else if (bang_ == doctype) {
                throw Refusal{QStringLiteral("its part ") + part_ +
                              QStringLiteral(" holds a document type declaration or an entity, which a workbook must not")};
            } else if (!comment.startsWith(bang_) && !cdata.startsWith(bang_) && !doctype.startsWith(bang_)) {
                state_ = State::Tag;   // no workbook's; the XML reader says what is wrong
                if (c == u'>')
                    End();
            }
            break;
        }
        case State::Comment:
        case State::CData:
        case State::Instruction: {
            const char16_t close = state_ == State::Comment ? u'-' : state_ == State::CData ? u']' : u'?';
            if (c == u'>' && last_[1] == close && (state_ == State::Instruction || last_[0] == close))
                End();
            last_ = {last_[1], c};
            break;
        }
        default:
            break;
        }
    }
    void CountAttribute()
    {
        if (++attributes_ > MaxAttributes)
            throw Refusal{QStringLiteral("its part ") + part_ + QStringLiteral(" has an element of more than ") +
                          QString::number(MaxAttributes) + QStringLiteral(" attributes, which a workbook does not")};
    }
    void Begin(State state, qint64 bytes)
    {
        state_ = state;
        run_ = bytes;
        attributes_ = 0;
    }
    void End()
    {
        state_ = State::Text;
        run_ = 0;
    }
    // More bytes of the piece at hand.
    void Grow(qint64 bytes)
    {
        run_ += bytes;
        if (run_ > MaxRunBytes)
            RefuseRun();
    }
    void RefuseRun() const
    {
        const QString piece = state_ == State::Text || state_ == State::CData
                                  ? QStringLiteral(" holds more than ") + SizeText(MaxRunBytes) + QStringLiteral(" of text without markup")
                                  : (state_ == State::Comment       ? QStringLiteral(" holds a comment")
                                     : state_ == State::Instruction ? QStringLiteral(" holds a processing instruction")
                                                                    : QStringLiteral(" holds a tag")) +
                                        QStringLiteral(" longer than ") + SizeText(MaxRunBytes);
        throw Refusal{QStringLiteral("its part ") + part_ + piece +
                      QStringLiteral(", which a workbook does not")};
    }

    QString part_;
    QByteArray head_;
    TextEncoding encoding_ = TextEncoding::Unknown;
    std::optional<unsigned char> waiting_;   // UTF-16: the first byte of a unit that the next piece ends
    State state_ = State::Text;
    qint64 run_ = 0;
    char16_t quote_ = 0;
    int attributes_ = 0;
    QString bang_;
    std::array<char16_t, 2> last_{};
};

// One part, inflated a piece at a time; each piece ends between pieces of XML where the part allows.
class PartStream {
public:
    PartStream(Package &package, const QString &name) : package_(package), name_(name), scanner_(name)
    {
        const zip_int64_t index = package.Locate(name);
        if (index < 0)
            throw Refusal{QStringLiteral("its part ") + name + QStringLiteral(" is missing")};
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(package.Zip(), zip_uint64_t(index), 0, &stat) != 0)
            throw Refusal{QStringLiteral("its part ") + name + QStringLiteral(" cannot be read")};
        if (stat.valid & ZIP_STAT_SIZE) {
            declared_ = stat.size > zip_uint64_t(INT64_MAX) ? INT64_MAX : qint64(stat.size);
            package.CheckDeclared(name, declared_);
        }
        file_ = zip_fopen_index(package.Zip(), zip_uint64_t(index), 0);
        if (!file_)
            throw Refusal{QStringLiteral("its part ") + name + QStringLiteral(" cannot be inflated (") +
                          QString::fromUtf8(zip_strerror(package.Zip())) + QLatin1Char(')')};
    }
    ~PartStream()
    {
        if (file_)
            zip_fclose(file_);
    }
    PartStream(const PartStream &) = delete;
    PartStream &operator=(const PartStream &) = delete;

    // The next piece of the part; false at its end. A piece of XML that goes on past what has been
    // inflated is held back (up to the limit of one piece) until its end is read.
    bool Read(QByteArray &chunk)
    {
        for (;;) {
            chunk.resize(ChunkBytes);
            const zip_int64_t n = zip_fread(file_, chunk.data(), zip_uint64_t(chunk.size()));
            if (n < 0)
                throw Refusal{QStringLiteral("its part ") + name_ + QStringLiteral(" cannot be inflated (") +
                              QString::fromUtf8(zip_file_strerror(file_)) + QLatin1Char(')')};
            chunk.resize(qsizetype(n));
            if (n == 0) {
                chunk = std::exchange(held_, QByteArray());
                return !chunk.isEmpty();
            }
            package_.Count(name_, read_, n);
            read_ += n;
            const qsizetype safe = scanner_.Scan(chunk.constData(), chunk.size());
            if (safe < 0) {
                held_ += chunk;
                continue;
            }
            if (held_.isEmpty() && safe == chunk.size())
                return true;
            QByteArray rest = chunk.mid(safe);
            chunk.truncate(safe);
            chunk.prepend(held_);
            held_ = std::move(rest);
            if (!chunk.isEmpty())
                return true;
        }
    }
    double Fraction() const { return declared_ > 0 ? std::min(1.0, double(read_) / double(declared_)) : 0.0; }
    // Whether the part is read as bytes (not UTF-16).
    bool InBytes() const { return scanner_.InBytes(); }

private:
    Package &package_;
    QString name_;
    MarkupScanner scanner_;
    zip_file_t *file_ = nullptr;
    qint64 declared_ = -1;
    qint64 read_ = 0;
    QByteArray held_;   // inflated, not yet handed on
};

// An XML part read token by token as it is inflated; a document type declaration, an entity reference
// or broken XML refuses the workbook.
class Xml {
public:
    Xml(Package &package, const QString &part) : stream_(package, part), part_(part) {}

    // The next start or end element; false at the end of the part.
    bool Next()
    {
        for (;;) {
            const auto token = Token();
            if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::EndElement)
                return true;
            if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument) {
                Check();
                return false;
            }
        }
    }
    bool Start(QLatin1String name) const { return reader_.isStartElement() && reader_.name() == name; }
    bool End(QLatin1String name) const { return reader_.isEndElement() && reader_.name() == name; }
    bool AtStart() const { return reader_.isStartElement(); }
    QStringView Name() const { return reader_.name(); }
    QXmlStreamAttributes Attributes() const { return reader_.attributes(); }
    static QString Attribute(const QXmlStreamAttributes &attributes, QLatin1String name)
    {
        for (const QXmlStreamAttribute &a : attributes)
            if (a.name() == name && a.prefix().isEmpty())
                return a.value().toString();
        return {};
    }
    QString Attribute(QLatin1String name) const { return Attribute(reader_.attributes(), name); }
    // The relationship id of an element (r:id).
    QString RelationshipId() const
    {
        for (const QXmlStreamAttribute &a : reader_.attributes())
            if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                return a.value().toString();
        return {};
    }
    // The text of the current element (its child elements' text included).
    QString Text() { return Content(true); }
    void Skip() { Content(false); }
    void Check() const
    {
        if (reader_.hasError() && !Finished())
            throw Refusal{QStringLiteral("its part ") + part_ + QStringLiteral(" is not well-formed XML (line ") +
                          QString::number(reader_.lineNumber()) + QStringLiteral(": ") + reader_.errorString() +
                          QLatin1Char(')')};
    }
    const QString &Part() const { return part_; }
    double Fraction() const { return stream_.Fraction(); }

private:
    // The next token, inflating more of the part when the reader needs it.
    QXmlStreamReader::TokenType Token()
    {
        for (;;) {
            const auto token = reader_.readNext();
            if (token == QXmlStreamReader::Invalid && reader_.error() == QXmlStreamReader::PrematureEndOfDocumentError &&
                !ended_) {
                if (stream_.Read(chunk_)) {
                    // A piece holds whole tags: while neither it nor the one before (whose last tag the
                    // reader may still be at) holds "xmlns", no element declares a namespace (in bytes; in
                    // UTF-16 every element is asked).
                    const bool declares = !stream_.InBytes() ||
                                          std::string_view(chunk_.constData(), size_t(chunk_.size())).find("xmlns") != std::string_view::npos;
                    declaring_ = declares || declaresBefore_;
                    declaresBefore_ = declares;
                    reader_.addData(chunk_);
                    continue;
                }
                ended_ = true;
            }
            if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
                throw Refusal{QStringLiteral("its part ") + part_ +
                              QStringLiteral(" holds a document type declaration or an entity, which a workbook must not")};
            if (token == QXmlStreamReader::StartElement) {
                if (++depth_ > MaxDepth)
                    throw Refusal{QStringLiteral("its part ") + part_ + QStringLiteral(" nests its elements more than ") +
                                  QString::number(MaxDepth) + QStringLiteral(" deep, which a workbook does not")};
                rooted_ = true;
                const qsizetype declared = declaring_ ? reader_.namespaceDeclarations().size() : 0;
                declared_.push_back(declared);
                if ((namespaces_ += declared) > MaxNamespaces)
                    throw Refusal{QStringLiteral("its part ") + part_ + QStringLiteral(" declares more than ") +
                                  QString::number(MaxNamespaces) + QStringLiteral(" namespaces at once, which a workbook does not")};
            } else if (token == QXmlStreamReader::EndElement) {
                --depth_;
                if (!declared_.empty()) {
                    namespaces_ -= declared_.back();
                    declared_.pop_back();
                }
            }
            return token;
        }
    }
    // The part ended after its root element closed: the reader cannot know that no more follows.
    bool Finished() const
    {
        return ended_ && rooted_ && depth_ == 0 && reader_.error() == QXmlStreamReader::PrematureEndOfDocumentError;
    }
    QString Content(bool keep)
    {
        QString text;
        int depth = 1;
        while (depth > 0) {
            const auto token = Token();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            } else if (token == QXmlStreamReader::Characters) {
                if (keep) {
                    text += reader_.text();
                    if (text.size() > MaxTextCharacters)
                        throw Refusal{QStringLiteral("its part ") + part_ + QStringLiteral(" holds a text longer than ") +
                                      QString::number(MaxTextCharacters) + QStringLiteral(" characters")};
                }
            } else if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument) {
                Check();
                break;
            }
        }
        return text;
    }

    PartStream stream_;
    QXmlStreamReader reader_;
    QString part_;
    QByteArray chunk_;
    int depth_ = 0;
    std::vector<qsizetype> declared_;   // namespace declarations of each open element
    qsizetype namespaces_ = 0;          // in force
    bool rooted_ = false;
    bool ended_ = false;
    bool declaring_ = true;        // whether the piece at hand may declare namespaces
    bool declaresBefore_ = true;   // whether the piece before held "xmlns"
};

// The text of one text element as the workbook stores it: a character stands escaped as _xHHHH_ (four
// hex digits of its UTF-16 code unit), a character that XML cannot carry always, an underscore that
// would otherwise start such a form as _x005F_. Each form is read once, from the left.
QString Unescaped(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUInt(nullptr, 16)));
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

struct Relationship {
    QString id;
    QString target;   // the part it names; empty when external
    QString type;
    bool external = false;
};

// The relationships of a part, in the order it lists them; more of them than the package may hold parts
// is no workbook's.
std::vector<Relationship> ReadRelationships(Package &package, const QString &part, const QString &folder)
{
    std::vector<Relationship> relationships;
    Xml xml(package, part);
    int count = 0;
    while (xml.Next()) {
        if (!xml.Start(QLatin1String("Relationship")))
            continue;
        if (++count > package.Limits().parts)
            throw Refusal{QStringLiteral("its part ") + part + QStringLiteral(" holds more than ") +
                          QString::number(package.Limits().parts) + QStringLiteral(" relationships, which a workbook does not")};
        const bool external = IsExternalTarget(xml.Attribute(QLatin1String("TargetMode")));
        relationships.push_back({xml.Attribute(QLatin1String("Id")),
                                 external ? QString() : ResolvePartTarget(folder, xml.Attribute(QLatin1String("Target"))),
                                 xml.Attribute(QLatin1String("Type")), external});
    }
    return relationships;
}

struct SheetEntry {
    QString name;
    QString part;   // empty for a sheet that holds no cells (a chart sheet)
};

struct WorkbookPart {
    QString folder;
    QString part;
    std::vector<SheetEntry> sheets;
    bool date1904 = false;
    QString styles;
    QString sharedStrings;
};

WorkbookPart ReadWorkbookPart(Package &package)
{
    WorkbookPart w;
    w.part = QStringLiteral("xl/workbook.xml");
    if (package.Has(QStringLiteral("_rels/.rels"))) {
        for (const Relationship &r : ReadRelationships(package, QStringLiteral("_rels/.rels"), QString()))
            if (IsOfficeDocumentType(r.type)) {
                w.part = r.target;
                break;
            }
    }
    const int slash = int(w.part.lastIndexOf(QLatin1Char('/')));
    w.folder = slash >= 0 ? w.part.left(slash + 1) : QString();
    const QString relsPart = w.folder + QStringLiteral("_rels/") + w.part.mid(slash + 1) + QStringLiteral(".rels");
    const std::vector<Relationship> listed = ReadRelationships(package, relsPart, w.folder);
    WorkbookSharedParts shared;
    QString fault;
    for (const Relationship &r : listed)
        if (!shared.Take(r.type, r.target, r.external, &fault))
            throw Refusal{fault};
    QHash<QString, const Relationship *> relationships;   // by id: the last of an id
    for (const Relationship &r : listed)
        relationships.insert(r.id, &r);
    if (!shared.Present([&](const QString &part) { return package.Has(part); }, &fault))
        throw Refusal{fault};
    w.styles = shared.styles;
    w.sharedStrings = shared.sharedStrings;

    Xml xml(package, w.part);
    while (xml.Next()) {
        if (xml.Start(QLatin1String("workbookPr"))) {
            const QString v = xml.Attribute(QLatin1String("date1904"));
            w.date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (xml.Start(QLatin1String("sheet"))) {
            // Every sheet has a relationship of its own, and the package holds no more of them than parts.
            if (w.sheets.size() >= size_t(package.Limits().parts))
                throw Refusal{QStringLiteral("its part ") + w.part + QStringLiteral(" names more than ") +
                              QString::number(package.Limits().parts) + QStringLiteral(" sheets, which a workbook does not")};
            SheetEntry entry;
            entry.name = xml.Attribute(QLatin1String("name"));
            const auto it = relationships.constFind(xml.RelationshipId());
            if (it == relationships.constEnd())
                throw Refusal{QStringLiteral("the sheet '") + entry.name + QStringLiteral("' has no part in the package")};
            if ((*it)->type.endsWith(QLatin1String("/worksheet")))
                entry.part = (*it)->target;
            w.sheets.push_back(entry);
        }
    }
    return w;
}

// The shared strings, held compactly: UTF-8 text behind its length, in blocks of 1 MB that no string
// spans, with the place of every 16th string (a table of millions of short strings costs little more
// than its text).
class SharedStrings {
public:
    void Append(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        char length[10];
        int n = 0;
        for (quint64 v = quint64(utf8.size());; v >>= 7) {
            length[n++] = char((v & 0x7F) | (v > 0x7F ? 0x80 : 0));
            if (v <= 0x7F)
                break;
        }
        const qsizetype need = n + utf8.size();
        if (blocks_.empty() || blocks_.back().size() + need > blocks_.back().capacity()) {
            blocks_.emplace_back();
            blocks_.back().reserve(std::max<qsizetype>(BlockBytes, need));
        }
        QByteArray &block = blocks_.back();
        if (count_ % Stride == 0)
            places_.push_back((quint64(blocks_.size() - 1) << 32) | quint64(block.size()));
        block.append(length, n).append(utf8);
        ++count_;
    }
    qint64 Size() const { return count_; }
    QString At(qint64 index) const
    {
        const quint64 place = places_[size_t(index / Stride)];
        size_t b = size_t(place >> 32);
        qsizetype at = qsizetype(place & 0xFFFFFFFFu);
        for (qint64 skip = index % Stride;; --skip) {
            if (at >= blocks_[b].size()) {
                ++b;
                at = 0;
            }
            const char *data = blocks_[b].constData();
            quint64 length = 0;
            for (int shift = 0;; shift += 7) {
                const auto c = static_cast<unsigned char>(data[at++]);
                length |= quint64(c & 0x7F) << shift;
                if (!(c & 0x80))
                    break;
            }
            if (skip == 0)
                return QString::fromUtf8(data + at, qsizetype(length));
            at += qsizetype(length);
        }
    }

private:
    static constexpr qsizetype BlockBytes = 1024 * 1024;
    static constexpr qint64 Stride = 16;
    std::vector<QByteArray> blocks_;
    std::vector<quint64> places_;   // block << 32 | offset of strings 0, 16, 32, ...
    qint64 count_ = 0;
};

void ReadSharedStrings(Package &package, const QString &part, SharedStrings &strings)
{
    if (part.isEmpty() || !package.Has(part))
        return;
    Xml xml(package, part);
    QString current;
    bool inItem = false;
    while (xml.Next()) {
        if (xml.Start(QLatin1String("si"))) {
            inItem = true;
            current.clear();
        } else if (xml.End(QLatin1String("si"))) {
            strings.Append(current);
            inItem = false;
        } else if (inItem && xml.Start(QLatin1String("rPh"))) {
            xml.Skip();   // phonetic reading: not part of the text
        } else if (inItem && xml.Start(QLatin1String("t"))) {
            current += Unescaped(xml.Text());
            if (current.size() > MaxTextCharacters)
                throw Refusal{QStringLiteral("its part ") + part + QStringLiteral(" holds a text longer than ") +
                              QString::number(MaxTextCharacters) + QStringLiteral(" characters")};
        }
    }
}

// Whether a number format shows a date or a time.
bool IsDateFormatCode(const QString &code)
{
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != QLatin1Char('"');
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int close = int(code.indexOf(QLatin1Char(']'), i));
            if (close < 0)
                return false;
            // [h], [mm], [ss]: elapsed time; colours and conditions are not.
            const QString inside = code.mid(i + 1, close - i - 1).toLower();
            if (!inside.isEmpty() && inside.count(inside.at(0)) == inside.size() &&
                QStringLiteral("hms").contains(inside.at(0)))
                return true;
            i = close;
        } else if (QStringLiteral("ymdhsYMDHS").contains(c)) {
            return true;
        }
    }
    return false;
}

bool IsBuiltInDateFormat(quint32 id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// Which cell formats (by index) show a date: their number formats are looked up once the styles are read,
// wherever the numFmts section stands.
std::vector<bool> ReadDateStyles(Package &package, const QString &part)
{
    std::vector<bool> dateStyles;
    if (part.isEmpty() || !package.Has(part))
        return dateStyles;
    Xml xml(package, part);
    std::vector<std::pair<quint32, bool>> customFormats;   // by id; a later one of the same id counts
    std::vector<quint32> cellFormats;                      // the number format of each
    StyleSheetElements elements;
    QString fault;
    auto formatId = [&] {
        const QString text = xml.Attribute(QLatin1String("numFmtId"));
        const std::optional<quint32> id = NumberFormatId(text);
        if (!id)
            throw Refusal{NumberFormatIdFault(text)};
        return *id;
    };
    int depth = 0;
    while (xml.Next()) {
        if (!xml.AtStart()) {
            --depth;
            continue;
        }
        const auto kind = elements.Start(++depth, xml.Name(), &fault);
        if (!kind)
            throw Refusal{fault};
        if (*kind == StyleSheetElements::Kind::NumberFormat) {
            if (qsizetype(customFormats.size()) >= MaxNumberFormats)
                throw Refusal{QStringLiteral("its part ") + part + QStringLiteral(" holds more than ") +
                              QString::number(MaxNumberFormats) + QStringLiteral(" number formats, which a workbook does not")};
            customFormats.emplace_back(formatId(), IsDateFormatCode(xml.Attribute(QLatin1String("formatCode"))));
        } else if (*kind == StyleSheetElements::Kind::CellFormat) {
            cellFormats.push_back(formatId());
            xml.Skip();   // its alignment and protection
            --depth;
        }
    }
    std::stable_sort(customFormats.begin(), customFormats.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    dateStyles.reserve(cellFormats.size());
    for (const quint32 id : cellFormats) {
        const auto it = std::upper_bound(customFormats.begin(), customFormats.end(), id,
                                         [](quint32 key, const auto &f) { return key < f.first; });
        const bool custom = it != customFormats.begin() && std::prev(it)->first == id;
        dateStyles.push_back(custom ? std::prev(it)->second : IsBuiltInDateFormat(id));
    }
    return dateStyles;
}

// Whether the double read from a number's stored text may not be the whole number the text says, or may
// be whole where the text is not: a whole double read from anything but at most 15 digits and a sign
// ("1.0E+15", "12345678901234567000", "0.99999999999999999999"). A double that is not whole comes from a
// text that is not (a whole number reads as a whole double, however it is rounded), and 15 digits read
// exactly.
bool MayRoundAWholeNumber(const QString &stored, double number)
{
    if (number != std::floor(number))
        return false;
    const qsizetype from = stored.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (stored.size() - from < 1 || stored.size() - from > 15)
        return true;
    for (qsizetype i = from; i < stored.size(); ++i)
        if (stored[i] < QLatin1Char('0') || stored[i] > QLatin1Char('9'))
            return true;
    return false;
}

// "AB12" -> row 12, column 28; false when the text is no cell reference.
bool ParseReference(const QString &ref, int &row, int &column)
{
    int i = 0;
    qint64 col = 0, r = 0;
    while (i < ref.size() && ref.at(i).isLetter() && ref.at(i).unicode() < 128) {
        col = col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        if (++i > 3)
            return false;
    }
    if (i == 0 || i == ref.size())
        return false;
    const int digits = int(ref.size()) - i;
    if (digits > 7)
        return false;
    for (; i < ref.size(); ++i) {
        if (!ref.at(i).isDigit() || ref.at(i).unicode() >= 128)
            return false;
        r = r * 10 + (ref.at(i).unicode() - '0');
    }
    row = int(r);
    column = int(col);
    return true;
}

// A workbook serial as an automation date (days from 1899-12-30). The 1900 system counts 1900-01-01 as
// day 1 and has a day 60, a 29 February 1900 that never was; the 1904 system counts days from
// 1904-01-01 (day 0) without it, the days before as negative serials. Nothing outside 1900-01-01 ..
// 9999-12-31 23:59:59 once the time of day is rounded to the second (2958465.999995 would be 10000-01-01).
std::optional<double> AutomationDate(double serial, bool date1904)
{
    constexpr double FirstDay = 2, PastLastDay = 2958466;   // 1900-01-01, 10000-01-01
    constexpr double Shift1904 = 1462;                      // 1904-01-01
    const double date = date1904 ? serial + Shift1904 : serial < 60 ? serial + 1 : serial;
    if (!(date >= FirstDay) || date >= PastLastDay)
        return std::nullopt;
    const double whole = std::floor(date);
    if (std::lround((date - whole) * 86400.0) >= 86400 && whole + 1 >= PastLastDay)
        return std::nullopt;
    return date;
}

std::optional<double> IsoDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:T(\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?(?:Z|[+-]\\d{2}:\\d{2})?)?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    rt::DateParts p{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                    m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()};
    if (p.year < 100 || p.month < 1 || p.month > 12 || p.day < 1 || p.day > 31 || p.hour > 23 || p.minute > 59 ||
        p.second > 59)
        return std::nullopt;
    try {
        const double date = rt::MakeDate(p);
        // A day that the month does not have (2024-02-30) is not a date.
        if (rt::Day(date) != p.day)
            return std::nullopt;
        return date;
    } catch (const rt::RuntimeError &) {
        return std::nullopt;
    }
}

// What every sheet of a workbook shares: its package, its sheets, and (once a sheet is read) its shared
// strings and cell formats.
struct Book {
    std::unique_ptr<Package> package;
    WorkbookPart part;
    bool loaded = false;
    QString loadFault;
    SharedStrings strings;
    std::vector<bool> dateStyles;

    void Load()
    {
        if (loaded)
            return;
        if (!loadFault.isEmpty())
            throw Refusal{loadFault};
        try {
            ReadSharedStrings(*package, part.sharedStrings, strings);
            dateStyles = ReadDateStyles(*package, part.styles);
        } catch (const Refusal &refusal) {
            loadFault = refusal.fault;
            throw;
        }
        loaded = true;
    }
};

QString Letters(int column)
{
    QString letters;
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

// The reading of one sheet's part, row by row.
class SheetReader {
public:
    SheetReader(std::shared_ptr<Book> book, const SheetEntry &entry, int columns)
        : book_(std::move(book)), xml_(*book_->package, entry.part),
          where_(QStringLiteral("the sheet '") + entry.name + QLatin1Char('\'')), columns_(columns)
    {
    }

    // The next row; false at the end of the part.
    bool Next(Row &row)
    {
        row.number = 0;
        row.cells.clear();
        while (xml_.Next()) {
            if (xml_.Start(QLatin1String("row"))) {
                const QString r = xml_.Attribute(QLatin1String("r"));
                bool ok = true;
                const qint64 number = r.isEmpty() ? qint64(lastRow_) + 1 : r.toLongLong(&ok);
                if (!ok || number < 1)
                    throw Refusal{where_ + QStringLiteral(" has a row numbered '") + r.left(20) + QStringLiteral("'")};
                if (number > MaxRows)
                    throw Refusal{where_ + QStringLiteral(" has a row past row 1,048,576")};
                if (number <= lastRow_)
                    throw Refusal{where_ + QStringLiteral(" has row ") + QString::number(number) +
                                  QStringLiteral(" after row ") + QString::number(lastRow_) +
                                  QStringLiteral(": its rows are out of order")};
                row.number = int(number);
                lastRow_ = row.number;
                ReadCells(row);
                return true;
            }
            if (xml_.Start(QLatin1String("c")))
                throw Refusal{where_ + QStringLiteral(" has a cell outside a row")};
        }
        return false;
    }
    double Fraction() const { return xml_.Fraction(); }

private:
    void ReadCells(Row &row)
    {
        int column = 0;
        while (xml_.Next() && !xml_.End(QLatin1String("row"))) {
            if (!xml_.Start(QLatin1String("c"))) {
                if (xml_.AtStart())
                    xml_.Skip();
                continue;
            }
            const QXmlStreamAttributes attributes = xml_.Attributes();
            const QString ref = Xml::Attribute(attributes, QLatin1String("r"));
            if (ref.isEmpty()) {
                ++column;
            } else {
                int r = 0, c = 0;
                if (!ParseReference(ref, r, c))
                    throw Refusal{where_ + QStringLiteral(" has a cell named '") + ref.left(20) +
                                  QStringLiteral("', which is no cell reference")};
                if (r > MaxRows || r < 1)
                    throw Refusal{where_ + QStringLiteral(" has a cell past row 1,048,576 (") + ref.left(20) + QLatin1Char(')')};
                if (r != row.number)
                    throw Refusal{where_ + QStringLiteral(" has the cell ") + ref.left(20) + QStringLiteral(" in its row ") +
                                  QString::number(row.number)};
                column = c;
            }
            if (column > MaxColumns)
                throw Refusal{where_ + QStringLiteral(" has a cell past column XFD (column 16,384)")};
            std::optional<Cell> cell = ReadCell(attributes, row.number, column);
            if (!cell || column > columns_)
                continue;
            if (int(row.cells.size()) < column)
                row.cells.resize(size_t(column));
            row.cells[size_t(column - 1)] = std::move(*cell);
        }
    }

    // The value of the cell element at hand; nothing for a cell that holds none.
    std::optional<Cell> ReadCell(const QXmlStreamAttributes &attributes, int row, int column)
    {
        auto refuse = [&](const QString &fault) {
            throw Refusal{where_ + QStringLiteral(", cell ") + Letters(column) + QString::number(row) + QStringLiteral(", ") + fault};
        };
        const QString type = Xml::Attribute(attributes, QLatin1String("t"));
        const QString style = Xml::Attribute(attributes, QLatin1String("s"));
        const std::optional<quint32> styleIndex = CellStyleIndex(style);
        if (const auto fault = CellStyleFault(styleIndex, style, book_->dateStyles.size()))
            refuse(*fault);
        QString value;
        QString inlineText;
        bool hasValue = false, hasInline = false, hasFormula = false;
        while (xml_.Next() && !xml_.End(QLatin1String("c"))) {
            if (xml_.Start(QLatin1String("v"))) {
                value = xml_.Text();
                hasValue = true;
            } else if (xml_.Start(QLatin1String("is"))) {
                QString text;
                while (xml_.Next() && !xml_.End(QLatin1String("is"))) {
                    if (xml_.Start(QLatin1String("rPh")))
                        xml_.Skip();
                    else if (xml_.Start(QLatin1String("t")))
                        text += Unescaped(xml_.Text());
                }
                inlineText = text;
                hasInline = true;
            } else if (xml_.Start(QLatin1String("f"))) {
                hasFormula = true;
                xml_.Skip();
            } else if (xml_.AtStart()) {
                xml_.Skip();
            }
        }
        Cell cell;
        if (type == QLatin1String("inlineStr") && (hasInline || hasValue)) {
            cell.kind = Cell::Kind::Text;
            cell.text = hasInline ? inlineText : Unescaped(value);
        } else if (!hasValue || (hasFormula && type != QLatin1String("str") && value.trimmed().isEmpty())) {
            // A formula saved without its result (no value, or an empty one, as scripts write them; only a
            // text result may be empty), or a formatted cell without a value.
            if (!hasFormula)
                return std::nullopt;
            cell.kind = Cell::Kind::Uncalculated;
        } else if (type == QLatin1String("s")) {
            bool ok = false;
            const qint64 index = value.trimmed().toLongLong(&ok);
            if (!ok || index < 0 || index >= book_->strings.Size())
                refuse(QStringLiteral("names the shared string ") + value.trimmed().left(20) +
                       QStringLiteral(", which the workbook does not hold"));
            cell.kind = Cell::Kind::Text;
            cell.text = book_->strings.At(index);
        } else if (type == QLatin1String("str")) {
            cell.kind = Cell::Kind::Text;
            cell.text = Unescaped(value);
        } else if (type == QLatin1String("b")) {
            const QString v = value.trimmed();
            if (v != QLatin1String("0") && v != QLatin1String("1"))
                refuse(QStringLiteral("holds a yes/no value that is neither 0 nor 1"));
            cell.kind = Cell::Kind::Boolean;
            cell.number = v == QLatin1String("1") ? 1 : 0;
        } else if (type == QLatin1String("e")) {
            cell.kind = Cell::Kind::Error;
            cell.text = value.trimmed();
        } else if (type == QLatin1String("d")) {
            const auto date = IsoDate(value);
            if (!date)
                refuse(QStringLiteral("holds a date that is not one"));
            cell.kind = Cell::Kind::Date;
            cell.number = *date;
        } else if (type.isEmpty() || type == QLatin1String("n")) {
            bool ok = false;
            const QString stored = value.trimmed();
            const double number = stored.toDouble(&ok);
            if (!ok || !std::isfinite(number))
                refuse(QStringLiteral("holds a number that is not one"));
            cell.kind = Cell::Kind::Number;
            cell.number = number;
            if (MayRoundAWholeNumber(stored, number))
                cell.text = stored;
            const std::vector<bool> &dateStyles = book_->dateStyles;
            if (*styleIndex < dateStyles.size() && dateStyles[*styleIndex]) {
                if (const auto date = AutomationDate(number, book_->part.date1904)) {
                    cell.kind = Cell::Kind::Date;
                    cell.number = *date;
                    cell.text.clear();
                }
            }
        } else {
            refuse(QStringLiteral("has the unknown cell type '") + type.left(20) + QLatin1Char('\''));
        }
        return cell;
    }

    std::shared_ptr<Book> book_;
    Xml xml_;
    QString where_;
    int columns_;
    int lastRow_ = 0;
};

QString OutOfMemory() { return QStringLiteral("it needs more memory than there is"); }

// The first bytes of a file and its checks before it is opened as a package.
std::optional<QByteArray> FileHead(const QString &path, QString *fault, const ReadLimits &limits)
{
    QFile file(path);
    if (!file.exists()) {
        if (fault)
            *fault = QStringLiteral("there is no such file");
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (fault)
            *fault = QStringLiteral("it cannot be read (") + file.errorString() + QLatin1Char(')');
        return std::nullopt;
    }
    if (file.size() > limits.totalBytes) {
        if (fault)
            *fault = QStringLiteral("it is larger than ") + SizeText(limits.totalBytes);
        return std::nullopt;
    }
    return file.read(8);
}

} // namespace reading

using namespace reading;

struct SheetRows::State {
    State(std::shared_ptr<Book> book, const SheetEntry &entry, int columns) : reader(std::move(book), entry, columns) {}
    SheetReader reader;
};

struct WorkbookFile::State {
    std::shared_ptr<Book> book;
};

SheetRows::SheetRows(std::unique_ptr<State> state) : state_(std::move(state)) {}
SheetRows::~SheetRows() = default;

bool SheetRows::Next(Row &row)
{
    if (!fault_.isEmpty() || !state_)
        return false;
    try {
        if (state_->reader.Next(row))
            return true;
    } catch (const Refusal &refusal) {
        fault_ = refusal.fault;
    } catch (const std::bad_alloc &) {
        fault_ = OutOfMemory();
    }
    // The part is let go at its end.
    state_.reset();
    return false;
}

double SheetRows::Fraction() const { return state_ ? state_->reader.Fraction() : 1.0; }

const Cell &Row::At(int column) const
{
    static const Cell empty;
    return column >= 1 && column <= int(cells.size()) ? cells[size_t(column - 1)] : empty;
}

WorkbookFile::WorkbookFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
WorkbookFile::~WorkbookFile() = default;

namespace {

template <class MakePackage>
std::shared_ptr<Book> OpenBook(MakePackage make, QString *fault)
{
    try {
        auto book = std::make_shared<Book>();
        book->package = make();
        book->part = ReadWorkbookPart(*book->package);
        return book;
    } catch (const Refusal &refusal) {
        if (fault)
            *fault = refusal.fault;
    } catch (const std::bad_alloc &) {
        if (fault)
            *fault = OutOfMemory();
    }
    return nullptr;
}

} // namespace

std::unique_ptr<WorkbookFile> WorkbookFile::Open(const QString &path, QString *fault, const ReadLimits &limits)
{
    const auto head = FileHead(path, fault, limits);
    if (!head)
        return nullptr;
    auto book = OpenBook([&] { return std::make_unique<Package>(path, *head, limits); }, fault);
    if (!book)
        return nullptr;
    return std::unique_ptr<WorkbookFile>(new WorkbookFile(std::make_unique<State>(State{std::move(book)})));
}

std::unique_ptr<WorkbookFile> WorkbookFile::OpenBytes(const QByteArray &bytes, QString *fault, const ReadLimits &limits)
{
    auto book = OpenBook([&] { return std::make_unique<Package>(bytes, limits); }, fault);
    if (!book)
        return nullptr;
    return std::unique_ptr<WorkbookFile>(new WorkbookFile(std::make_unique<State>(State{std::move(book)})));
}

QStringList WorkbookFile::SheetNames() const
{
    QStringList names;
    for (const SheetEntry &entry : state_->book->part.sheets)
        names << entry.name;
    return names;
}

bool WorkbookFile::Date1904() const { return state_->book->part.date1904; }

std::optional<QString> WorkbookFile::FindSheet(const QString &name) const
{
    for (const SheetEntry &entry : state_->book->part.sheets)
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return entry.name;
    return std::nullopt;
}

std::unique_ptr<SheetRows> WorkbookFile::Rows(const QString &sheet, int columns, QString *fault)
{
    const std::vector<SheetEntry> &sheets = state_->book->part.sheets;
    const auto entry = std::find_if(sheets.begin(), sheets.end(),
                                    [&](const SheetEntry &e) { return e.name.compare(sheet, Qt::CaseInsensitive) == 0; });
    if (entry == sheets.end()) {
        if (fault)
            *fault = QStringLiteral("the workbook has no sheet '") + sheet + QLatin1Char('\'');
        return nullptr;
    }
    try {
        state_->book->Load();
        if (entry->part.isEmpty())   // a sheet without cells
            return std::unique_ptr<SheetRows>(new SheetRows(nullptr));
        return std::unique_ptr<SheetRows>(
            new SheetRows(std::make_unique<SheetRows::State>(state_->book, *entry, columns)));
    } catch (const Refusal &refusal) {
        if (fault)
            *fault = refusal.fault;
    } catch (const std::bad_alloc &) {
        if (fault)
            *fault = OutOfMemory();
    }
    return nullptr;
}

const Cell &Sheet::At(int row, int column) const
{
    static const Cell empty;
    const auto it = std::lower_bound(cells_.begin(), cells_.end(), std::make_pair(row, column),
                                     [](const Entry &e, const std::pair<int, int> &key) {
                                         return std::make_pair(e.row, e.column) < key;
                                     });
    if (it == cells_.end() || it->row != row || it->column != column)
        return empty;
    return it->cell;
}

int Sheet::LastRow() const { return cells_.empty() ? 0 : cells_.back().row; }

void Sheet::Add(int row, int column, Cell cell) { cells_.push_back({row, column, std::move(cell)}); }

void Sheet::Finish()
{
    // A cell written twice keeps its last value.
    std::stable_sort(cells_.begin(), cells_.end(), [](const Entry &a, const Entry &b) {
        return std::make_pair(a.row, a.column) < std::make_pair(b.row, b.column);
    });
    std::vector<Entry> unique;
    unique.reserve(cells_.size());
    for (Entry &e : cells_) {
        if (!unique.empty() && unique.back().row == e.row && unique.back().column == e.column)
            unique.back() = std::move(e);
        else
            unique.push_back(std::move(e));
    }
    cells_ = std::move(unique);
}

const Sheet *Workbook::Find(const QString &name) const
{
    for (const Sheet &sheet : sheets)
        if (sheet.name.compare(name, Qt::CaseInsensitive) == 0)
            return &sheet;
    return nullptr;
}

QStringList Workbook::SheetNames() const
{
    QStringList names;
    for (const Sheet &sheet : sheets)
        names << sheet.name;
    return names;
}

namespace {

// Every sheet of an opened workbook, whole.
std::optional<Workbook> ReadAll(std::unique_ptr<WorkbookFile> file, QString *fault)
{
    if (!file)
        return std::nullopt;
    try {
        Workbook workbook;
        workbook.date1904 = file->Date1904();
        const QStringList names = file->SheetNames();
        for (int i = 0; i < names.size(); ++i) {
            Sheet sheet;
            sheet.name = names[i];
            // Sheets of one name in two letter cases are no workbook's; the first is read for both.
            const auto rows = file->Rows(names[i], MaxColumns, fault);
            if (!rows)
                return std::nullopt;
            Row row;
            while (rows->Next(row))
                for (int c = 1; c <= int(row.cells.size()); ++c)
                    if (row.cells[size_t(c - 1)].kind != Cell::Kind::Empty)
                        sheet.Add(row.number, c, std::move(row.cells[size_t(c - 1)]));
            if (!rows->Fault().isEmpty()) {
                if (fault)
                    *fault = rows->Fault();
                return std::nullopt;
            }
            sheet.Finish();
            workbook.sheets.push_back(std::move(sheet));
        }
        return workbook;
    } catch (const std::bad_alloc &) {
        if (fault)
            *fault = OutOfMemory();
    }
    return std::nullopt;
}

} // namespace

std::optional<Workbook> ReadWorkbookBytes(const QByteArray &bytes, QString *fault, const ReadLimits &limits)
{
    return ReadAll(WorkbookFile::OpenBytes(bytes, fault, limits), fault);
}

std::optional<Workbook> ReadWorkbook(const QString &path, QString *fault, const ReadLimits &limits)
{
    return ReadAll(WorkbookFile::Open(path, fault, limits), fault);
}

std::optional<QStringList> ReadSheetNames(const QString &path, QString *fault, const ReadLimits &limits)
{
    const auto file = WorkbookFile::Open(path, fault, limits);
    if (!file)
        return std::nullopt;
    return file->SheetNames();
}

} // namespace tarv::xlsx
