#pragma once
// The pieces the export into a workbook reads and writes a package with: its zip archive, part names and
// relationships, content types, XML copied token by token, small element trees, and the fresh package
// the program wrote.

#include "WorkbookPartRules.h"
#include "WorkbookRelations.h"

#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zip.h>

#include <algorithm>
#include <map>
#include <vector>

namespace tarv::xlsx::merge {

inline constexpr qint64 PartLimit = 256LL * 1024 * 1024;   // one part read into memory, inflated

inline const QString MainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
inline const QString StrictMainNs = QStringLiteral("http://purl.oclc.org/ooxml/spreadsheetml/main");
inline const QString RelNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
inline const QString &OfficeDocumentRel = OfficeDocumentType;
inline const QString &StrictOfficeDocumentRel = StrictOfficeDocumentType;
inline const QString WorksheetRel = RelNs + QStringLiteral("/worksheet");
inline const QString StylesRel = RelNs + QStringLiteral("/styles");
inline const QString SharedStringsRel = RelNs + QStringLiteral("/sharedStrings");
inline const QString CalcChainRel = RelNs + QStringLiteral("/calcChain");
inline const QString StylesType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
inline const QString SharedStringsType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml");

// A refusal or failure, in the program's words; caught at the two entry points.
struct Fault {
    QString reason;
};

[[noreturn]] inline void Fail(const QString &reason) { throw Fault{reason}; }

// A part name as the package finds it (letter case of A to Z aside), by the rule the reader follows.
inline QString Lower(const QString &s) { return PartKey(s); }

// The numbers a workbook gives its sheets, formats and strings are unsigned and 32 bits wide.
inline constexpr quint64 UnsignedLimit = 4294967295u;
// A VML drawing's shapes are numbered in blocks of 1024 within the same range.
inline constexpr quint64 VmlBlockLimit = UnsignedLimit / 1024 - 1;

// An unsigned number of the workbook (empty: 0); a workbook with a number past the format's range is
// refused, naming what it numbers.
quint64 UnsignedOf(QStringView text, const QString &what);

// ---- the zip package -------------------------------------------------------------------------------

class Zip {
public:
    explicit Zip(const QString &path, const QString &what) : path_(path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            Fail(what + QStringLiteral(" cannot be read"));
        const QByteArray head = f.read(8);
        if (head == QByteArray::fromHex("d0cf11e0a1b11ae1")) {
            // A compound file: an encrypted workbook or one of the older format.
            const QByteArray all = f.read(64LL * 1024 * 1024);
            const QByteArray marker = QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
            if (all.contains(marker))
                Fail(QStringLiteral("it is encrypted (protected by a password)"));
            Fail(QStringLiteral("it is a workbook of the older .xls format"));
        }
        f.close();
        int error = 0;
        zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!zip_)
            Fail(QStringLiteral("it is not a workbook (no zip package)"));
        try {
            ReadEntries();
        } catch (const Fault &) {
            // The destructor of an object whose constructor throws does not run.
            zip_discard(zip_);
            zip_ = nullptr;
            throw;
        }
    }
    ~Zip()
    {
        if (zip_)
            zip_discard(zip_);
    }
    Zip(const Zip &) = delete;
    Zip &operator=(const Zip &) = delete;

