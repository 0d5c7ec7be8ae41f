/*
 * Takes in an advice about a corporate action: the base importer stores the received document,
 * then this code unpacks the archive, finds or creates the corporate action by its reference and
 * copies the DBF tables into the database. ImportAdvice sets the order. It reads the header row
 * into FHeader and the provision into FProvision, then settles FCorpActionId and FCorpActionDocId,
 * on which the later steps rely. FDataSet is a single slot shared by the methods, so a table is
 * closed before the next is opened. How the advice compares with earlier ones decides how far the
 * stored rests may change.
 */
#include "import/OLAdviseImporter.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/dbf/HalcUtil.h"
#include "core/files/ZipUtils.h"
#include "core/locks/CounterList.h"
#include "core/text/Bcd.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/reference/AdviceProvision.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rows/DocumentRows.h"
#include "exchange/ports/OrderListFields.h"
#include "exchange/web/WSXmlUtils.h"
#include "ownerlists/services/CorpActionQueries.h"
#include "ownerlists/services/RegisterLists.h"

#include <QDir>
#include <QSet>
#include <QFile>

#include <algorithm>
#include <memory>

namespace {

using TRestRow = TOLAdviseImporter::TRestRow;

// The columns of a database table by their lower-case names.
QHash<QString, QString> TableColumns(const QString& table)
{
    QHash<QString, QString> columns;
    const std::unique_ptr<TKVBQuery> rows =
        OpenParamQuery(QStringLiteral("select column_name::text as name from information_schema.columns "
                                      "where table_schema = current_schema() and table_name = lower(:P0)"),
                       {table});
    for (; !rows->Eof(); rows->Next()) {
        const QString name = rows->FBNS(QStringLiteral("name"));
        // The key is lower case for matching, while the value keeps the database's own spelling
        // for use in SQL. An unknown table simply gives an empty map.
        columns.insert(name.toLower(), name);
    }
    return columns;
}

// The current row of a report table by lower-case field names: numbers as
// exact decimal texts taken from the file's own characters (NULL when blank),
// dates as dates, the rest as the reader gives it.
TRestRow RowOf(const TDbfTable& table)
{
    TRestRow row;
    for (const TDbfFieldSpec& spec : table.FieldSpecs()) {
        QVariant value;
        if (spec.type == 'N' || spec.type == 'F') {
            // The raw characters are tested first, so that a blank number stays NULL and does not
            // turn into a zero.
            const QString text = QString::fromLatin1(table.RawFieldText(spec.name)).trimmed();
            if (!text.isEmpty())
                value = TReportImporter::ReadDbfBcd(table, spec.name).toString();
        } else if (const TField* field = table.FindField(spec.name)) {
            value = field->Value();
            // A bare date becomes a midnight moment, so rows from the file and rows from the
            // database can be compared as date-times.
            if (value.typeId() == QMetaType::QDate)
                value = value.toDate().startOfDay();
        }
        row.insert(spec.name.toLower(), value);
    }
    return row;
}

QString Text(const TRestRow& row, const QString& name)
{
    return row.value(name).toString().trimmed();
}

TBcd Decimal(const QVariant& value)
{
    // A blank does not reach ReportDecimal; a default TBcd stands in for it, so two blank amounts
    // compare as equal.
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? TBcd() : ReportDecimal(text);
}

// Inserts a row into the table: the fixed values, then every field of the
// report row that the table has a column of the same name for (case ignored).
void InsertSameNamed(const QString& table, const QHash<QString, QString>& columns,
                     const std::vector<std::pair<QString, QVariant>>& fixed, const TRestRow& source)
{
    QStringList names;
    QVariantList values;
    // Remembers the columns already given. A fixed value thereby wins over a report field of the
    // same name, and no column is named twice, which would make the insert fail.
    QSet<QString> taken;
    const auto add = [&](const QString& column, const QVariant& value) {
        names << column;
        values << value;
        taken.insert(column.toLower());
    };
    for (const auto& [column, value] : fixed)
        add(column, value);
    // Source keys must be lower case, as RowOf makes them, or they would not be found in the map.
    // Report fields without a matching column are dropped silently, and the name written into the
    // SQL is the one the database gave.
    for (auto it = source.cbegin(); it != source.cend(); ++it)
        if (columns.contains(it.key()) && !taken.contains(it.key()))
            add(columns.value(it.key()), it.value());
    QStringList params;
    // Names, values and parameters share one order: the third name goes with :P2 and the third
    // value.
    for (int i = 0; i < values.size(); ++i)
        params << QStringLiteral(":P%1").arg(i);
    ExecParamSQL(QStringLiteral("insert into %1 (%2) values (%3)")
                     .arg(table, names.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
                 values);
}

// The accounts of two rests agree: equal, or one split at "/KRZD/" gives the
// other's account and section.
bool AccountsAgree(const TRestRow& a, const TRestRow& b)
{
    const QString accountA = Text(a, QStringLiteral("depo_acc_c"));
    const QString accountB = Text(b, QStringLiteral("depo_acc_c"));
    // Equal accounts agree at once; their sections are not compared in this case.
    if (accountA == accountB)
        return true;
    const auto splitMatches = [](const QString& joined, const TRestRow& other) {
        QString account, section;
        return SplitAccountSection(joined, account, section) && account == Text(other, QStringLiteral("depo_acc_c")) &&
               section == Text(other, QStringLiteral("section_code"));
    };
    // Either side may hold the joined form, so both directions are tried. For example, "A/KRZD/S"
    // on one side agrees with account "A" and section "S" on the other.
    return splitMatches(accountA, b) || splitMatches(accountB, a);
}

QVariant DateValue(const QVariant& value)
{
    // The time of day is dropped: with an invalid QTime, QDateTime takes midnight for a valid
    // date. Anything that is not a date becomes NULL.
    const QDateTime moment = value.toDateTime();
    return moment.isValid() ? QVariant(QDateTime(moment.date(), QTime())) : QVariant();
}

} // namespace

int TOLAdviseImporter::FindMatchingRest(const std::vector<TRestRow>& Rests, const TRestRow& Row)
{
    const QString type = Text(Row, QStringLiteral("rest_type"));
    // Rests of other types are never matched; UpdateRests deletes and reloads them instead.
    if (type != QLatin1String("1") && type != QLatin1String("4"))
        return -1;
    for (int i = 0; i < static_cast<int>(Rests.size()); ++i) {
        const TRestRow& rest = Rests[i];
        if (Text(rest, QStringLiteral("rest_type")) != type || !AccountsAgree(rest, Row) ||
            Text(rest, QStringLiteral("security_c")) != Text(Row, QStringLiteral("security_c")))
            continue;
        // A type 4 rest must also agree in contract, creation date and amount. Two payments that
        // differ only in amount are therefore two rests, whereas a type 1 rest with a new amount
        // is still the same rest.
        if (type == QLatin1String("4") &&
            (Text(rest, QStringLiteral("contr_d_id")) != Text(Row, QStringLiteral("contr_d_id")) ||
             rest.value(QStringLiteral("create_dat")).toDateTime() != Row.value(QStringLiteral("create_dat")).toDateTime() ||
             Decimal(rest.value(QStringLiteral("rest"))) != Decimal(Row.value(QStringLiteral("rest")))))
            continue;
        return i;
    }
    return -1;
}

bool TOLAdviseImporter::ItsMyDocs(TFileList& Files)
{
    if (!TReportImporter::ItsMyDocs(Files))
        return false;
    // Two separate passes give loadreg.rpt priority: when both names are present, the type is
    // atGS061 wherever they stand in the list.
    for (const QString& entry : FReportFileList) {
        if (entry.compare(QLatin1String("loadreg.rpt"), Qt::CaseInsensitive) == 0) {
            FAdviseType = atGS061;
            return true;
        }
    }
    for (const QString& entry : FReportFileList) {
        if (entry.compare(QLatin1String("loadrg_e.rpt"), Qt::CaseInsensitive) == 0) {
            FAdviseType = atGS161;
            return true;
        }
    }
    return false;
}

QString TOLAdviseImporter::GetDocTypeName()
{
    return QStringLiteral("Уведомление (Запрос по корпоративному действию)");
}

void TOLAdviseImporter::ImportDoc(TFileList& Files)
{
    TReportImporter::ImportDoc(Files);
    if (Files.Count() == 0 || RepDocId() <= 0)
        return;
    // The names are listed before anything is unpacked, so the clean-up knows what to remove even
    // if the import stops halfway.
    QStringList entries;
    ListZipEntries(Files[0], entries);
    try {
        ImportAdvice(Files[0]);
    } catch (...) {
        // The unpacked files go on failure too, and the exception is passed on. Removing a file
        // that was never written merely returns false.
        for (const QString& entry : entries)
            QFile::remove(QDir(FUnzipPath).filePath(entry));
        throw;
    }
    for (const QString& entry : entries)
        QFile::remove(QDir(FUnzipPath).filePath(entry));
}

QString TOLAdviseImporter::HeaderText(const char* Field) const
{
    return Text(FHeader, QLatin1String(Field));
}

QVariant TOLAdviseImporter::HeaderDate(const char* Field) const
{
    return DateValue(FHeader.value(QLatin1String(Field)));
}

void TOLAdviseImporter::ImportAdvice(const QString& Archive)
{
    QDir().mkpath(FUnzipPath);
    UnzipToFolder(Archive, FUnzipPath);
    // The ids are cleared so that a corporate action from a previous import cannot be carried into
    // this one.
    FCorpActionId = -1;
    FCorpActionDocId = -1;
    // The document the base import left in FRepDocID gets its own type here.
    ExecParamSQL(QStringLiteral("update documents set doc_type = :P0 where doc_id = :P1"),
                 {QStringLiteral("OLADVICE"), FRepDocID}, {ftString, ftInteger});
    SetDocRead(FRepDocID, false);

    OpenReportTable(QStringLiteral("loadreg.dbf"));
    FDataSet->First();
    // A header table without rows gives an empty FHeader; its texts then read as empty and its
    // dates as NULL.
    FHeader = FDataSet->Eof() ? TRestRow() : RowOf(*FDataSet);
    FDataSet->Close();
    // The provision is read before any status is set; both UpdateRests and SetStatusByProvision
    // depend on it.
    FProvision = ProvisionOfAdvice();

    // A corporate action created below keeps this starting value, so its rests are loaded in full,
    // as for a newest advice.
    int comparison = lrNewest;
    if (FindCorpAction()) {
        comparison = GetLastReportId(FCorpActionId, QString(), FReportID);
        // The newest advice received once more is not a newer one: it
        // refreshes nothing and changes no rest.
        if (comparison == lrNewest &&
            !GetParamValue(QStringLiteral("select 1 from ol_advice where corp_action_id = :P0 and report_id = :P1 "
                                          "and doc_id <> :P2 limit 1"),
                           {FCorpActionId, FReportID, FRepDocID}, {ftInteger, ftLargeint, ftInteger})
                 .isNull())
            comparison = lrKnownButNewerExists;
        // Only a newest advice with no add_rep_no resets the corporate action: its attributes are
        // refreshed, its register lists are deleted and its status returns to new. With add_rep_no
        // filled, all of that stays, though the rests are still updated below.
        if (comparison == lrNewest && HeaderText("add_rep_no").isEmpty()) {
            Log(QStringLiteral("Обновляем все реквизиты КД."));
            UpdateCorpAction();
            ExecParamSQL(QStringLiteral("delete from ol_advice_rests where doc_id = :P0"), {FRepDocID}, {ftInteger});
            DeleteRegisterLists(FCorpActionDocId);
            SetDocStatus(FCorpActionDocId, TDocStatus::dsOLNew);
        }
    } else {
        CreateCorpAction();
    }

    // The row stores FCorpActionId, so it can be added only now that the corporate action has been
    // found or created.
    AppendAdviceRow();

    bool oldLayout = false;
    if (FAdviseType == atGS061) {
        oldLayout = !HasCurrentLayout();
        // Opening the table just to close it makes its absence an error for this kind of advice,
        // as for the required tables below.
        OpenReportTable(QStringLiteral("crprests.dbf"));
        FDataSet->Close();
        CopyDbfToTable(QStringLiteral("crprests.dbf"), QStringLiteral("ol_advice_rests"), QStringLiteral("ol_rest_id"));
        // The two requisite files feed the same table, one after the other.
        CopyDbfToTable(QStringLiteral("bpst_cur.dbf"), QStringLiteral("ol_advice_reqv"), QStringLiteral("ol_reqv_id"));
        CopyDbfToTable(QStringLiteral("bpst_rur.dbf"), QStringLiteral("ol_advice_reqv"), QStringLiteral("ol_reqv_id"));
    }
    // The tables every advice carries: their absence fails the import.
    for (const char* table : {"crpfield.dbf", "crpsecur.dbf", "crpdetl.dbf"}) {
        OpenReportTable(QLatin1String(table));
        FDataSet->Close();
    }
    CopyDbfToTable(QStringLiteral("crpfield.dbf"), QStringLiteral("ol_advice_fields"), QStringLiteral("ol_field_id"));
    // An advice in the old layout may keep its security references in a separate file, so its
    // securities go through the copy that joins them in.
    if (oldLayout)
        CopyDbfToTableWithRefs(QStringLiteral("crpsecur.dbf"), QStringLiteral("ol_advice_secur"), QStringLiteral("ol_secur_id"));
    else
        CopyDbfToTable(QStringLiteral("crpsecur.dbf"), QStringLiteral("ol_advice_secur"), QStringLiteral("ol_secur_id"));
    CopyDbfToTable(QStringLiteral("crpdetl.dbf"), QStringLiteral("ol_advice_detl"), QStringLiteral("ol_detl_id"));
    // This has to follow the copies above: UpdateAdviceDetails updates the detail rows, which must
    // already exist.
    if (oldLayout) {
        OrderListFields().FillFields(FRepDocID);
        UpdateAdviceDetails();
    }
    // A profit-type rest only counts for the profit type "1".
    ExecParamSQL(QStringLiteral("delete from ol_advice_rests where doc_id = :P0 and rest_type = '4' "
                                "and profit_typ is distinct from '1'"),
                 {FRepDocID}, {ftInteger});

    // There are three outcomes: an advice already known changes no rests, one older than the
    // newest may only add type 4 rests, and any other updates them all.
    if (FAdviseType == atGS061) {
        if (comparison == lrKnownButNewerExists)
            Log(QStringLiteral("Остатки по корпоративному действию не обновляются, т.к. уведомление уже принималось ранее."));
        else
            UpdateRests(comparison == lrNewerExists);
    }
    // Runs after UpdateRests and does not clash with it: that method sets a status for pRequired
    // and pOnlyForSomeCat, this one for the two other provisions. It also replaces the "new"
    // status given earlier in this import.
    SetStatusByProvision();
    SetCorpActionSecurityCode(FCorpActionId);
    // The corporate action turns unread again even when the advice changed nothing in its rests.
    SetDocRead(FCorpActionDocId, false);
}

bool TOLAdviseImporter::FindCorpAction()
{
    // If several corporate actions share a reference, the one with the lowest id is taken, so
    // repeated advices keep landing on the same one.
    const QVariant row =
        GetParamRecord(QStringLiteral("select doc_id, corp_action_id from ol_corp_actions where reference = :P0 "
                                      "order by corp_action_id limit 1"),
                       {HeaderText("reference")});
    if (row.isNull())
        return false;
    FCorpActionDocId = row.toList().value(0).toInt();
    FCorpActionId = row.toList().value(1).toInt();
    return true;
}

void TOLAdviseImporter::CreateCorpAction()
{
    const int descId = GetActiveOrderDescId(QStringLiteral("CORPACT"));
    FCorpActionId = GetCounterList()->GetNextID(QStringLiteral("corp_action_id"));
    // The document number keeps just the first 18 characters of the reference. The full reference
    // goes into the row below, and that is what FindCorpAction searches by.
    FCorpActionDocId = CreateDocument(QDateTime(QDate::currentDate(), QTime()), dtOLCorpActions,
                                      HeaderText("reference").left(18), TDocStatus::dsOLNew, false, false);
    ExecParamSQL(QStringLiteral("insert into ol_corp_actions (doc_id, order_desc_id, corp_action_id, corp_action_code, "
                                "reference, outer_reference, record_date, issuer_code, currency_code) "
                                "values (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8)"),
                 {FCorpActionDocId, descId, FCorpActionId, HeaderText("c_t_code"), HeaderText("reference"),
                  HeaderText("outer_refe"), HeaderDate("fixing_dat"), HeaderText("issuer_cod"), HeaderText("currency_c")},
                 {ftInteger, ftInteger, ftInteger, ftString, ftString, ftString, ftDateTime, ftString, ftString});
    // The insert covers a fixed set of columns; this call fills the remaining ones of the same
    // name and needs the row to be there.
    UpdateCorpAction();
}

void TOLAdviseImporter::UpdateCorpAction()
{
    // These fields need naming by hand, because most of them are called differently in the file
    // and in the table, such as outer_refe and outer_reference.
    ExecParamSQL(QStringLiteral("update ol_corp_actions set corp_action_code = :P0, outer_reference = :P1, "
                                "record_date = :P2, issuer_code = :P3 where corp_action_id = :P4"),
                 {HeaderText("c_t_code"), HeaderText("outer_refe"), HeaderDate("fixing_dat"), HeaderText("issuer_cod"),
                  FCorpActionId},
                 {ftString, ftString, ftDateTime, ftString, ftInteger});
    // Every field of the advice's head that the corporate action keeps under the same name.
    const QHash<QString, QString> columns = TableColumns(QStringLiteral("ol_corp_actions"));
    QStringList sets;
    QVariantList values;
    for (auto it = FHeader.cbegin(); it != FHeader.cend(); ++it) {
        // These three identify the corporate action in this database; a value from the advice must
        // not overwrite them.
        if (!columns.contains(it.key()) || it.key() == QLatin1String("corp_action_id") ||
            it.key() == QLatin1String("doc_id") || it.key() == QLatin1String("order_desc_id"))
            continue;
        // The parameter number is the list's size before the value is appended, so both lines must
        // stay in this order: the first field gets :P0, the second :P1.
        sets << QStringLiteral("%1 = :P%2").arg(columns.value(it.key())).arg(values.size());
        values << it.value();
    }
    const QDateTime finishDay = FHeader.value(QStringLiteral("finish_dat")).toDateTime();
    if (finishDay.isValid() && columns.contains(QStringLiteral("cfinish_dat"))) {
        // The depository gives the finish moment in Moscow time.
        const QString time = HeaderText("tfinish_da");
        const QTime ofDay = QTime::fromString(time, QStringLiteral("hh:mm:ss"));
        // Date and time are converted together, because the shift can change the day. On a machine
        // one hour behind Moscow, 10 March 00:30:00 becomes 9 March 23:30:00. A blank or
        // unreadable time counts as midnight.
        const QDateTime local = MoscowToLocalTime(QDateTime(finishDay.date(), ofDay.isValid() ? ofDay : QTime(0, 0)));
        sets << QStringLiteral("%1 = :P%2").arg(columns.value(QStringLiteral("cfinish_dat"))).arg(values.size());
        values << QDateTime(local.date(), QTime());
        // Without a time in the header the converted midnight is not written out as though it had
        // been given.
        if (!time.isEmpty() && columns.contains(QStringLiteral("ctfinish_da"))) {
            sets << QStringLiteral("%1 = :P%2").arg(columns.value(QStringLiteral("ctfinish_da"))).arg(values.size());
            values << local.time().toString(QStringLiteral("hh:mm:ss"));
        }
    }
    if (!sets.isEmpty()) {
        // The id goes in last, so its parameter is the last index: with three assignments in :P0
        // to :P2, the condition uses :P3.
        values << FCorpActionDocId;
        ExecParamSQL(QStringLiteral("update ol_corp_actions set %1 where doc_id = :P%2")
                         .arg(sets.join(QStringLiteral(", ")))
                         .arg(values.size() - 1),
                     values);
    }
    UpdateEventDate();
}

void TOLAdviseImporter::UpdateEventDate()
{
    const QVariant eventDate = HeaderDate("event_date");
    // No statement is run for a missing or invalid date, so this step cannot blank out a stored
    // one.
    if (!eventDate.isNull())
        ExecParamSQL(QStringLiteral("update ol_corp_actions set event_date = :P0 where corp_action_id = :P1"),
                     {eventDate, FCorpActionId}, {ftDateTime, ftInteger});
}

TCAProvision TOLAdviseImporter::ProvisionOfAdvice()
{
    // This kind of advice is settled by its type alone; the rests table is not looked at.
    if (FAdviseType == atGS161)
        return pAnyway;
    if (!ReportFileExists(QStringLiteral("crprests.dbf")))
        return pNotRequired;
    OpenReportTable(QStringLiteral("crprests.dbf"));
    // The result is worked out while the table is open and kept in a local, so that FDataSet can
    // be closed before returning.
    const TCAProvision provision = GetDataSetProvision(FDataSet.get());
    FDataSet->Close();
    return provision;
}

bool TOLAdviseImporter::HasCurrentLayout()
{
    const auto fieldsOf = [this](const QString& table, std::initializer_list<const char*> names) {
        // A missing table answers with one false per name, so the caller can index the result
        // without checking its size.
        if (!ReportFileExists(table))
            return std::vector<bool>(names.size(), false);
        OpenReportTable(table);
        std::vector<bool> present;
        for (const char* name : names)
            present.push_back(FDataSet->FindField(QLatin1String(name)) != nullptr);
        FDataSet->Close();
        return present;
    };
    const auto all = [](const std::vector<bool>& present) {
        return std::all_of(present.begin(), present.end(), [](bool p) { return p; });
    };
    const std::vector<bool> securities = fieldsOf(QStringLiteral("crpsecur.dbf"), {"ref_ln_sec", "id"});
    // With neither column present the layout counts as current. An id without ref_ln_sec means the
    // old one, and ref_ln_sec still needs all the columns listed below.
    if (!securities[0] && !securities[1])
        return true;
    return securities[0] && all(fieldsOf(QStringLiteral("loadreg.dbf"), {"ca_ref_ln", "ca_typ_ln", "ca_nam_ln", "a_c_t_comm"})) &&
           all(fieldsOf(QStringLiteral("crpdetl.dbf"),
                        {"regis_code", "regis_name", "pay_ag_cod", "pay_ag_nam", "event_date", "block_date", "unblock_da"}));
}

void TOLAdviseImporter::CopyDbfToTableWithRefs(const QString& TableFile, const QString& DbTable, const QString& IdField)
{
    // The security references by the security row they belong to.
    QMultiHash<QString, QVariant> references;
    if (ReportFileExists(QStringLiteral("casecref.dbf"))) {
        OpenReportTable(QStringLiteral("casecref.dbf"));
        for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) {
            const TRestRow row = RowOf(*FDataSet);
            // The key is the id of the security row, which may own several references; hence the
            // multi-hash.
            references.insert(Text(row, QStringLiteral("lnk_crpscr")), row.value(QStringLiteral("ref_ln_sec")));
        }
        FDataSet->Close();
    }
    const QHash<QString, QString> columns = TableColumns(DbTable);
    OpenReportTable(TableFile);
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) {
        TRestRow row = RowOf(*FDataSet);
        QList<QVariant> refs = references.values(Text(row, QStringLiteral("id")));
        // QMultiHash returns the latest inserted value first, so the list is turned round to
        // restore the order of the file.
        std::reverse(refs.begin(), refs.end());
        // A security without separate references is still copied once, with whatever ref_ln_sec
        // its own row holds.
        if (refs.isEmpty())
            refs << row.value(QStringLiteral("ref_ln_sec"));
        // The row is repeated for each reference under a fresh id: one security with three
        // references becomes three rows that differ in id and ref_ln_sec.
        for (const QVariant& ref : refs) {
            row.insert(QStringLiteral("ref_ln_sec"), ref);
            InsertSameNamed(DbTable, columns,
                            {{IdField, GetCounterList()->GetNextID(IdField)}, {QStringLiteral("doc_id"), FRepDocID}}, row);
        }
    }
    FDataSet->Close();
}

