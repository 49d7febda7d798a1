/*
 * Prepares the parts of a merged workbook: new sheets are renumbered and split where their rows
 * go, the shape numbers of comment drawings are moved, and kept sheets are rewritten as a stream.
 * For a kept sheet, libzip asks KeptSheetSource for bytes, which reads the old part in pieces and
 * pushes them through KeptSheetRewrite into a pending buffer. The rewrite is a state machine over
 * bytes: Take settles the encoding, Decode16 turns UTF-16 into UTF-8, Scan splits the markup, and
 * NameRead and TagEnded decide what is written, held or dropped. Finish has to follow the last
 * piece. Errors travel as exceptions up to the libzip callback.
 */
#include "WorkbookMergeSheets.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>
#include <exception>
#include <new>
#include <string_view>

namespace tarv::xlsx::merge {

// ---- the new sheets' own XML ------------------------------------------------------------------------

int MappedStyle(int style, const std::vector<int> *xf)
{
    // Without a table, or for an index outside it, the style stays as it is.
    if (!xf || style < 0 || size_t(style) >= xf->size())
        return style;
    return (*xf)[size_t(style)];
}

// Copies the part token by token, changing styles and string numbers on the way, and returns it in
// two pieces: up to and including the start tag of sheetData, and from its end tag on. Rows
// written between the two give a whole sheet.
SheetFrame FrameSheet(const QByteArray &data, const QString &part, const std::vector<int> *xf, qint64 stringOffset,
                      bool withRows, const QString &dimension)
{
    auto style = [&](QStringView s) {
        // A style that is not an integer is passed on as written.
        bool ok = false;
        const int k = s.toInt(&ok);
        return ok ? QString::number(MappedStyle(k, xf)) : s.toString();
    };
    XmlCopy x(data, part);
    QString cellType;
    bool inCell = false, inValue = false;
    qsizetype split = -1;
    while (x.Next()) {
        if (x.r.isStartElement()) {
            const QString name = x.Name();
            QXmlStreamAttributes a = x.r.attributes();
            const char *styleAttribute = name == QLatin1String("c") || name == QLatin1String("row") ? "s"
                                         : name == QLatin1String("col")                             ? "style"
                                                                                                    : nullptr;
            // A cell without "s" has style 0, and that too may have moved: with xf = {5, 6}, a
            // bare cell gets s="5". Rows and columns without a style get none.
            if (styleAttribute && a.hasAttribute(QLatin1String(styleAttribute)))
                a = WithAttribute(a, QLatin1String(styleAttribute), style(a.value(QLatin1String(styleAttribute))));
            else if (name == QLatin1String("c") && xf && !xf->empty())   // a cell of the default format
                a = WithAttribute(a, QStringLiteral("s"), QString::number(MappedStyle(0, xf)));
            if (name == QLatin1String("dimension") && x.depth == 2 && withRows && !dimension.isEmpty())
                a = WithAttribute(a, QStringLiteral("ref"), dimension);
            // The writer's own rows (empty ones, of the header's comments) give way to the rows.
            if (name == QLatin1String("row") && x.depth == 3 && withRows) {
                x.Skip();
                continue;
            }
            if (name == QLatin1String("c")) {
                inCell = true;
                cellType = a.value(QLatin1String("t")).toString();
            } else if (name == QLatin1String("v") && inCell) {
                inValue = true;
            }
            x.Copy(&a);
            continue;
        }
        if (x.r.isEndElement()) {
            const QString name = x.Name();
            if (name == QLatin1String("c"))
                inCell = false;
            else if (name == QLatin1String("v"))
                inValue = false;
            if (name == QLatin1String("sheetData") && x.depth == 2 && split < 0) {
                // The stream writer leaves a start tag open until something follows it. Without
                // this empty text the split would fall before the ">", or an empty sheetData would
                // become a single self-closed tag with no place between.
                x.w.writeCharacters(QString());   // the start tag ends here
                split = x.out.size();
            }
        }
        // A cell of type "s" holds an index into the shared strings, not a value: with an offset
        // of 120, index 3 becomes 123. Values of other types are copied untouched.
        if (x.r.isCharacters() && inValue && cellType == QLatin1String("s") && stringOffset != 0) {
            x.w.writeCharacters(QString::number(x.r.text().toString().trimmed().toLongLong() + stringOffset));
            continue;
        }
        x.Copy();
    }
    const QByteArray out = x.Finish();
    // Both halves are checked at the seam, since rows put anywhere but between a finished start
    // tag and an end tag would spoil the part.
    if (split < 0 || !out.mid(split).startsWith("</") || !out.left(split).endsWith('>'))
        Fail(QStringLiteral("the new sheet part ") + part + QStringLiteral(" has no place for its cells"));
    return {out.left(split), out.mid(split)};
}

// Moves every shape number up by whole blocks of 1024, in the idmap lists and in the shape ids
// alike, so that the two still agree. With blocks = 2, idmap "1" becomes "3" and _x0000_s1025
// becomes _x0000_s3073, which lies in block 3 (3073 / 1024).
QByteArray ShiftVml(const QByteArray &vml, quint64 blocks)
{
    if (blocks == 0)
        return vml;
    QString text = QString::fromUtf8(vml);
    static const QRegularExpression idmap(QStringLiteral("(<o:idmap[^>]*\\bdata=\")([0-9,]+)(\")"));
    static const QRegularExpression shape(QStringLiteral("_x0000_s([0-9]+)"));
    // Passes a block number through, or fails when it is above the limit; both passes below use it
    // on the moved numbers.
    auto room = [&](quint64 block) {
        if (block > VmlBlockLimit)
            Fail(QStringLiteral("its comment drawings' shape numbers (idmap up to ") + QString::number(blocks) +
                 QStringLiteral(") leave no room for the new sheets' comments"));
        return block;
    };
    QString result;
    qsizetype last = 0;
    // The text is put together from the stretches between matches and the replaced matches; last
    // is the end of the previous match.
    for (auto it = idmap.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        QStringList data;
        for (const QString &d : m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts))
            data << QString::number(room(d.toULongLong() + blocks));
        result += text.mid(last, m.capturedStart() - last) + m.captured(1) + data.join(QLatin1Char(',')) + m.captured(3);
        last = m.capturedEnd();
    }
    // The second pass works on the result of the first, so the result and the position start
    // afresh.
    text = result + text.mid(last);
    result.clear();
    last = 0;
    for (auto it = shape.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const quint64 id = m.captured(1).toULongLong() + 1024 * blocks;
        room(id / 1024);
        result += text.mid(last, m.capturedStart() - last) + QStringLiteral("_x0000_s") + QString::number(id);
        last = m.capturedEnd();
    }
    return (result + text.mid(last)).toUtf8();
}

