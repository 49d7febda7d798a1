#include "WorkbookMergeStyles.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <set>

namespace tarv::xlsx::merge {

// ---- styles -----------------------------------------------------------------------------------------

const QStringList &StyleSections()
{
    static const QStringList sections = {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs",
                                         "cellStyles", "dxfs", "tableStyles", "colors", "extLst"};
    return sections;
}

namespace {

// A number format's id, by the rule the reader follows; a workbook with another is refused.
quint32 FormatIdOf(QStringView text)
{
    const std::optional<quint32> id = NumberFormatId(text);
    if (!id)
        Fail(NumberFormatIdFault(text));
    return *id;
}

} // namespace

StyleSheetCounts ScanStyles(const QByteArray &styles, const QString &part)
{
    StyleSheetCounts counts;
    QXmlStreamReader r(styles);
    r.setNamespaceProcessing(false);
    int depth = 0;
    QString section;
    StyleSheetElements elements;
    QString fault;
    while (!r.atEnd()) {
        r.readNext();
        CheckXml(r, part);
        if (r.isStartElement()) {
            ++depth;
            const QString name = LocalName(r.qualifiedName());
            const auto kind = elements.Start(depth, name, &fault);
            if (!kind)
                Fail(fault);
            if (depth == 2) {
                section = name;
                counts.sections[section] = 0;
            } else if (depth == 3) {
                ++counts.sections[section];
            }
            // The new sheets' number formats take ids after every id the styles name: a declared one,
            // and one that a cell format names without its declaration (the reader takes it for a
            // format of its own, which a new declaration of that id would change).
            const QStringView id = r.attributes().value(QLatin1String("numFmtId"));
            if (*kind != StyleSheetElements::Kind::Other)
                counts.maxFormat = std::max<quint64>(counts.maxFormat, FormatIdOf(id));
            else if (const auto other = NumberFormatId(id))
                counts.maxFormat = std::max<quint64>(counts.maxFormat, *other);
        } else if (r.isEndElement()) {
            --depth;
        }
    }
    CheckEnd(r, part);
    return counts;
}

// The style (s attribute) of every cell element of a sheet part, followed unit by unit as the part is
// inflated: in text, in tags and their quoted values, comments, CDATA and processing instructions, so
// that it sees the cells' styles as an XML reader does, their character references decoded. A part in
// UTF-16 is followed by its code units; one in bytes must be in an encoding whose markup is ASCII.
class CellStyleScan {
public:
    CellStyleScan(const QString &sheet, const QString &part, quint64 cellFormats)
        : sheet_(sheet), part_(part), cellFormats_(cellFormats)
    {
    }

    void Feed(const char *data, qsizetype size)
    {
        if (encoding_ != TextEncoding::Unknown)
            return Follow(data, size);
        // The first bytes are held until they tell the encoding, and a declaration in them to its end.
        held_.append(data, size);
        if ((held_.size() < HeadBytes || InDeclaration()) && !finished_)
            return;
        Start();
        const QByteArray held = std::exchange(held_, QByteArray());
        Follow(held.constData(), held.size());
    }
    // The end of the part.
    void Finish()
    {
        finished_ = true;
        if (encoding_ == TextEncoding::Unknown)
            Feed(nullptr, 0);
    }

private:
    enum class State {
        Text,
        Open,   // after "<"
        Name,   // of a start tag
        Tag,    // between its attributes
        AttributeName,
        BeforeEquals,
        BeforeValue,
        Value,
        Bang,   // after "<!"
        Comment,
        CData,
        Instruction,
        Declaration,   // after "<!", neither a comment nor CDATA
        EndTag,
    };
    enum class Attribute { Other, Style, Reference };
    static constexpr qsizetype HeadBytes = 4096;

    // Where the bytes held begin: after a byte order mark.
    qsizetype Begin() const { return held_.startsWith("\xEF\xBB\xBF") ? 3 : 0; }

    // Whether the bytes held begin with a declaration that has not ended yet. One longer than the
    // reader's longest piece of markup (counted from its "<" to its ">") is refused, as the reader
    // refuses it.
    bool InDeclaration()
    {
        const qsizetype from = Begin();
        if (!QByteArrayView(held_).sliced(from).startsWith("<?xml"))
            return false;
        declarationEnd_ = held_.indexOf("?>", std::max(from, declarationSeen_));
        declarationSeen_ = held_.size() - 1;   // "?" may end this piece
        // Its length with its "?>", or the least it can have.
        if ((declarationEnd_ < 0 ? held_.size() + 1 : declarationEnd_ + 2) - from > MarkupPieceBytes)
            Fail(QStringLiteral("the part ") + part_ + QStringLiteral(" holds an XML declaration longer than ") +
                 QString::number(MarkupPieceBytes >> 20) + QStringLiteral(" MB, which a workbook does not"));
        return declarationEnd_ < 0;
    }

