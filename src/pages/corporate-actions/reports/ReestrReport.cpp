/*
 * Opens the dbf tables of an unpacked registrar report and joins the security quantities to their
 * owners. TReestrReport::Open runs in a fixed order: the issues table yields the list of security
 * codes, a code's position in that list decides which quantity field BuildOwnersTable fills, and
 * the joined table is written back into the folder and opened as the owners table. The table
 * accessors dereference pointers that Open sets, so they may be used only after it has finished.
 */
#include "pages/corporate-actions/reports/ReestrReport.h"

#include "core/Exceptions.h"
#include "core/dbf/HalcUtil.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QVariant>
#include <QVector>

#include <utility>
#include <vector>

namespace {

std::unique_ptr<TDbfTable> OpenReportTable(const QString& file)
{
    auto table = std::make_unique<TDbfTable>();
    table->SetTableName(file);
    table->Open();
    return table;
}

QString TextOf(const TDbfTable& table, const char* field)
{
    return table.FieldByName(QString::fromLatin1(field)).AsString();
}

// Reads the first record only and leaves the table's cursor on it. An empty table gives an empty
// line, so the caption over the grid is then blank.
QString IssuerLineOf(TDbfTable& table, const char* code, const char* name)
{
    if (table.IsEmpty())
        return QString();
    table.First();
    // The two-argument arg fills both markers in one pass, so a "%2" inside the code is not taken
    // for a marker.
    return QStringLiteral("   -   Эмитент: \"%1\" - %2").arg(TextOf(table, code), TextOf(table, name));
}

QString FieldSpecText(const TDbfFieldSpec& spec)
{
    return QStringLiteral("%1;%2;%3;%4").arg(spec.name, QChar::fromLatin1(spec.type)).arg(spec.width).arg(spec.decimals);
}

} // namespace

QString FindFirstExistingFile(const QString& folder, const QStringList& names)
{
    // The names form the outer loop, so their order is a priority: with both iss_quantity.dbf and
    // issquant.dbf present the first is taken. The path keeps the spelling found on disk, which a
    // case-sensitive file system needs.
    const QStringList present = QDir(folder).entryList(QDir::Files);
    for (const QString& name : names)
        for (const QString& file : present)
            if (file.compare(name, Qt::CaseInsensitive) == 0)
                return QDir(folder).filePath(file);
    throw Exception(QStringLiteral("Файлы не найдены: \r") + names.join(QLatin1Char('\r')));
}

QString FreeFolderName(const QString& parent, const QString& baseName)
{
    const QDir dir(parent);
    QString name = baseName;
    // With Unzip and Unzip-1 present, n = 1 gives Unzip-1, which is taken, and n = 2 gives
    // Unzip-2, which is returned. A plain file of that name counts as taken too.
    for (int n = 1; dir.exists(name); ++n)
        name = baseName + QLatin1Char('-') + QString::number(n);
    return dir.filePath(name);
}