// Finds the highest block in use, or 0 when there is none. Given to ShiftVml as its shift, it
// moves block 1 to the first block after those in use.
quint64 VmlBlocks(const QByteArray &vml)
{
    quint64 most = 0;
    const QString text = QString::fromUtf8(vml);
    static const QRegularExpression idmap(QStringLiteral("<o:idmap[^>]*\\bdata=\"([0-9,]+)\""));
    static const QRegularExpression shape(QStringLiteral("_x0000_s([0-9]+)"));
    // A number past the format's range counts as its end: nothing fits after it.
    auto number = [](const QString &digits) {
        bool ok = false;
        const quint64 n = digits.toULongLong(&ok);
        return ok ? std::min(n, UnsignedLimit) : UnsignedLimit;
    };
    for (auto it = idmap.globalMatch(text); it.hasNext();)
        for (const QString &d : it.next().captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            most = std::max(most, number(d));
    // Shape ids count besides the idmap lists, as a shape may lie in a block that no list names:
    // id 2049 means block 2.
    for (auto it = shape.globalMatch(text); it.hasNext();)
        most = std::max(most, number(it.next().captured(1)) / 1024);
    return most;
}

// ---- a kept sheet rewritten ------------------------------------------------------------------------

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Drops a namespace prefix, so that "x:c" and "c" are both taken as a cell.
std::string_view LocalOf(std::string_view name)
{
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// An attribute of a start tag: its span with the white space before it, and its value as written.
struct AttributeSpan {
    size_t from = 0, to = 0;
    std::string_view value;
};

// The attribute of that name in a whole start tag; nothing when the tag does not hold it.
std::optional<AttributeSpan> FindAttribute(std::string_view tag, std::string_view name)
{
    // Starts behind "<" and passes over the element's name. The attribute's name is compared as
    // written, so a prefixed one does not match a plain name, and a tag that breaks the pattern
    // yields nothing.
    size_t i = 1;
    while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '/' && tag[i] != '>')
        ++i;
    for (;;) {
        const size_t from = i;
        while (i < tag.size() && IsSpace(tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] == '/' || tag[i] == '>')
            return std::nullopt;
        const size_t nameStart = i;
        while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '=' && tag[i] != '/' && tag[i] != '>')
            ++i;
        const std::string_view attribute = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && IsSpace(tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] != '=')
            return std::nullopt;
        ++i;
        while (i < tag.size() && IsSpace(tag[i]))
            ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\''))
            return std::nullopt;
        // The value ends at the same kind of quote that opened it; the other kind may stand
        // inside.
        const size_t close = tag.find(tag[i], i + 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        if (attribute == name)
            return AttributeSpan{from, close + 1, tag.substr(i + 1, close - i - 1)};
        i = close + 1;
    }
}

