/*
 * Turns the owners' query rows into the lines of an Excel list and writes them out in portions.
 * BuildOwnerListRows gathers each owner's consecutive query rows into account sets and documents,
 * and OwnerRows multiplies the two into output rows with one main document.
 * WriteOwnerListWorkbooks then cuts the result into slices, fills a template copy with each and
 * copies it to its final name. Registered documents and the template come through callbacks, so
 * the rules need no database.
 */
#include "directories/editors/OwnerListExcelExport.h"

#include "core/Exceptions.h"
#include "directories/editors/XlsxSheetFill.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kOgrn = QStringLiteral("OGRN");
const QString kTxid = QStringLiteral("TXID");
const QString kCcpt = QStringLiteral("CCPT");

bool HasDocType(const TDocsArray& docs, const QString& type)
{
    return std::any_of(docs.begin(), docs.end(), [&type](const TDocRecord& doc) { return doc.doc_type == type; });
}

// Looks through every slot of every set, so a code held under type "02" is also found when it
// comes again under "20".
bool HoldsCode(const TAccountsArray& sets, const QString& code)
{
    return std::any_of(sets.begin(), sets.end(), [&code](const TAccountRecord& set) {
        return std::find(set.accounts.begin(), set.accounts.end(), code) != set.accounts.end();
    });
}

} // namespace

// The comparison is exact, without trimming: "01" gives 2, " 01" gives -1.
int OwnerAccountSlot(const QString& accountType)
{
    for (size_t i = 0; i < kOwnerAccountTypes.size(); ++i)
        if (accountType == QLatin1String(kOwnerAccountTypes[i]))
            return int(i);
    return -1;
}

void AddOwnerAccount(TAccountsArray& sets, const QString& accountType, const QString& accountCode)
{
    const int slot = OwnerAccountSlot(accountType);
    if (slot < 0) {
        // The empty set is not wasted: later accounts of the same owner find its slots free and
        // fill them.
        sets.emplace_back();
        return;
    }
    if (accountCode.isEmpty() || HoldsCode(sets, accountCode))
        return;
    // Accounts 02/A, 20/B, 02/C give two sets: A and B share the first, and C opens a second
    // because slot 0 of the first is taken.
    for (TAccountRecord& set : sets)
        if (set.accounts[size_t(slot)].isEmpty()) {
            set.accounts[size_t(slot)] = accountCode;
            return;
        }
    sets.emplace_back().accounts[size_t(slot)] = accountCode;
}

void AddOwnerDocument(TDocsArray& docs, const TDocRecord& doc)
{
    // Only OGRN is kept single; documents of other types, a registered TXID beside the INN
    // included, are all added.
    if (doc.doc_type == kOgrn && HasDocType(docs, kOgrn))
        return;
    docs.push_back(doc);
}

TDocsArray OwnerDocuments(const QString& inn, const QString& ogrn, const TDocsArray& registered)
{
    TDocsArray docs;
    if (!inn.isEmpty())
        docs.push_back({kTxid, inn});
    if (!ogrn.isEmpty())
        docs.push_back({kOgrn, ogrn});
    // Registered documents come last, so the owner's own OGRN takes precedence over a registered
    // one.
    for (const TDocRecord& doc : registered)
        AddOwnerDocument(docs, doc);
    return docs;
}

QString MainDocumentType(const QString& personType, const TDocsArray& docs)
{
    // Tested before the person type, so an owner without documents never raises the exception for
    // an unknown type.
    if (docs.empty())
        return {};
    QStringList preferred;
    if (personType == QLatin1String("LEGL"))
        preferred = {kOgrn};
    else if (personType == QLatin1String("INDV"))
        preferred = {kCcpt, kTxid};
    else
        throw Exception(QStringLiteral("Найден новый тип лица: \"") + personType + QStringLiteral("\""));
    // The outer loop runs over the preferences, so their order decides, not the order of the
    // documents: CCPT beats TXID even when TXID stands first.
    for (const QString& type : preferred)
        if (HasDocType(docs, type))
            return type;
    // With none of the preferred types, the smallest type wins: for "LEGL" with TXID and CCPT that
    // is CCPT.
    QString first = docs.front().doc_type;
    for (const TDocRecord& doc : docs)
        if (doc.doc_type < first)
            first = doc.doc_type;
    return first;
}

TOwnersArray OwnerRows(const TOwnerListRowRecord& owner, const TDocsArray& docs, const TAccountsArray& sets)
{
    TOwnersArray rows;
    // Three documents and two account sets make six rows.
    rows.reserve(docs.size() * sets.size());
    for (const TDocRecord& doc : docs)
        for (const TAccountRecord& set : sets) {
            TOwnerListRowRecord& row = rows.emplace_back(owner);
            row.doc_num = doc.doc_num;
            row.doc_type = doc.doc_type;
            row.main_doc = QStringLiteral("N");
            row.accounts = set.accounts;
        }
    if (rows.empty())
        return rows;
    const QString main = MainDocumentType(owner.person_type, docs);
    // Marks a single row even if the main type occurs in several: with two account sets, the
    // document's row for the first set gets "Y" and the one for the second keeps "N".
    const auto first = std::find_if(rows.begin(), rows.end(),
                                    [&main](const TOwnerListRowRecord& row) { return row.doc_type == main; });
    if (first != rows.end())
        first->main_doc = QStringLiteral("Y");
    return rows;
}

