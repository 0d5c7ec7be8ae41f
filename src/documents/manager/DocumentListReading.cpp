/*
 * Compares a received list of sent documents with the files table and gathers what is missing. The
 * encoding is settled first from reporth.dbf, since both other tables are opened with it; then the
 * header values are copied, and the rows are filtered and looked up one by one. A row that is not
 * found goes two ways: into the XML as a Doc element and into the map of missing hashes with its
 * dates. Early returns leave the result partly filled, so a caller has to look at both usable and
 * xml.
 */
#include "documents/manager/DocumentListReading.h"

#include "core/data/DBLib.h"
#include "core/dbf/HalcUtil.h"
#include "documents/manager/ListDates.h"
#include "xml/XMLDocHelper.h"

namespace {

// The texts of a row's field, empty when the table has no such field.
QString FieldText(const TDbfTable& table, const QString& name)
{
    const TField* field = table.FindField(name);
    return field ? field->AsString() : QString();
}

// The list's tables are in Windows-1251 only when its header says "11".
bool ListTablesInOem(const TListTableFinder& tables)
{
    const QString header = tables(QStringLiteral("reporth.dbf"));
    if (header.isEmpty())
        return true;
    // Opened without choosing a translation: the version is compared as digits, which are the same
    // bytes in both code pages.
    TDbfTable table;
    table.SetTableName(header);
    table.Open();
    return table.IsEmpty() || FieldText(table, QStringLiteral("VERSION_CR")).trimmed() != QLatin1String("11");
}

std::unique_ptr<TDbfTable> OpenListTable(const QString& path, bool oem)
{
    auto table = std::make_unique<TDbfTable>();
    table->SetTableName(path);
    table->SetTranslateOem(oem);
    table->Open();
    return table;
}

// The decrypted hash is tried first, against both columns, because a package may be stored under
// either; the row's own hash is then tried against hash alone. An empty text is not looked up, so
// a row with neither hash counts as missing.
bool PackageReceived(const QString& hash, const QString& decryptedHash)
{
    if (!decryptedHash.isEmpty()
        && !GetParamValue(QStringLiteral("select 1 from files where hash = :P0 or decr_hash = :P1 limit 1"),
                          {decryptedHash, decryptedHash})
                .isNull())
        return true;
    return !hash.isEmpty()
           && !GetParamValue(QStringLiteral("select 1 from files where hash = :P0 limit 1"), {hash}).isNull();
}

// An element of the result and the field of the list it is read from.
struct TElementOfField
{
    const char* element;
    const char* field;
};

// The Doc elements' children.
constexpr TElementOfField kMissedDocFields[] = {
    {"DocType", "Doctype"},          {"RegNumber", "Regno"},
    {"DocDate", "Docdate"},          {"SendingDateTime", "Sendtime"},
    {"MessageSubject", "Messagesub"}, {"AttachementName", "Legalfilen"},
};

// The list header's elements, read from ReportP.dbf.
constexpr TElementOfField kHeaderFields[] = {
    {"ListNumber", "LISTNO"}, {"Period", "PERIODSTR"}, {"PersonCode", "PERSONCODE"}, {"ShortName", "SHORTNAME"},
};

// A readable date adds just itself. Otherwise the period stands in for it: "31.02.2024" with a
// period of 1 to 3 March adds three days. A null start, or an end before the start, adds nothing.
void AddDates(TMissedHashItem& item, const QString& dateText, const QDate& start, const QDate& end)
{
    const QDate date = ParseListDate(dateText);
    if (date.isValid()) {
        item.FDateList << date;
        return;
    }
    for (QDate day = start; day.isValid() && day <= end; day = day.addDays(1))
        item.FDateList << day;
}

} // namespace

// Defaulted here and not in the header, where TXMLDocHelper is only declared: destroying the
// unique_ptr needs the complete type.
TDocumentListReading::TDocumentListReading() = default;
TDocumentListReading::~TDocumentListReading() = default;
TDocumentListReading::TDocumentListReading(TDocumentListReading&&) noexcept = default;
TDocumentListReading& TDocumentListReading::operator=(TDocumentListReading&&) noexcept = default;

TDocumentListReading ReadDocumentList(const TListTableFinder& tables, const QString& side, const QDate& start,
                                      const QDate& end)
{
    TDocumentListReading reading;
    const bool oem = ListTablesInOem(tables);
    const QString headerTable = tables(QStringLiteral("ReportP.dbf"));
    const QString rowsTable = tables(QStringLiteral("table1.dbf"));
    // With neither table xml stays null while usable stays true.
    if (headerTable.isEmpty() && rowsTable.isEmpty())
        return reading;

    reading.xml = std::make_unique<TXMLDocHelper>();
    TXMLDocHelper& xml = *reading.xml;
    xml.PrepareBlank(QStringLiteral("list_ed_check_results"));
    if (!headerTable.isEmpty()) {
        const std::unique_ptr<TDbfTable> header = OpenListTable(headerTable, oem);
        header->First();
        for (const auto& f : kHeaderFields)
            xml.AppendChild(xml.Root(), QLatin1String(f.element), FieldText(*header, QLatin1String(f.field)));
    }
    // Without the header the missing rows still have their place.
    xmlNodePtr missedDocs = xml.AppendChild(xml.Root(), QStringLiteral("MissedDocs"));
    if (rowsTable.isEmpty())
        return reading;

    const std::unique_ptr<TDbfTable> rows = OpenListTable(rowsTable, oem);
    if (!rows->FindField(QStringLiteral("hash_value"))) {
        // The XML is kept with its header and an empty MissedDocs, but without MissedDocsCount.
        reading.usable = false;
        return reading;
    }
    for (rows->First(); !rows->Eof(); rows->Next()) {
        if (FieldText(*rows, QStringLiteral("SENDMETHOD")).compare(side, Qt::CaseInsensitive) != 0
            || FieldText(*rows, QStringLiteral("DOCTYPE")) == QLatin1String("RPZTR"))
            continue;
        const QString hash = FieldText(*rows, QStringLiteral("hash_value"));
        const QString other = FieldText(*rows, QStringLiteral("decr_hash"));
        if (PackageReceived(hash, other))
            continue;
        xmlNodePtr doc = xml.AppendChild(missedDocs, QStringLiteral("Doc"));
        for (const auto& f : kMissedDocFields)
            xml.AppendChild(doc, QLatin1String(f.element), FieldText(*rows, QLatin1String(f.field)));
        const QString key = hash.isEmpty() ? other : hash;
        // Rows sharing a hash share one entry: the first row sets FOtherHash, and later rows only
        // add their dates. Rows with no hash at all meet under the empty key.
        auto [entry, added] = reading.missed.try_emplace(key);
        if (added)
            entry->second.FOtherHash = other;
        AddDates(entry->second, FieldText(*rows, QStringLiteral("Docdate")), start, end);
    }
    // Counts the map's entries, not the Doc elements: two missing rows with the same hash give two
    // Doc elements and a count of 1.
    xml.AppendChild(xml.Root(), QStringLiteral("MissedDocsCount"), int(reading.missed.size()));
    return reading;
}