// The span includes the white space before the attribute, so the rest needs no tidying: <c r="A1"
// t="s"> without t is <c r="A1">.
std::string Without(const std::string &tag, const AttributeSpan &a) { return tag.substr(0, a.from) + tag.substr(a.to); }

// Writes one code point as one to four bytes, for example U+20AC as E2 82 AC. Surrogates are not
// checked here: Decode16 joins or refuses them first.
void AppendUtf8(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (code >> 18)));
        out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

// The longest declaration of a part in UTF-16, in characters: the reader's limit for one piece of markup,
// at two bytes a character (a declaration's characters are all ASCII).
constexpr size_t DeclarationLimit = size_t(MarkupPieceBytes / 2);

} // namespace

// The output is not owned and has to outlive the rewrite. When it is null, the same scan runs and
// writes nothing, only noting what it saw.
KeptSheetRewrite::KeptSheetRewrite(const QString &part, KeptSheetEdit edit, std::string *out)
    : part_(part), edit_(edit), out_(out)
{
}

void KeptSheetRewrite::Malformed(const char *what) const
{
    Fail(QStringLiteral("the part ") + part_ + QStringLiteral(" is not well-formed XML (") + QLatin1String(what) +
         QLatin1Char(')'));
}

// Pieces may have any size, even a single byte; until two bytes are there they wait in start_.
void KeptSheetRewrite::Take(const char *data, size_t size)
{
    if (encoding_ >= 0) {
        if (encoding_ == 0)
            Scan(data, size);
        else
            Decode16(data, size);
        return;
    }
    // The encoding from the first bytes: a byte order mark, or "<" in UTF-16 (XML holds no NUL).
    start_.append(data, size);
    if (start_.size() < 2)
        return;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(start_[i]); };
    if ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == '<' && byte(1) == 0))
        encoding_ = 1;
    else if ((byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0 && byte(1) == '<'))
        encoding_ = 2;
    else
        encoding_ = 0;
    // Only a UTF-16 part needs its declaration changed, because its text leaves here as UTF-8.
    declaration_ = encoding_ > 0;
    std::string first;
    // start_ is emptied before the call to itself, which now finds the encoding set and goes
    // straight to Scan or Decode16.
    first.swap(start_);
    Take(first.data(), first.size());
}