    void Follow(const char *data, qsizetype size)
    {
        if (encoding_ == TextEncoding::Bytes) {
            for (qsizetype i = 0; i < size; ++i) {
                // Text, and a value that is no cell's style or reference, up to the unit that ends it.
                const char stop = state_ == State::Text ? '<' : state_ == State::Value && !Kept() ? char(quote_) : 0;
                if (stop) {
                    const void *end = std::memchr(data + i, stop, size_t(size - i));
                    if (!end)
                        return;
                    i = static_cast<const char *>(end) - data;
                }
                Put(static_cast<unsigned char>(data[i]));
            }
            return;
        }
        const bool little = encoding_ == TextEncoding::Utf16LittleEndian;
        for (qsizetype i = 0; i < size; ++i) {
            const auto b = static_cast<unsigned char>(data[i]);
            if (!odd_) {
                odd_ = b;
                continue;
            }
            const char16_t unit = little ? char16_t(*odd_ | b << 8) : char16_t(*odd_ << 8 | b);
            odd_.reset();
            if (std::exchange(first_, false) && unit == 0xFEFF)
                continue;
            Put(unit);
        }
    }

    // The encoding, from the first bytes and the XML declaration as the XML reader takes them.
    void Start()
    {
        encoding_ = held_.size() < 2 ? TextEncoding::Bytes
                                     : EncodingOf(static_cast<unsigned char>(held_[0]), static_cast<unsigned char>(held_[1]));
        if (encoding_ != TextEncoding::Bytes)
            return;
        QXmlStreamReader r(held_.left(std::max(HeadBytes, declarationEnd_ + 2)));
        r.readNext();
        const QString declared = r.documentEncoding().toString().toLower();
        static const QStringList ascii = {QString(), QStringLiteral("utf-8"), QStringLiteral("utf8"), QStringLiteral("us-ascii"),
                                          QStringLiteral("ascii"), QStringLiteral("iso-8859-1"), QStringLiteral("latin1")};
        if (r.tokenType() != QXmlStreamReader::StartDocument && QByteArrayView(held_).sliced(Begin()).startsWith("<?xml"))
            Fail(QStringLiteral("the part ") + part_ + QStringLiteral(" begins with a declaration that the export does not read"));
        if (!ascii.contains(declared))
            Fail(QStringLiteral("the part ") + part_ + QStringLiteral(" is written in the character encoding '") + declared.left(40) +
                 QStringLiteral("', which the export does not read"));
    }

    static bool Blank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n'; }