QString BuildOwnersTable(const QString& folder, const QString& ownersFile, const QString& quantityFile,
                         const QStringList& securityCodes)
{
    const std::unique_ptr<TDbfTable> owners = OpenReportTable(ownersFile);
    const std::unique_ptr<TDbfTable> quantities = OpenReportTable(quantityFile);

    // The quantities by owner and account, whatever order either table lists them in.
    using TOwnerKey = std::pair<QString, QString>;
    // The outer key is the owner and account, the inner one the security's position in
    // securityCodes.
    QHash<QString, QHash<int, QVariant>> byOwner;
    // The separator keeps pairs apart that would otherwise join to the same text: "1" with "23"
    // and "12" with "3".
    const auto keyText = [](const TOwnerKey& key) { return key.first + QChar(0x1F) + key.second; };
    for (quantities->First(); !quantities->Eof(); quantities->Next()) {
        const QString code = TextOf(*quantities, "cod_stock");
        // The match is exact, without trimming or ignoring case. An unknown code raises before
        // owners1.dbf is written.
        const int position = securityCodes.indexOf(code);
        if (position < 0)
            throw Exception(QStringLiteral("Ценная бумага \"%1\" таблицы количеств отсутствует среди начисленных "
                                           "выпусков (%2)")
                                .arg(code, QFileInfo(quantityFile).fileName()));
        const TOwnerKey key{TextOf(*quantities, "owner_id").trimmed(), TextOf(*quantities, "depo_acc_c").trimmed()};
        byOwner[keyText(key)][position] = quantities->FieldByName(QStringLiteral("quantity")).Value();
    }

    TDbfCreate create;
    for (const TDbfFieldSpec& spec : owners->FieldSpecs())
        create.CreateFields() << FieldSpecText(spec);
    for (int n = 0; n < securityCodes.size(); ++n)
        create.CreateFields() << QStringLiteral("fld%1;F;%2;%3").arg(n).arg(20).arg(4);
    const int ownerFields = int(owners->FieldSpecs().size());
    std::vector<QVector<QVariant>> rows;
    for (owners->First(); !owners->Eof(); owners->Next()) {
        // The row starts with empty values, so a security the owner has no row for stays empty
        // rather than zero. With 6 owner fields, position 1 lands at index 7, which is field fld1.
        QVector<QVariant> row(ownerFields + securityCodes.size());
        for (int i = 0; i < ownerFields; ++i)
            row[i] = owners->Fields(i).Value();
        const auto found = byOwner.constFind(keyText({TextOf(*owners, "owner_id").trimmed(), TextOf(*owners, "depo_acc_c").trimmed()}));
        if (found != byOwner.constEnd())
            for (auto q = found->constBegin(); q != found->constEnd(); ++q)
                row[ownerFields + q.key()] = q.value();
        rows.push_back(std::move(row));
    }
    const QString target = QDir(folder).filePath(QStringLiteral("owners1.dbf"));
    create.CreateTable(target, owners->Translated(), rows);
    return target;
}

QString WithdrawnText(const QString& stored)
{
    // Only the exact letters are translated; "y" or "Y " comes back unchanged.
    if (stored == QLatin1String("Y"))
        return QStringLiteral("Да");
    if (stored == QLatin1String("N"))
        return QStringLiteral("Нет");
    return stored;
}

TReestrReport::TReestrReport(QString folder) : m_folder(std::move(folder)) {}

TReestrReport::~TReestrReport() = default;

void TReestrReport::Open()
{
    m_securities = OpenReportTable(FindFirstExistingFile(m_folder, {QStringLiteral("issues.dbf")}));
    m_issuerLine = IssuerLineOf(*m_securities, "issuer_c", "issuer_n");
    m_codes.clear();
    m_captions.clear();
    // Codes and captions are appended in step: index n in both lists means the same security and
    // the field fld<n>.
    for (m_securities->First(); !m_securities->Eof(); m_securities->Next()) {
        m_codes << TextOf(*m_securities, "cod_stock");
        m_captions << QStringLiteral("Количество ") + TextOf(*m_securities, "security_c");
    }
    // The loop ends past the last record; the view starts from the first.
    m_securities->First();

    const QString owners1 = BuildOwnersTable(
        m_folder, FindFirstExistingFile(m_folder, {QStringLiteral("owners.dbf")}),
        FindFirstExistingFile(m_folder, {QStringLiteral("iss_quantity.dbf"), QStringLiteral("issquant.dbf")}), m_codes);
    m_owners = OpenReportTable(owners1);

    m_baseIssues = OpenReportTable(
        FindFirstExistingFile(m_folder, {QStringLiteral("base_issues.dbf"), QStringLiteral("base_iss.dbf")}));
    m_baseIssuerLine = IssuerLineOf(*m_baseIssues, "base_iss_c", "base_iss_n");
    m_baseIssues->First();

    const std::unique_ptr<TDbfTable> order = OpenReportTable(
        FindFirstExistingFile(m_folder, {QStringLiteral("order_info.dbf"), QStringLiteral("ord_info.dbf")}));
    // Without an order record the number and date keep their initial empty text.
    if (!order->IsEmpty()) {
        order->First();
        m_regNo = TextOf(*order, "reg_no");
        const QVariant date = order->FieldByName(QStringLiteral("reg_date")).Value();
        m_regDate = date.typeId() == QMetaType::QDate ? date.toDate().toString(QStringLiteral("dd.MM.yyyy"))
                                                      : date.toString();
    }
}