// A piece may end within a character, so the first byte of a unit (oddByte_, -1 for none) and the
// first half of a pair (highSurrogate_, 0 for none) are carried to the next call.
void KeptSheetRewrite::Decode16(const char *data, size_t size)
{
    std::string text;
    text.reserve(size + size / 2);
    for (size_t i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        if (oddByte_ < 0) {
            oddByte_ = b;
            continue;
        }
        const auto unit = char16_t(encoding_ == 1 ? (oddByte_ | (b << 8)) : ((oddByte_ << 8) | b));
        oddByte_ = -1;
        const bool high = unit >= 0xD800 && unit <= 0xDBFF, low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (highSurrogate_ != 0) {
            if (!low)
                Malformed("a character that UTF-16 does not encode");
            // Each half gives ten bits: D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            AppendUtf8(text, 0x10000 + ((char32_t(highSurrogate_) - 0xD800) << 10) + (unit - 0xDC00));
            highSurrogate_ = 0;
        } else if (high) {
            highSurrogate_ = unit;
        } else if (low) {
            Malformed("a character that UTF-16 does not encode");
        } else {
            AppendUtf8(text, unit);
        }
    }
    if (!declaration_) {
        Scan(text.data(), text.size());
        return;
    }
    // The part's start: its byte order mark goes, and its declaration, however long, is held to its
    // end and names the encoding the part now has.
    decoded_ += text;
    if (!markRead_ && !decoded_.empty()) {   // the first character
        markRead_ = true;
        // These three bytes are the byte order mark as AppendUtf8 writes it. They are appended
        // together, so looking once, at the first text, is enough.
        if (decoded_.rfind("\xEF\xBB\xBF", 0) == 0)
            decoded_.erase(0, 3);
    }
    const std::string_view opening = "<?xml";
    const size_t compared = std::min(opening.size(), decoded_.size());
    // Only as much is compared as has arrived: "<?x" may still become a declaration and waits,
    // while "<?xml-stylesheet" is ruled out by the character after "xml".
    const bool mayBeDeclaration = std::string_view(decoded_).substr(0, compared) == opening.substr(0, compared) &&
                                  (decoded_.size() <= opening.size() || IsSpace(decoded_[opening.size()]));
    // The search resumes where the last one stopped, so a declaration coming in many small pieces
    // is not searched from its start each time.
    const size_t end = mayBeDeclaration ? decoded_.find("?>", declarationSeen_) : std::string::npos;
    // Its length with its "?>", or the least it can have.
    if (mayBeDeclaration && (end == std::string::npos ? decoded_.size() + 1 : end + 2) > DeclarationLimit)
        Fail(QStringLiteral("the part ") + part_ + QStringLiteral(" holds an XML declaration longer than ") +
             QString::number(DeclarationLimit * 2 >> 20) + QStringLiteral(" MB, which a workbook does not"));
    if (mayBeDeclaration && end == std::string::npos) {
        declarationSeen_ = decoded_.empty() ? 0 : decoded_.size() - 1;   // "?" may end this piece
        return;
    }
    declaration_ = false;
    std::string all;
    all.swap(decoded_);
    if (mayBeDeclaration) {
        // Only the text before "?>" is changed: encoding="UTF-16" becomes encoding="UTF-8". Left
        // alone, it would name an encoding that the bytes no longer have.
        QString declaration = QString::fromUtf8(all.data(), qsizetype(end));
        static const QRegularExpression encoding(QStringLiteral("(\\sencoding\\s*=\\s*)(\"[^\"]*\"|'[^']*')"));
        declaration.replace(encoding, QStringLiteral("\\1\"UTF-8\""));
        all.replace(0, end, declaration.toStdString());
    }
    Scan(all.data(), all.size());
}

// Every byte of the result passes here or through the two Decide methods. It is discarded while
// looking or within a dropped result, kept in cellBody_ while the cell is undecided, and otherwise
// appended to the output. As looking returns first, it gathers no cell body and cannot overflow.
void KeptSheetRewrite::Emit(const char *data, size_t size)
{
    if (!out_ || dropping_ || size == 0)
        return;
    if (cell_ != Cell::Undecided) {
        out_->append(data, size);
        return;
    }
    cellBody_.append(data, size);
    if (cellTag_.size() + cellBody_.size() > CellLimit) {   // no formula so far: it goes on as it is
        DecideOther();
        overflowed_ = true;
    }
}