    void Put(char16_t c)
    {
        if (c == 0)
            Fail(QStringLiteral("the part ") + part_ + QStringLiteral(" holds a character that XML does not"));
        switch (state_) {
        case State::Text:
            if (c == u'<')
                state_ = State::Open;
            break;
        case State::Open:
            if (c == u'!') {
                bang_.clear();
                state_ = State::Bang;
            } else if (c == u'?') {
                last_ = {};
                state_ = State::Instruction;
            } else if (c == u'/') {
                state_ = State::EndTag;
            } else {
                local_ = 0;
                localFirst_ = 0;
                isCell_ = false;
                style_.reset();
                reference_.Clear();
                state_ = State::Name;
                Put(c);
            }
            break;
        case State::Name:
            if (Blank(c) || c == u'/' || c == u'>') {
                isCell_ = local_ == 1 && localFirst_ == u'c';
                state_ = State::Tag;
                Put(c);
            } else if (c == u':') {
                local_ = 0;
            } else if (local_++ == 0) {
                localFirst_ = c;
            }
            break;
        case State::Tag:
            if (c == u'>') {
                EndOfTag();
            } else if (!Blank(c) && c != u'/') {
                attribute_ = c == u's' ? Attribute::Style : c == u'r' ? Attribute::Reference : Attribute::Other;
                state_ = State::AttributeName;
            }
            break;
        case State::AttributeName:
            if (c == u'=') {
                state_ = State::BeforeValue;
            } else if (Blank(c)) {
                state_ = State::BeforeEquals;
            } else {
                attribute_ = Attribute::Other;   // a name of more than one character
            }
            break;
        case State::BeforeEquals:
            if (c == u'=')
                state_ = State::BeforeValue;
            else if (!Blank(c))
                state_ = State::Tag;   // no value: the XML reader refuses the part
            break;
        case State::BeforeValue:
            if (c == u'"' || c == u'\'') {
                quote_ = c;
                entity_.reset();
                if (isCell_ && attribute_ == Attribute::Style) {
                    style_.emplace();
                    styleText_.Clear();
                }
                if (isCell_ && attribute_ == Attribute::Reference)
                    reference_.Clear();
                state_ = State::Value;
            } else if (!Blank(c)) {
                state_ = State::Tag;
            }
            break;
        case State::Value:
            if (c == quote_) {
                if (entity_)
                    Character(U'&');   // an unfinished reference: the XML reader refuses it
                entity_.reset();
                state_ = State::Tag;
            } else if (entity_) {
                if (c == u';') {
                    Character(Decoded(*entity_));
                    entity_.reset();
                } else if (entity_->size() < 12) {
                    *entity_ += QChar(c);
                } else {
                    Character(U'&');
                    entity_.reset();
                }
            } else if (c == u'&') {
                entity_.emplace();
            } else {
                Character(c);
            }
            break;
        case State::Bang:
            bang_ += QChar(c);
            if (bang_ == QLatin1String("--")) {
                last_ = {};
                state_ = State::Comment;
            } else if (bang_ == QLatin1String("[CDATA[")) {
                last_ = {};
                state_ = State::CData;
            } else if (!QLatin1String("--").startsWith(bang_) && !QLatin1String("[CDATA[").startsWith(bang_)) {
                state_ = State::Declaration;
                Put(c);
            }
            break;
        case State::Comment:
        case State::CData:
        case State::Instruction: {
            const char16_t close = state_ == State::Comment ? u'-' : state_ == State::CData ? u']' : u'?';
            if (c == u'>' && last_[1] == close && (state_ == State::Instruction || last_[0] == close))
                state_ = State::Text;
            last_ = {last_[1], c};
            break;
        }
        case State::Declaration:
        case State::EndTag:
            if (c == u'>')
                state_ = State::Text;
            break;
        }
    }

    // Whether the value at hand is a cell's style or reference.
    bool Kept() const { return isCell_ && attribute_ != Attribute::Other; }

    // A character of an attribute's value, its references decoded.
    void Character(char32_t c)
    {
        if (!Kept())
            return;
        if (attribute_ == Attribute::Style && style_) {
            style_->Put(c);
            styleText_.Put(c);
        } else if (attribute_ == Attribute::Reference) {
            reference_.Put(c);
        }
    }

    // A character reference or one of XML's own entities; for any other name, a character no style holds.
    static char32_t Decoded(const QString &name)
    {
        static const std::pair<const char *, char32_t> own[] = {
            {"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"quot", U'"'}, {"apos", U'\''}};
        for (const auto &[entity, c] : own)
            if (name == QLatin1String(entity))
                return c;
        bool ok = false;
        uint code = 0;
        if (name.startsWith(QLatin1String("#x")))
            code = QStringView(name).mid(2).toUInt(&ok, 16);
        else if (name.startsWith(QLatin1Char('#')))
            code = QStringView(name).mid(1).toUInt(&ok, 10);
        return ok && code > 0 && code <= 0x10FFFF ? char32_t(code) : U'&';
    }

    void EndOfTag()
    {
        state_ = State::Text;
        if (!isCell_)
            return;
        const std::optional<quint32> index = style_ ? style_->Index() : CellStyleIndex(QStringView());
        const QString styleText = style_ ? styleText_.Text() : QString();
        const auto fault = CellStyleFault(index, styleText, cellFormats_);
        if (!fault)
            return;
        const QString reference = reference_.Text();
        Fail(QStringLiteral("the sheet '") + sheet_ + QLatin1Char('\'') +
             (reference.isEmpty() ? QStringLiteral(" ") : QStringLiteral(", cell ") + reference + QStringLiteral(", ")) + *fault);
    }

    QString sheet_, part_;
    quint64 cellFormats_;
    TextEncoding encoding_ = TextEncoding::Unknown;
    QByteArray held_;   // the first bytes, until they tell the encoding
    qsizetype declarationSeen_ = 0, declarationEnd_ = -1;   // in held_: how much holds no "?>", and where it is
    bool finished_ = false;
    std::optional<unsigned char> odd_;   // UTF-16: the first byte of a unit
    bool first_ = true;                  // UTF-16: the first unit, perhaps a byte order mark
    State state_ = State::Text;
    int local_ = 0;   // characters of the element's name after its prefix
    char16_t localFirst_ = 0;
    bool isCell_ = false;
    Attribute attribute_ = Attribute::Other;
    char16_t quote_ = 0;
    std::optional<QString> entity_;           // the name of a reference in a value, up to its ";"
    // The first characters of a value, for a message.
    struct Shown {
        std::array<char32_t, 24> characters{};
        size_t size = 0;
        void Clear() { size = 0; }
        void Put(char32_t c)
        {
            if (size < characters.size())
                characters[size++] = c;
        }
        QString Text() const { return QString::fromUcs4(characters.data(), qsizetype(size)); }
    };

