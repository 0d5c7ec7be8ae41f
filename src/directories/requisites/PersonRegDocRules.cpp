/*
 * Names the document types of the depository's dictionaries, tells which dictionary a type belongs
 * to, and supplies the count errors and edit lengths of a person's documents. LoadRegDocTypeLines
 * builds its lines through RegDocTypeLine, and RegDocTypeDisplayName takes that format apart
 * again, so the two ends must change together. No state is kept here: the caller holds the lines
 * and the counts and passes them in. Finding a type's dictionary costs a query for a non-empty
 * type, whereas a display name comes from lines already loaded.
 */
#include "directories/requisites/PersonRegDocRules.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "documents/transit/TranzitUtils.h"

namespace {

const QString kLegl_PersonRegDocRules = QStringLiteral("LEGL");
const QString kIndv_PersonRegDocRules = QStringLiteral("INDV");
const QString kOgrn_PersonRegDocRules = QStringLiteral("OGRN");
const QString kRegn = QStringLiteral("REGN");
// Has two jobs in a line: it parts the list's kind from the code, and right after the "=" it marks
// a type that wants a clarifying name.
const QChar kMark = QLatin1Char('~');

// The view of every active format version: the kinds of a mixed list's rows
// are looked up in it whatever document is open.
constexpr int kAllVersionsView = 0;

// The types of which a person may have one document only.
const QStringList kSingleDocumentTypes{kOgrn_PersonRegDocRules, kRegn, QStringLiteral("STIC")};

} // namespace

QString RegDocTypeLine(const QString& listKind, const QString& code, const QString& displayValue,
                       const QString& fixedName)
{
    // Anything but exactly "N", an empty value included, leaves the name unmarked.
    const QString mark = fixedName == QLatin1String("N") ? QString(kMark) : QString();
    // For kind "MIXD", code "X", name "Other" and fixed_name "N" this gives "MIXD~X=~Other".
    return listKind + kMark + code + QLatin1Char('=') + mark + displayValue;
}

QStringList LoadRegDocTypeLines(const QString& listKind, const QString& version, const QString& schemaType)
{
    const QString sql = GetPartadDictsSQL(
        {kLegl_PersonRegDocRules, kIndv_PersonRegDocRules},
        {QStringLiteral("partad_dict_id"), QStringLiteral("partad_code"), QStringLiteral("display_value"),
         QStringLiteral("fixed_name")},
        false, QString(), version, schemaType, kAllVersionsView);
    QStringList lines;
    const std::unique_ptr<TKVBQuery> entries = OpenParamQuery(sql, {});
    // Fields are read by position, so the order of the column list above matters. Column 0, the
    // entry's own dictionary, is dropped because the line carries the list's kind instead.
    for (entries->First(); !entries->Eof(); entries->Next())
        lines << RegDocTypeLine(listKind, entries->Fields(1).AsString(), entries->Fields(2).AsString(),
                                entries->Fields(3).AsString());
    lines.sort(Qt::CaseInsensitive);
    return lines;
}

QString RegDocTypeDisplayName(const QStringList& lines, const QString& listKind, const QString& docType,
                              const QString& ownName)
{
    // The closing "=" makes the whole code match: "1" does not find the line of "10".
    const QString prefix = listKind + kMark + docType + QLatin1Char('=');
    for (const QString& line : lines) {
        if (!line.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString name = line.mid(prefix.size());
        if (!name.startsWith(kMark))
            return name;
        // The mark is cut off before the dictionary's name is shown.
        return ownName.isEmpty() ? name.mid(1) : ownName;
    }
    return ownName;
}

QString RegDocTypeDictionary(const QString& docType)
{
    if (docType.isEmpty())
        return QString();
    // A code of both dictionaries counts as an identity document's.
    const std::unique_ptr<TKVBQuery> found = OpenParamQuery(
        QStringLiteral("select distinct partad_dict_id from v_partad_dicts_all_version where kvb_code = :P0 and "
                       "(partad_dict_id = 'INDV' or partad_dict_id = 'LEGL') order by partad_dict_id"),
        {docType});
    // The query sorts by dictionary, so "INDV" comes before "LEGL" and the first row is the
    // preferred one.
    return found->Eof() ? QString() : found->Fields(0).AsString();
}

bool IsIndvDocType(const QString& docType)
{
    if (docType.isEmpty())
        return false;
    // The view spans versions and may hold a code repeatedly, hence a test for more than zero and
    // not for one.
    return GetParamValue(QStringLiteral("select count(*) from v_partad_dicts_all_version where kvb_code = :P0 and "
                                        "(partad_dict_id = 'INDV')"),
                         {docType})
               .toInt()
           > 0;
}

QStringList RegDocCountErrors(const TDocumentCounts& counts, bool checkForOGRN)
{
    QStringList errors;
    if (checkForOGRN) {
        const bool ogrn = counts.contains(kOgrn_PersonRegDocRules), regn = counts.contains(kRegn);
        if (!ogrn && !regn)
            errors << QStringLiteral("Необходимо указать документ о присвоении ОГРН с типом OGRN или REGN");
        else if (ogrn && regn)
            errors << QStringLiteral(
                "Указано одновременно два документа о присвоении ОГРН как с типом OGRN, так и REGN");
    }
    // Runs whether or not OGRN is checked. With the check on, counts of OGRN 2 and REGN 1 give two
    // errors: both types present, and several of OGRN.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > 1 && kSingleDocumentTypes.contains(it.key()))
            errors << QStringLiteral("Указано несколько документов с типом ") + it.key();
    return errors;
}

TRegDocLengths RegDocLengths(TPersonEditMode mode)
{
    TRegDocLengths lengths;
    // Stands for every mode that does not set its own place length below.
    lengths.place = 128;
    switch (mode) {
    case pemForOrder:
    case pemForPeredat:
        lengths.indvOrg = lengths.leglOrg = 128;
        lengths.indvNumber = lengths.leglNumber = 25;
        lengths.indvSeries = lengths.leglSeries = 16;
        break;
    case pemFor4RESTR08:
    case pemForOrder62:
        lengths.indvOrg = lengths.leglOrg = 254;
        lengths.indvNumber = lengths.indvSeries = 20;
        lengths.leglNumber = lengths.leglSeries = 30;
        lengths.place = 254;
        break;
    case pemOrdinary:
    case pemForEncumbrance: break;
    }
    // Cuts across the groups above: pemForPeredat gets 254 here, while pemForOrder, otherwise
    // equal to it, keeps 0.
    if (mode == pemFor4RESTR08 || mode == pemForPeredat)
        lengths.typeName = 254;
    return lengths;
}