// All that a later piece needs is kept in fields, so a piece may end anywhere, even within a name
// or an end mark. Each pass of the loop takes bytes or changes the state.
void KeptSheetRewrite::Scan(const char *data, size_t size)
{
    size_t i = 0;
    while (i < size) {
        switch (state_) {
        case State::Text: {
            const auto *open = static_cast<const char *>(std::memchr(data + i, '<', size - i));
            const size_t end = open ? size_t(open - data) : size;
            Emit(data + i, end - i);
            i = end;
            if (open) {
                // The "<" itself is not written yet: NameRead, or the branch for an instruction,
                // comment or CDATA section, writes it together with what follows.
                state_ = State::Open;
                ++i;
            }
            break;
        }
        case State::Open:
            name_.clear();
            if (data[i] == '!') {
                state_ = State::Bang;
                ++i;
            } else if (data[i] == '?') {
                Emit("<?", 2);
                state_ = State::Instruction;
                run_ = 0;
                ++i;
            } else {
                endTag_ = data[i] == '/';
                if (endTag_)
                    ++i;
                state_ = State::Name;
            }
            break;
        case State::Bang: {
            // Taken one character at a time, since the opening may be cut between pieces. "[CD"
            // can still become a CDATA section and goes on; "-x" can become none of the three and
            // is refused.
            name_.push_back(data[i++]);
            static const std::string_view comment = "--", cdata = "[CDATA[", doctype = "DOCTYPE";
            auto begins = [&](std::string_view whole) { return whole.substr(0, std::min(whole.size(), name_.size())) == name_; };
            if (name_ == comment || name_ == cdata) {
                Emit("<!", 2);
                Emit(name_);
                state_ = name_ == comment ? State::Comment : State::CData;
                run_ = 0;
            } else if (name_ == doctype) {
                // Looking only, the declaration is passed over: the rewriting refuses it.
                if (out_)
                    Fail(QStringLiteral("the part ") + part_ + QStringLiteral(" declares a document type"));
                state_ = State::Doctype;
                quote_ = 0;
                bracket_ = 0;
            } else if (!begins(comment) && !begins(cdata) && !begins(doctype)) {
                Malformed("markup that is neither an element, a comment nor a CDATA section");
            }
            break;
        }
        case State::Name: {
            size_t j = i;
            while (j < size && !IsSpace(data[j]) && data[j] != '/' && data[j] != '>')
                ++j;
            name_.append(data + i, j - i);
            if (name_.size() > CellLimit)
                Malformed("a name longer than 16 MB");
            i = j;
            // Only a character that ends the name proves it whole; when the piece runs out first,
            // the name goes on in the next one.
            if (j < size) {
                NameRead();
                state_ = State::Attributes;
                quote_ = 0;
                slash_ = false;
            }
            break;
        }
        case State::Attributes: {
            size_t j = i;
            bool ended = false;
            for (; j < size; ++j) {
                const char c = data[j];
                // A ">" inside quotes belongs to the value and does not end the tag. slash_ tells
                // whether the last character before the ">" was a "/", which makes the element
                // empty.
                if (quote_ != 0) {
                    if (c == quote_)
                        quote_ = 0;
                } else if (c == '"' || c == '\'') {
                    quote_ = c;
                    slash_ = false;
                } else if (c == '>') {
                    ended = true;
                    break;
                } else {
                    slash_ = c == '/';
                }
            }
            const size_t stop = ended ? j + 1 : j;
            if (held_) {
                tag_.append(data + i, stop - i);
                if (tag_.size() > CellLimit)
                    Malformed("a tag longer than 16 MB");
            } else {
                Emit(data + i, stop - i);
            }
            i = stop;
            if (ended) {
                state_ = State::Text;
                // Called after the ">" has been emitted or added to the held tag, so the sizes
                // TagEnded takes include it.
                TagEnded(slash_ && !endTag_);
            }
            break;
        }
        case State::Comment:
        case State::CData:
        case State::Instruction: {
            // Each ends with its mark run ("--", "]]", "?") and ">".
            const char mark = state_ == State::Comment ? '-' : state_ == State::CData ? ']' : '?';
            const int needed = state_ == State::Instruction ? 1 : 2;
            size_t j = i;
            bool ended = false;
            // Longer runs count too, so "]]]>" ends a CDATA section. run_ starts at 0 behind the
            // opening, and therefore the dashes of "<!--" do not help to end the comment.
            for (; j < size; ++j) {
                if (data[j] == mark) {
                    ++run_;
                } else if (data[j] == '>' && run_ >= needed) {
                    ended = true;
                    break;
                } else {
                    run_ = 0;
                }
            }
            const size_t stop = ended ? j + 1 : j;
            Emit(data + i, stop - i);
            i = stop;
            if (ended)
                state_ = State::Text;
            break;
        }
        case State::Doctype:
            // Brackets enclose declarations with a ">" of their own, so only one outside brackets
            // and quotes ends the document type.
            for (; i < size && state_ == State::Doctype; ++i) {
                const char c = data[i];
                if (quote_ != 0) {
                    if (c == quote_)
                        quote_ = 0;
                } else if (c == '"' || c == '\'') {
                    quote_ = c;
                } else if (c == '[') {
                    ++bracket_;
                } else if (c == ']') {
                    --bracket_;
                } else if (c == '>' && bracket_ <= 0) {
                    state_ = State::Text;
                }
            }
            break;
        }
    }
}