    void ReadEntries()
    {
        const zip_int64_t n = zip_get_num_entries(zip_, 0);
        PartNames partNames;
        for (zip_int64_t i = 0; i < n; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(zip_, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
                Fail(QStringLiteral("an entry of its package cannot be read"));
            if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
                Fail(QStringLiteral("it is encrypted (protected by a password)"));
            const QString name = QString::fromUtf8(st.name);
            if (name.endsWith(QLatin1Char('/')))
                continue;
            QString clash;
            if (!partNames.Take(name, &clash))
                Fail(clash);
            names_ << name;
            index_[Lower(name)] = zip_uint64_t(i);
            sizes_[Lower(name)] = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
        }
    }

    bool Has(const QString &part) const { return index_.count(Lower(part)) != 0; }
    zip_uint64_t Index(const QString &part) const { return index_.at(Lower(part)); }
    const QStringList &Names() const { return names_; }
    zip_t *Handle() const { return zip_; }

    QByteArray Read(const QString &part) const
    {
        auto it = index_.find(Lower(part));
        if (it == index_.end())
            Fail(QStringLiteral("the part ") + part + QStringLiteral(" is missing"));
        const qint64 size = sizes_.at(Lower(part));
        if (size > PartLimit)
            Fail(QStringLiteral("the part ") + part + QStringLiteral(" inflates past the limit of 256 MB"));
        QByteArray data;
        ReadPieces(it->second, part, [&](const char *piece, qsizetype size) {
            if (data.size() + size > PartLimit)
                Fail(QStringLiteral("the part ") + part + QStringLiteral(" inflates past the limit of 256 MB"));
            data.append(piece, size);
            return true;
        });
        return data;
    }

    // Hands the part to take a piece at a time, until the part ends or take answers false. A failed
    // read refuses the workbook; the part is closed however the reading ends.
    template <class Take>
    void ReadPieces(const QString &part, Take take) const
    {
        ReadPieces(Index(part), part, take);
    }

private:
    template <class Take>
    void ReadPieces(zip_uint64_t index, const QString &part, Take take) const
    {
        zip_file_t *file = zip_fopen_index(zip_, index, 0);
        if (!file)
            Fail(QStringLiteral("the part ") + part + QStringLiteral(" cannot be read"));
        struct Closer {
            zip_file_t *f;
            ~Closer() { zip_fclose(f); }
        } closer{file};
        char buffer[65536];
        for (;;) {
            const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
            if (got < 0)
                Fail(QStringLiteral("the part ") + part + QStringLiteral(" cannot be read"));
            if (got == 0 || !take(buffer, qsizetype(got)))
                return;
        }
    }

private:
    QString path_;
    zip_t *zip_ = nullptr;
    QStringList names_;
    std::map<QString, zip_uint64_t> index_;
    std::map<QString, qint64> sizes_;
};

// ---- part names and relationships ------------------------------------------------------------------

QString FolderOf(const QString &part);

// The part a relationship's target names, seen from the source part ("" for the package).
QString ResolvePart(const QString &source, const QString &target);

QString RelsPartOf(const QString &part);

struct Rel {
    QString id, type, target, part;   // part: the resolved target, empty when external
    bool external = false;            // its TargetMode says it lies outside the package
};

// Reads an XML part with the checks every part gets: no document type declaration, well formed.
void CheckXml(QXmlStreamReader &r, const QString &part);

void CheckEnd(const QXmlStreamReader &r, const QString &part);

QString LocalName(QStringView qualified);

QString PrefixOf(QStringView qualified);

std::vector<Rel> ReadRels(const Zip &zip, const QString &source);

struct ContentTypes {
    std::map<QString, QString> defaults;    // by lower-case extension
    std::map<QString, QString> overrides;   // by lower-case part name without the leading "/"
    QString Of(const QString &part) const
    {
        auto o = overrides.find(Lower(part));
        if (o != overrides.end())
            return o->second;
        auto d = defaults.find(Lower(part.mid(part.lastIndexOf(QLatin1Char('.')) + 1)));
        return d == defaults.end() ? QString() : d->second;
    }
};

ContentTypes ReadContentTypes(const Zip &zip);

// ---- copying XML ------------------------------------------------------------------------------------

// Copies a part token by token, names as written (prefixes kept, namespace declarations as
// attributes), so that what the caller does not change comes out the same.
class XmlCopy {
public:
    XmlCopy(const QByteArray &in, const QString &part) : r(in), w(&out), part_(part)
    {
        r.setNamespaceProcessing(false);
        w.setAutoFormatting(false);
    }
    // The next token; false at the end.
    bool Next()
    {
        if (r.atEnd())
            return false;
        r.readNext();
        CheckXml(r, part_);
        if (r.hasError())
            CheckEnd(r, part_);
        if (r.isStartElement())
            ++depth;
        return !r.atEnd() || r.tokenType() == QXmlStreamReader::EndDocument;
    }
    // Writes the current token unchanged; attributes when given replace the element's.
    void Copy(const QXmlStreamAttributes *attributes = nullptr)
    {
        switch (r.tokenType()) {
        case QXmlStreamReader::StartDocument:
            w.writeStartDocument(r.documentVersion().isEmpty() ? QStringLiteral("1.0") : r.documentVersion().toString(),
                                 true);
            break;
        case QXmlStreamReader::EndDocument:
            w.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement:
            w.writeStartElement(r.qualifiedName().toString());
            WriteAttributes(attributes ? *attributes : r.attributes());
            break;
        case QXmlStreamReader::EndElement:
            w.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (r.isCDATA())
                w.writeCDATA(r.text().toString());
            else
                w.writeCharacters(r.text().toString());
            break;
        case QXmlStreamReader::Comment:
            w.writeComment(r.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            w.writeProcessingInstruction(r.processingInstructionTarget().toString(),
                                         r.processingInstructionData().toString());
            break;
        default:
            break;
        }
        if (r.isEndElement())
            --depth;
    }
    // Leaves out the current element and everything in it.
    void Skip()
    {
        r.skipCurrentElement();
        CheckEnd(r, part_);
        --depth;
    }
    void WriteAttributes(const QXmlStreamAttributes &attributes)
    {
        for (const QXmlStreamAttribute &a : attributes)
            w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
    }
    QByteArray Finish()
    {
        CheckEnd(r, part_);
        return out;
    }
    QString Name() const { return LocalName(r.qualifiedName()); }
    QString Prefixed(const QString &prefix, const QString &name) const
    {
        return prefix.isEmpty() ? name : prefix + QLatin1Char(':') + name;
    }

    QXmlStreamReader r;
    QByteArray out;
    QXmlStreamWriter w;
    int depth = 0;   // of the current element, the root at 1

private:
    QString part_;
};

QXmlStreamAttributes WithAttribute(const QXmlStreamAttributes &attributes, const QString &name, const QString &value);

// A small element tree of the fresh package's styles and strings, written into the old parts.
struct Node {
    QString name;   // local name
    QXmlStreamAttributes attributes;
    std::vector<Node> children;
    QString text;
    bool cdata = false;
};

Node ReadNode(QXmlStreamReader &r, const QString &part);

// The root element of a fresh part as a tree.
Node ReadTree(const QByteArray &data, const QString &part);

void WriteNode(QXmlStreamWriter &w, const Node &node, const QString &prefix);

std::vector<const Node *> ChildrenNamed(const Node &node, const QString &name);

const Node *ChildNamed(const Node &node, const QString &name);

// ---- the fresh package ------------------------------------------------------------------------------

struct FreshSheet {
    QString name;
    QString part;
    std::vector<QString> parts;   // the sheet's part and every part reachable from it
};

struct Fresh {
    QString workbookPart;
    std::vector<FreshSheet> sheets;   // in tab order
    QString stylesPart, stringsPart;
};

QString WorkbookPartOf(const Zip &zip);

// The styles and shared strings a workbook part's relationships name, by the rule the reader follows.
WorkbookSharedParts SharedPartsOf(const Zip &zip, const std::vector<Rel> &rels);

// Every part reachable from the given ones by their relationships (the given ones included).
std::vector<QString> Reachable(const Zip &zip, const std::vector<QString> &from, const QSet<QString> &stop = {});

struct WorkbookSheet {
    QString name, sheetId, relId;
    QXmlStreamAttributes attributes;
    bool visible = true;
};

struct WorkbookXml {
    QString mainPrefix, relPrefix;
    std::vector<WorkbookSheet> sheets;
    int activeTab = 0;
    bool date1904 = false;   // its dates count from 1904-01-01
};

WorkbookXml ReadWorkbookXml(const QByteArray &data, const QString &part);

Fresh ReadFresh(const Zip &zip);

} // namespace tarv::xlsx::merge