TOwnersArray BuildOwnerListRows(const std::vector<TOwnerListQueryRow>& queryRows,
                                const std::function<TDocsArray(int ownerListId)>& registeredDocs)
{
    TOwnersArray rows;
    // Grouping relies on neighbouring rows: an owner_list_id that came back after another owner
    // would form a second group with its own main document.
    for (size_t begin = 0; begin < queryRows.size();) {
        const TOwnerListQueryRow& head = queryRows[begin];
        size_t end = begin;
        TAccountsArray sets;
        // Starts at the head row itself, which always matches, so each group takes at least one
        // row and the outer loop moves on.
        for (; end < queryRows.size() && queryRows[end].owner.owner_list_id == head.owner.owner_list_id; ++end)
            AddOwnerAccount(sets, queryRows[end].account_type, queryRows[end].account_code);
        // OwnerRows multiplies documents by sets, so no set at all would lose the owner's
        // documents.
        if (sets.empty())
            sets.emplace_back();
        // INN and OGRN are taken from the group's first row; those of its other rows are not
        // looked at.
        const TDocsArray docs = OwnerDocuments(head.inn, head.ogrn, registeredDocs(head.owner.owner_list_id));
        const TOwnersArray owned = OwnerRows(head.owner, docs, sets);
        rows.insert(rows.end(), owned.begin(), owned.end());
        begin = end;
    }
    return rows;
}

QVariantList OwnerListRowCells(const TOwnerListRowRecord& row)
{
    // The order here is the column order of the sheet and differs from the struct: holder_name
    // comes before holder_code. Ten fields and five accounts fill A to O.
    QVariantList cells{row.owner_list_id, row.name,     row.index_address, row.reg_country, row.holder_name,
                       row.holder_code,   row.state,    row.doc_num,       row.doc_type,    row.main_doc};
    for (const QString& account : row.accounts)
        cells << account;
    return cells;
}

int OwnerListFileCount(qsizetype rowCount)
{
    // Rounds up: 25000 rows give 1, 25001 give 2; 0 rows would give 0, which max raises to 1.
    return std::max<int>(1, int((rowCount + kOwnerListRowsPerFile - 1) / kOwnerListRowsPerFile));
}

QString OwnerListFileName(const QString& fileName, int j)
{
    if (j == 0)
        return fileName;
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    // Cuts the suffix after the last dot together with the dot: "list.xlsx" with j = 2 becomes
    // "list_2.xlsx", and "list" becomes "list_2".
    const QString stem = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    return stem + QLatin1Char('_') + QString::number(j) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

QString OwnerListTemplateName(int j)
{
    return QStringLiteral("OWNERLISTDICTTEMPLATE") + (j > 0 ? QString::number(j) : QString());
}

QStringList WriteOwnerListWorkbooks(const TOwnersArray& rows, const QString& fileName, const QString& folder,
                                    const std::function<void(const QString& templateFile)>& writeTemplate)
{
    QStringList written;
    const int files = OwnerListFileCount(qsizetype(rows.size()));
    for (int j = 0; j < files; ++j) {
        const QString copy = QDir(folder).filePath(OwnerListTemplateName(j));
        writeTemplate(copy);
        const size_t begin = size_t(j) * kOwnerListRowsPerFile;
        // The last slice may be shorter: 60000 rows give 25000, 25000 and 10000. An empty list
        // gives an empty slice, and the template is still copied out.
        const size_t end = std::min(rows.size(), begin + kOwnerListRowsPerFile);
        std::vector<QVariantList> cells;
        cells.reserve(end - begin);
        for (size_t i = begin; i < end; ++i)
            cells.push_back(OwnerListRowCells(rows[i]));
        FillXlsxSheetRows(copy, kOwnerListFirstRow, cells);
        const QString target = OwnerListFileName(fileName, j);
        // The chosen name was confirmed in the save dialog: a file there is
        // replaced.
        if (QFileInfo::exists(target) && !QFile::remove(target))
            throw Exception(QStringLiteral("Не удалось заменить файл «%1»").arg(target));
        // QFile::copy does not overwrite, hence the removal above. When a later workbook fails,
        // those already copied stay on disk.
        if (!QFile::copy(copy, target))
            throw Exception(QStringLiteral("Не удалось записать файл «%1»").arg(target));
        written << target;
    }
    return written;
}