// Runs once the name is whole and before the attributes are read, and settles whether the tag is
// held, dropped or written. The flags have to be set before the opening is emitted at the end,
// since Emit goes by them.
void KeptSheetRewrite::NameRead()
{
    if (name_.empty())
        Malformed("a tag without a name");
    const std::string_view local = LocalOf(name_);
    held_ = false;
    resultTag_ = false;
    if (!endTag_) {
        sawRoot_ = true;
        // depth_ does not yet count the element that starts here, so it equals cellDepth_ just for
        // direct children. With sheet, sheetData and row open, a cell starts at depth 3, and its
        // children at 4.
        if (cell_ != Cell::None && depth_ == cellDepth_) {   // a child of the cell
            if (local == "f") {
                sawFormula_ = true;
                if (cell_ == Cell::Undecided)
                    DecideFormula();
                else if (cell_ == Cell::Other && overflowed_)
                    Fail(QStringLiteral("the part ") + part_ +
                         QStringLiteral(" has a cell whose formula follows more than 16 MB of its other content"));
            } else if (local == "v" || local == "is") {
                // A result after the formula is dropped from its "<" on. Before any formula, its
                // start in cellBody_ is noted, to be cut out if a formula follows.
                resultTag_ = true;
                if (cell_ == Cell::Formula) {
                    dropping_ = true;
                } else if (cell_ == Cell::Undecided) {
                    inResult_ = true;
                    resultStart_ = cellBody_.size();
                }
            }
        } else if (local == "c" && cell_ == Cell::None && edit_.clearResults) {
            // The tag is held whole because an attribute may have to be taken out of it, and which
            // one is known only at its end.
            held_ = true;
        } else if (local == "sheetView" && edit_.deselect) {
            held_ = true;
        } else if (local == "sheetData") {
            sawSheetData_ = true;
        }
    } else if (cell_ != Cell::None) {
        // Here depth_ still counts the element that ends, hence one more than for the start of a
        // child.
        if (depth_ == cellDepth_ + 1 && (dropping_ || inResult_)) {
            resultTag_ = true;   // a v or is child ends
        } else if (depth_ == cellDepth_) {   // the cell ends
            if (name_ != cellName_)
                Malformed("an element that ends inside another");
            // No formula came, so the gathered cell is written now, ahead of its own end tag.
            if (cell_ == Cell::Undecided)
                DecideOther();
        }
    }
    std::string open = endTag_ ? "</" : "<";
    open += name_;
    if (held_)
        tag_ = std::move(open);
    else
        Emit(open);
}

// Follows each tag to its end: keeps the depth, closes the spans of results, and opens or closes a
// cell.
void KeptSheetRewrite::TagEnded(bool empty)
{
    if (endTag_) {
        if (depth_ == 0)
            Malformed("an end tag without its start");
        --depth_;
        if (resultTag_) {
            // Dropping stops only now, after the ">" of the end tag, so that the whole element is
            // gone.
            if (dropping_) {
                dropping_ = false;
            } else {
                inResult_ = false;
                results_.emplace_back(resultStart_, cellBody_.size());
            }
        } else if (cell_ != Cell::None && depth_ == cellDepth_ - 1) {
            cell_ = Cell::None;
        }
        return;
    }
    if (held_) {
        held_ = false;
        std::string tag;
        tag.swap(tag_);
        if (LocalOf(name_) == "c") {
            // An empty cell has neither formula nor result and is written at once.
            if (empty) {
                Emit(tag);
            } else {
                // From here Emit gathers the cell's content. The start tag is kept apart from it,
                // as its type depends on whether a formula comes.
                cell_ = Cell::Undecided;
                cellDepth_ = depth_ + 1;
                cellName_ = name_;
                cellTag_ = std::move(tag);
                cellBody_.clear();
                results_.clear();
                inResult_ = dropping_ = overflowed_ = false;
            }
        } else {   // a sheet view
            const auto selected = FindAttribute(tag, "tabSelected");
            // Only a view that is really selected is changed and reported; tabSelected="0" stays
            // as written.
            if (selected && (selected->value == "1" || selected->value == "true")) {
                sawSelection_ = true;
                Emit(Without(tag, *selected));
            } else {
                Emit(tag);
            }
        }
    }
    // An empty result such as <v/> has no end tag to close its span, so that happens here. For the
    // same reason it adds no depth below.
    if (resultTag_ && empty) {
        if (dropping_) {
            dropping_ = false;
        } else if (inResult_) {
            inResult_ = false;
            results_.emplace_back(resultStart_, cellBody_.size());
        }
    }
    if (!empty)
        ++depth_;
}