void TOLAdviseImporter::UpdateAdviceDetails()
{
    // The values come from the header and are the same for all detail rows of this document;
    // whatever the file gave in these seven columns is overwritten, with NULL where a header date
    // is missing.
    ExecParamSQL(QStringLiteral("update ol_advice_detl set regis_code = :P0, regis_name = :P1, pay_ag_cod = :P2, "
                                "pay_ag_nam = :P3, event_date = :P4, block_date = :P5, unblock_da = :P6 where doc_id = :P7"),
                 {HeaderText("regis_code"), HeaderText("regis_name"), HeaderText("pay_ag_cod"), HeaderText("pay_ag_nam"),
                  HeaderDate("event_date"), HeaderDate("block_date"), HeaderDate("unblock_da"), FRepDocID},
                 {ftString, ftString, ftString, ftString, ftDateTime, ftDateTime, ftDateTime, ftInteger});
}

void TOLAdviseImporter::AppendAdviceRow()
{
    const QHash<QString, QString> columns = TableColumns(QStringLiteral("ol_advice"));
    // The ids are passed as fixed values, so a header field of the same name, such as report_id,
    // cannot replace them.
    InsertSameNamed(QStringLiteral("ol_advice"), columns,
                    {{QStringLiteral("doc_id"), FRepDocID},
                     {QStringLiteral("corp_action_id"), FCorpActionId},
                     {QStringLiteral("order_desc_id"), GetActiveOrderDescId(QStringLiteral("OLADVICE"))},
                     {QStringLiteral("report_id"), FReportID}},
                    FHeader);
}