    std::optional<CellStyleReading> style_;   // of the cell element at hand, when it has one
    Shown styleText_;
    Shown reference_;
    QString bang_;
    std::array<char16_t, 2> last_{};
};

KeptCellStyleCheck::KeptCellStyleCheck(const KeptCellStyles &styles, const QString &part)
    : scan_(std::make_unique<CellStyleScan>(styles.sheet, part, styles.cellFormats))
{
}

KeptCellStyleCheck::~KeptCellStyleCheck() = default;

void KeptCellStyleCheck::Take(const char *data, size_t size)
{
    scan_->Feed(data, qsizetype(size));
}

void KeptCellStyleCheck::Finish()
{
    scan_->Finish();
}

bool CheckKeptCellStyles(const Zip &zip, const QString &sheet, const QString &part, quint64 cellFormats,
                         const std::function<bool(const char *, size_t)> &alsoRead)
{
    CellStyleScan scan(sheet, part, cellFormats);
    bool whole = true;
    zip.ReadPieces(part, [&](const char *piece, qsizetype size) {
        scan.Feed(piece, size);
        whole = !alsoRead || alsoRead(piece, size_t(size));
        return whole;
    });
    if (!whole)
        return false;
    scan.Finish();
    return true;
}

StyleMerge PlanStyles(const QByteArray &oldStyles, const QString &oldPart, const Node &fresh)
{
    StyleMerge m;
    const StyleSheetCounts old = ScanStyles(oldStyles, oldPart);
    m.oldCount = old.sections;
    quint64 maxFormat = old.maxFormat;
    std::map<quint32, quint64> formats;
    if (const Node *numFmts = ChildNamed(fresh, QStringLiteral("numFmts"))) {
        const auto added = ChildrenNamed(*numFmts, QStringLiteral("numFmt"));
        if (maxFormat + added.size() > UnsignedLimit)
            Fail(QStringLiteral("its number format numbers (numFmtId up to ") + QString::number(maxFormat) +
                 QStringLiteral(") leave no room for the new sheets' formats"));
        for (const Node *f : added) {
            Node copy = *f;
            formats[FormatIdOf(f->attributes.value(QLatin1String("numFmtId")))] = ++maxFormat;
            copy.attributes = WithAttribute(copy.attributes, QStringLiteral("numFmtId"), QString::number(maxFormat));
            m.appended[QStringLiteral("numFmts")].push_back(copy);
        }
    }
    for (const char *section : {"fonts", "fills", "borders"}) {
        const QString s = QLatin1String(section);
        if (const Node *list = ChildNamed(fresh, s))
            for (const Node &child : list->children)
                m.appended[s].push_back(child);
    }
    const Node *xfs = ChildNamed(fresh, QStringLiteral("cellXfs"));
    const int baseXf = m.oldCount.count(QStringLiteral("cellXfs")) ? m.oldCount[QStringLiteral("cellXfs")] : 0;
    auto shift = [&](const QString &section) {
        return m.oldCount.count(section) ? m.oldCount[section] : 0;
    };
    if (xfs) {
        // Each of them goes after the workbook's own, the default one too: the workbook's default may
        // show a date or a text, and the new sheets' cells of the default format are plain numbers.
        for (size_t k = 0; k < xfs->children.size(); ++k) {
            Node copy = xfs->children[k];
            QXmlStreamAttributes a = copy.attributes;
            auto remap = [&](const char *attribute, const QString &section) {
                const QString key = QLatin1String(attribute);
                if (a.hasAttribute(key))
                    a = WithAttribute(a, key, QString::number(a.value(key).toInt() + shift(section)));
            };
            remap("fontId", QStringLiteral("fonts"));
            remap("fillId", QStringLiteral("fills"));
            remap("borderId", QStringLiteral("borders"));
            const quint32 format = FormatIdOf(a.value(QLatin1String("numFmtId")));
            if (formats.count(format))
                a = WithAttribute(a, QStringLiteral("numFmtId"), QString::number(formats[format]));
            a = WithAttribute(a, QStringLiteral("xfId"), QStringLiteral("0"));
            copy.attributes = a;
            m.appended[QStringLiteral("cellXfs")].push_back(copy);
            m.xf.push_back(baseXf + int(m.appended[QStringLiteral("cellXfs")].size()) - 1);
        }
    }
    return m;
}

QByteArray MergeStyles(const QByteArray &oldStyles, const QString &part, const StyleMerge &m)
{
    XmlCopy x(oldStyles, part);
    QString prefix;
    std::set<QString> written;
    auto writeSection = [&](const QString &section, bool open) {
        auto it = m.appended.find(section);
        if (it == m.appended.end() || it->second.empty())
            return;
        if (open) {
            x.w.writeStartElement(x.Prefixed(prefix, section));
            x.w.writeAttribute(QStringLiteral("count"), QString::number(it->second.size()));
        }
        for (const Node &n : it->second)
            WriteNode(x.w, n, prefix);
        if (open)
            x.w.writeEndElement();
    };
    // Sections the old sheet lacks, written in their place before the section of the given rank.
    auto writeMissingBefore = [&](int rank) {
        for (int i = 0; i < rank && i < StyleSections().size(); ++i) {
            const QString &s = StyleSections()[i];
            if (!m.oldCount.count(s) && !written.count(s)) {
                written.insert(s);
                writeSection(s, true);
            }
        }
    };
    while (x.Next()) {
        if (x.r.isStartElement() && x.depth == 1)
            prefix = PrefixOf(x.r.qualifiedName());
        if (x.r.isStartElement() && x.depth == 2) {
            const QString name = x.Name();
            const qsizetype rank = StyleSections().indexOf(name);
            writeMissingBefore(rank < 0 ? int(StyleSections().size()) : int(rank));
            auto it = m.appended.find(name);
            if (it != m.appended.end() && !it->second.empty() && x.r.attributes().hasAttribute(QLatin1String("count"))) {
                const QXmlStreamAttributes a = WithAttribute(
                    x.r.attributes(), QStringLiteral("count"),
                    QString::number(m.oldCount.at(name) + int(it->second.size())));
                x.Copy(&a);
                continue;
            }
        }
        if (x.r.isEndElement() && x.depth == 2) {
            written.insert(x.Name());
            writeSection(x.Name(), false);
        }
        if (x.r.isEndElement() && x.depth == 1)
            writeMissingBefore(int(StyleSections().size()));
        x.Copy();
    }
    return x.Finish();
}

// ---- shared strings ---------------------------------------------------------------------------------

int CountStrings(const QByteArray &data, const QString &part)
{
    QXmlStreamReader r(data);
    r.setNamespaceProcessing(false);
    int depth = 0, count = 0;
    while (!r.atEnd()) {
        r.readNext();
        CheckXml(r, part);
        if (r.isStartElement() && ++depth == 2 && LocalName(r.qualifiedName()) == QLatin1String("si"))
            ++count;
        else if (r.isEndElement())
            --depth;
    }
    CheckEnd(r, part);
    return count;
}

QByteArray MergeStrings(const QByteArray &oldStrings, const QString &part, int oldCount, const Node &fresh)
{
    XmlCopy x(oldStrings, part);
    QString prefix;
    const auto added = ChildrenNamed(fresh, QStringLiteral("si"));
    while (x.Next()) {
        if (x.r.isStartElement() && x.depth == 1) {
            prefix = PrefixOf(x.r.qualifiedName());
            QXmlStreamAttributes a = x.r.attributes();
            if (quint64(oldCount) + added.size() > UnsignedLimit)
                Fail(QStringLiteral("its shared strings leave no room for the new sheets' strings"));
            a = WithAttribute(a, QStringLiteral("uniqueCount"), QString::number(quint64(oldCount) + added.size()));
            if (a.hasAttribute(QLatin1String("count"))) {
                const quint64 total = UnsignedOf(a.value(QLatin1String("count")), QStringLiteral("shared strings' count")) +
                                      UnsignedOf(fresh.attributes.value(QLatin1String("count")), QStringLiteral("shared strings' count"));
                if (total > UnsignedLimit)
                    Fail(QStringLiteral("its shared strings' count (") + a.value(QLatin1String("count")).toString() +
                         QStringLiteral(") leaves no room for the new sheets' strings"));
                a = WithAttribute(a, QStringLiteral("count"), QString::number(total));
            }
            x.Copy(&a);
            continue;
        }
        if (x.r.isEndElement() && x.depth == 1)
            for (const Node *si : added)
                WriteNode(x.w, *si, prefix);
        x.Copy();
    }
    return x.Finish();
}

} // namespace tarv::xlsx::merge