// Writes what was held, without the results that came before the formula; the formula's own tag
// follows straight to the output. For example, <c r="A1" t="str"> followed by <v>x</v> leaves <c
// r="A1">.
void KeptSheetRewrite::DecideFormula()
{
    cell_ = Cell::Formula;
    if (out_) {
        // Without its result a cell is a number cell until calculated; "n" is that already.
        const auto type = FindAttribute(cellTag_, "t");
        out_->append(type && !type->value.empty() && type->value != "n" ? Without(cellTag_, *type) : cellTag_);
        // Copies what lies between the spans, which are in order and apart: from a body of 30
        // bytes with a result at 10 to 18, bytes 0 to 9 and 18 to 29 remain.
        size_t at = 0;
        for (const auto &[from, to] : results_) {
            out_->append(cellBody_, at, from - at);
            at = to;
        }
        out_->append(cellBody_, at, std::string::npos);
    }
    cellTag_.clear();
    std::string().swap(cellBody_);
    results_.clear();
}

// Writes the cell as it was, result included. It is called at the cell's end or when the cell
// grows past the limit; in the second case the rest goes straight to the output.
void KeptSheetRewrite::DecideOther()
{
    cell_ = Cell::Other;
    inResult_ = false;
    if (out_) {
        out_->append(cellTag_);
        out_->append(cellBody_);
    }
    cellTag_.clear();
    // A buffer of up to 64 KB is kept for the next cell; a larger one is given back.
    if (cellBody_.capacity() > (1u << 16))
        std::string().swap(cellBody_);
    else
        cellBody_.clear();
    results_.clear();
}

void KeptSheetRewrite::Finish()
{
    // A part of fewer than two bytes never settled its encoding; it is scanned as it is and then
    // fails the checks below.
    if (encoding_ < 0) {
        encoding_ = 0;
        std::string first;
        first.swap(start_);
        Scan(first.data(), first.size());
    }
    if (encoding_ > 0) {
        if (oddByte_ >= 0 || highSurrogate_ != 0)
            Malformed("it ends inside a character");
        // Text still held as a possible declaration is scanned after all, so that the checks below
        // judge it too.
        if (declaration_) {
            declaration_ = false;
            std::string rest;
            rest.swap(decoded_);
            Scan(rest.data(), rest.size());
        }
    }
    if (state_ != State::Text)
        Malformed("it ends inside a tag, a comment or a section");
    if (!sawRoot_ || depth_ != 0)
        Malformed("it ends before its elements do");
}

// A fault in the part does not leave here as an exception: its reason is kept, as in Finish.
void KeptSheetLook::Take(const char *data, size_t size)
{
    if (Decided())
        return;
    try {
        look_.Take(data, size);
    } catch (const Fault &f) {
        faulted_ = true;
        fault_ = f.reason;
    }
}

void KeptSheetLook::Finish()
{
    if (Decided())
        return;
    try {
        look_.Finish();
    } catch (const Fault &f) {
        faulted_ = true;
        fault_ = f.reason;
    }
}