void TOLAdviseImporter::UpdateRests(bool OlderAdvice)
{
    // Types 2, 3 and 5 are cleared here and loaded anew below. Types 1 and 4 stay, because they
    // are merged rest by rest through FindMatchingRest.
    if (!OlderAdvice)
        ExecParamSQL(QStringLiteral("delete from ol_corp_action_rests where corp_action_id = :P0 "
                                    "and rest_type in ('2', '3', '5')"),
                     {FCorpActionId}, {ftInteger});
    OpenReportTable(QStringLiteral("crprests.dbf"));
    // The advised rests are held in memory because they are used twice: to update the stored
    // rests, and later to find stored ones the advice no longer names.
    std::vector<TRestRow> advised;
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next())
        advised.push_back(RowOf(*FDataSet));
    FDataSet->Close();
    // An advice without rests ends here, so neither the zeroing of type 1 rests nor the report
    // number below is reached.
    if (advised.empty())
        return;

    // The corporate action's rests as they stand, kept up to date below.
    const QHash<QString, QString> columns = TableColumns(QStringLiteral("ol_corp_action_rests"));
    std::vector<TRestRow> stored;
    {
        const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
            QStringLiteral("select * from ol_corp_action_rests where corp_action_id = :P0 order by ol_carest_id"),
            {FCorpActionId}, {ftInteger});
        for (; !rows->Eof(); rows->Next()) {
            TRestRow row;
            // The keys are lower case as in RowOf, so that FindMatchingRest can compare file rows
            // with stored ones.
            for (const QString& column : columns)
                row.insert(column.toLower(), rows->FieldByName(column).Value());
            stored.push_back(row);
        }
    }
    bool allDifferencesZero = true;
    bool restFiveSeen = false;
    bool allOpenRestsZero = true;
    for (const TRestRow& source : advised) {
        const QString type = Text(source, QStringLiteral("rest_type"));
        // An older advice must not undo newer amounts, so just its type 4 rests, which are added
        // and never overwrite, are considered.
        if (OlderAdvice && type != QLatin1String("4"))
            continue;
        bool replaced = false;
        const int match = FindMatchingRest(stored, source);
        if (type == QLatin1String("1") && match >= 0) {
            // An unchanged amount leaves the stored row alone, with its id and its compared mark.
            // If 100 is stored and 150 advised, the row is deleted and inserted again under a new
            // id with rest_change 'Y'.
            if (Decimal(stored[match].value(QStringLiteral("rest"))) == Decimal(source.value(QStringLiteral("rest"))))
                continue;
            ExecParamSQL(QStringLiteral("delete from ol_corp_action_rests where ol_carest_id = :P0"),
                         {stored[match].value(QStringLiteral("ol_carest_id"))}, {ftInteger});
            // The list has to follow the database, or a later rest in this advice could match a
            // row that no longer exists. The index match is not used after this.
            stored.erase(stored.begin() + match);
            replaced = true;
        } else if (type == QLatin1String("4") && (Text(source, QStringLiteral("profit_typ")) != QLatin1String("1") || match >= 0)) {
            // A type 4 rest is added only for profit type 1 and only if an equal one is not
            // already stored, so receiving the same advice again does not double it.
            continue;
        }
        TRestRow row = source;
        QString account, section;
        // A joined account is stored as account and section in their own columns; an account that
        // does not split is kept as it came.
        if (SplitAccountSection(Text(source, QStringLiteral("depo_acc_c")), account, section)) {
            row.insert(QStringLiteral("depo_acc_c"), account);
            row.insert(QStringLiteral("section_code"), section);
        }
        row.insert(QStringLiteral("rest"), Decimal(source.value(QStringLiteral("rest"))).toString());
        const int id = GetCounterList()->GetNextID(QStringLiteral("ol_carest_id"));
        InsertSameNamed(QStringLiteral("ol_corp_action_rests"), columns,
                        {{QStringLiteral("corp_action_id"), FCorpActionId},
                         {QStringLiteral("ol_carest_id"), id},
                         {QStringLiteral("compared"), QStringLiteral("N")},
                         {QStringLiteral("rest_change"), replaced ? QStringLiteral("Y") : QStringLiteral("N")}},
                        row);
        // The copy kept in memory needs the new id, since a later deletion or zeroing addresses
        // the row by it. Being in the list, the rest also stops an identical type 4 row further
        // down the same file.
        row.insert(QStringLiteral("ol_carest_id"), id);
        row.insert(QStringLiteral("corp_action_id"), FCorpActionId);
        stored.push_back(row);
        if (type == QLatin1String("5")) {
            restFiveSeen = true;
            if (!Decimal(source.value(QStringLiteral("open_rest"))).isZero())
                allOpenRestsZero = false;
            if (!Decimal(source.value(QStringLiteral("diff_rest"))).isZero())
                allDifferencesZero = false;
        }
    }
    if (!OlderAdvice) {
        // A declared rest the advice no longer names is down to nothing.
        for (const TRestRow& rest : stored) {
            // The search now runs the other way, from a stored rest to the advised ones, which
            // works because AccountsAgree accepts the joined form on either side. A rest already
            // at "0" is skipped, so its compared mark is not reset.
            if (Text(rest, QStringLiteral("rest_type")) != QLatin1String("1") || FindMatchingRest(advised, rest) >= 0 ||
                Text(rest, QStringLiteral("rest")) == QLatin1String("0"))
                continue;
            ExecParamSQL(QStringLiteral("update ol_corp_action_rests set rest = '0', compared = 'N' where ol_carest_id = :P0"),
                         {rest.value(QStringLiteral("ol_carest_id"))}, {ftInteger});
        }
    }
    // The status follows the type 5 rests. If some open_rest is not zero, zero differences
    // throughout mean finished and any other difference means in progress. With open rests of 500
    // and differences of 0 it is finished; one difference of 20 makes it in progress. If all open
    // rests are zero, the status is left as it was.
    if ((FProvision == pRequired || FProvision == pOnlyForSomeCat) && restFiveSeen && !allOpenRestsZero)
        SetDocStatus(FCorpActionDocId, allDifferencesZero ? TDocStatus::dsOLFinish : TDocStatus::dsOLProgress);
    // An older advice leaves the number and date of the newer report in place.
    if (!OlderAdvice)
        SetCorpActionReportNum(FCorpActionId, FRepNum, FRepDate);
}

void TOLAdviseImporter::SetStatusByProvision()
{
    // For the provisions not named here the status stays as UpdateRests or the earlier steps left
    // it.
    if (FProvision == pAnyway)
        SetDocStatus(FCorpActionDocId, TDocStatus::dsOLFinish);
    else if (FProvision == pNotRequired)
        SetDocStatus(FCorpActionDocId, TDocStatus::dsOLNotRequired);
}