KeptSheetEdit KeptSheetNeeds(const Zip &zip, const QString &part, KeptSheetEdit wanted)
{
    KeptSheetLook look(part, wanted);
    zip.ReadPieces(part, [&](const char *piece, qsizetype size) {
        look.Take(piece, size_t(size));
        // Gives false as soon as the answer is known, so the rest of a large sheet need not be
        // looked at. Finish then has nothing to do.
        return !look.Decided();
    });
    look.Finish();
    return look.Needs();
}

zip_int64_t KeptSheetSource::Callback(void *self, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    return static_cast<KeptSheetSource *>(self)->Command(data, length, command);
}

zip_int64_t KeptSheetSource::Command(void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    // Nothing thrown may leave through the archive library: whatever it is, the part is refused.
    try {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            // Each opening starts afresh: an earlier file is closed, and buffer, position, rewrite
            // and check are new, as their state belongs to one pass through the part.
            Close();
            file_ = zip_fopen_index(zip_.Handle(), zip_.Index(part_), 0);
            if (!file_)
                Fail(QStringLiteral("the part ") + part_ + QStringLiteral(" cannot be read"));
            pending_.clear();
            at_ = 0;
            ended_ = false;
            rewrite_ = std::make_unique<KeptSheetRewrite>(part_, edit_, &pending_);
            check_ = styles_ ? std::make_unique<KeptCellStyleCheck>(*styles_, part_) : nullptr;
            return 0;
        case ZIP_SOURCE_READ:
            return Read(static_cast<char *>(data), length);
        case ZIP_SOURCE_CLOSE:
            Close();
            return 0;
        // Nothing is deleted here: the object does not belong to the library and has to live as
        // long as the archive may call it.
        case ZIP_SOURCE_FREE:
            return 0;
        default:
            return StreamedSourceCommand(&error_, data, length, command);
        }
    } catch (...) {
        Refuse(std::current_exception());
    }
    // The library is told of a read error by -1, while the reason in words stays in fault_.
    zip_error_set(&error_, ZIP_ER_READ, 0);
    return -1;
}

void KeptSheetSource::Refuse(const std::exception_ptr &thrown)
{
    // Its reason; without memory even for that, the archive's own error stands for it.
    try {
        try {
            // Thrown again so that its type can be told apart; anything but a Fault or a lack of
            // memory gets the general wording.
            std::rethrow_exception(thrown);
        } catch (const Fault &f) {
            fault_ = f.reason;
        } catch (const std::bad_alloc &) {
            fault_ = QStringLiteral("there is not enough memory to write the part ") + part_;
        } catch (...) {
            fault_ = QStringLiteral("the part ") + part_ + QStringLiteral(" could not be written for a fault of the program");
        }
    } catch (...) {
    }
}

zip_int64_t KeptSheetSource::Read(char *data, zip_uint64_t length)
{
    char buffer[65536];
    // One piece read may yield nothing, when a cell is being held, or more than was asked, when it
    // is let go. So reading goes on until the request can be filled or the part ends.
    while (pending_.size() - at_ < length && !ended_) {
        // Bytes already handed over are removed before new ones are added, which keeps the buffer
        // from growing to the size of the sheet.
        pending_.erase(0, at_);
        at_ = 0;
        const zip_int64_t got = zip_fread(file_, buffer, sizeof buffer);
        if (got < 0)
            Fail(QStringLiteral("the part ") + part_ + QStringLiteral(" cannot be read"));
        // Both Finish calls can still refuse the part, so its end is marked only after them.
        if (got == 0) {
            if (check_)
                check_->Finish();
            rewrite_->Finish();
            ended_ = true;
        } else {
            // The check sees the part's own bytes, before any rewriting.
            if (check_)
                check_->Take(buffer, size_t(got));
            rewrite_->Take(buffer, size_t(got));
        }
    }
    // Less than asked is given only at the end of the part, and 0 when nothing is left, which
    // libzip takes as the end of the data.
    const size_t n = std::min<size_t>(pending_.size() - at_, size_t(length));
    std::memcpy(data, pending_.data() + at_, n);
    at_ += n;
    return zip_int64_t(n);
}

void KeptSheetSource::Close()
{
    if (file_)
        zip_fclose(file_);
    // Set to null so that a second call, as at a new opening, does not close the file twice.
    file_ = nullptr;
}

} // namespace tarv::xlsx::merge
