// The corporate-action report forms: the check of declared rests, the unload
// of owners, the list of owners with payment details, tax ids, blocked
// balances and total quantities, the head of a list, and the registered owner
// list carried as XML. A corporate action's data are only replaced by the
// newest report for it and the account.

#include "import/ReportImporter.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/dbf/HalcUtil.h"
#include "core/locks/CounterList.h"
#include "core/text/Bcd.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/reference/GlobalVars.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rows/DocumentRows.h"
#include "exchange/receivers/DocReceivers.h"
#include "ownerlists/services/CorpActionQueries.h"
#include "ownerlists/services/RegisterLists.h"
#include "ownerlists/unloader/ShareholdersXml.h"

#include <QFileInfo>

namespace {

// The %1 takes the corporate action's reference, so every use goes through arg(). kNoAccount has
// no placeholder and is passed to Warn as it stands.
const QString kNoCorpAction = QStringLiteral("Не найдено корпоративное действие по референсу \"%1\".");
const QString kNoAccount = QStringLiteral("Номер счета депо не определен.");

// Reads a field of the current row by name. A column the table lacks gives an empty string instead
// of a call through a null field, so callers cannot tell a lacking column from an empty value and
// test only for emptiness.
QString Text_ReportImporterOwnerLists(const TDataSet& table, const char* name)
{
    const TField* field = table.FindField(QLatin1String(name));
    return field ? field->AsString() : QString();
}

// The list's shareholders of the corporate action's document for the account.
const char* const kListShareholders =
    "select sh.* from ol_register_list rg inner join ol_shareholders sh on rg.ol_register_id = sh.ol_register_id "
    "where rg.doc_id = :P0 and rg.depo_acc_c = :P1";

} // namespace

// Picks the step by the form's code; a form not named here does nothing in the first chain. GS062,
// GS610 and IS062 run under RunTolerated, so their failure is rolled back and the import goes on,
// whereas an exception from ImportOwnersUnload or StoreCashAccount leaves this method and reaches
// the caller.
void TReportImporter::RunSpecialForms(const QString& Form)
{
    if (Form == QLatin1String("GS062"))
        RunTolerated([this] { ImportRestsCheck(); });
    else if (Form == QLatin1String("GS070"))
        ImportOwnersUnload();
    else if (Form == QLatin1String("GS610"))
        RunTolerated([this] { ImportOwnerList(); });
    else if (Form == QLatin1String("IS062"))
        RunTolerated([this] { ImportOwnerListHead(); });
    else if (Form == QLatin1String("MS009"))
        StoreCashAccount();
    // Tested apart from the chain above, because a form may have its own step and also carry the
    // XML register. It has to come last: LoadOwnerRegister reads no table itself and relies on
    // FReference and FAccountCode as the form's step left them.
    if (TReportWithXmlRegister::IsReportWithXmlRegister(Form))
        LoadOwnerRegister();
}

// Replaces the checked rests (rest_type '5') of one account in a corporate action with the rows of
// shhckiss.dbf, then sets the action's status from the comparison. shhckres.dbf supplies the
// reference and the account that select what is replaced. Each early return is an ordinary end and
// not a failure, so whatever was written before it stays.
void TReportImporter::ImportRestsCheck()
{
    FReference = ReadDbfReference(QStringLiteral("shhckres.dbf"));
    FAccountCode = ReadDbfField(QStringLiteral("shhckres.dbf"), QStringLiteral("depo_acc_c"));
    if (FAccountCode.isEmpty()) {
        Warn(kNoAccount);
        return;
    }
    // Written before the corporate action is looked up, so the report keeps its reference and
    // account even when no action is found for them.
    ExecParamSQL(QStringLiteral("update reports set reference = :P0, account_code = :P1 where report_id = :P2"),
                 {FReference, FAccountCode, FReportID}, {ftString, ftString, ftLargeint});
    const int corpAction = GetCorpActionIdByReference(FReference);
    if (corpAction == -1) {
        Warn(kNoCorpAction.arg(FReference));
        return;
    }
    UpdateCorpActionStatusCodes(QStringLiteral("shhckres.dbf"), corpAction);
    // Stands before the first delete: everything below replaces rests, report number and status,
    // and an older report that arrives late must not put its figures over newer ones.
    if (GetLastReportId(corpAction, FAccountCode, FReportID) != lrNewest) {
        Warn(QStringLiteral("Остатки по корпоративному действию \"%1\" не обновляются, т.к. уже принят более новый "
                            "отчет")
                 .arg(FReference));
        return;
    }
    // The checked rests are stored under the account part of a split account: those are the ones replaced.
    QString ownAccount = FAccountCode, ownSection;
    // For an account with a section the section is part of the condition, so checked rests of the
    // account's other sections stay. The other rest types are left alone in both branches.
    if (SplitAccountSection(FAccountCode, ownAccount, ownSection))
        ExecParamSQL(QStringLiteral("delete from ol_corp_action_rests where corp_action_id = :P0 and depo_acc_c = :P1 "
                                    "and section_code = :P2 and rest_type = '5'"),
                     {corpAction, ownAccount, ownSection}, {ftInteger, ftString, ftString});
    else
        ExecParamSQL(QStringLiteral("delete from ol_corp_action_rests where corp_action_id = :P0 and depo_acc_c = :P1 "
                                    "and rest_type = '5'"),
                     {corpAction, FAccountCode}, {ftInteger, ftString});

    if (ReportFileExists(QStringLiteral("shhckiss.dbf"))) {
        OpenReportTable(QStringLiteral("shhckiss.dbf"));
        // Asked after the delete above, and without a condition on account or type: any row left
        // in the corporate action is enough, for example a declared rest of type '1'. When nothing
        // is left, the file's rows are not stored and the report number and status stay as they
        // were.
        const bool hasRests =
            !GetParamValue(QStringLiteral("select 1 from ol_corp_action_rests where corp_action_id = :P0 limit 1"),
                           {corpAction}, {ftInteger})
                 .isNull();
        if (!FDataSet->IsEmpty() && hasRests) {
            for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) {
                const QString line = Text_ReportImporterOwnerLists(*FDataSet, "depo_acc_c");
                // The whole account as written in the row is compared with the report's account,
                // before it is split. A row of another account is reported and skipped, since the
                // delete above cleared only this report's account and a foreign row would be added
                // beside the ones already stored.
                if (line.compare(FAccountCode, Qt::CaseInsensitive) != 0) {
                    Warn(QStringLiteral("В отчете найдена информация по счету не указанному в поручении"));
                    continue;
                }
                // Starts as the whole account, so that an account without a section is stored
                // unchanged; the empty section then goes into the database as NULL.
                QString account = line, section;
                SplitAccountSection(line, account, section);
                const TBcd open = ReportDecimal(Text_ReportImporterOwnerLists(*FDataSet, "units_acc"));
                const TBcd diff = ReportDecimal(Text_ReportImporterOwnerLists(*FDataSet, "units_un"));
                // The total is not read from the file but computed as open plus difference in
                // decimal arithmetic: units_acc "100,5" and units_un "-0,5" give a rest of 100.
                // The figures are bound as strings, which keeps them out of floating point on the
                // way to the database.
                ExecParamSQL(
                    QStringLiteral("insert into ol_corp_action_rests (corp_action_id, ol_carest_id, rest_type, "
                                   "security_c, short_name, depo_acc_c, section_code, state_regi, open_rest, "
                                   "open_hrest, open_nrest, diff_rest, rest) values (:P0, :P1, '5', :P2, :P3, :P4, "
                                   ":P5, :P6, :P7, :P8, :P9, :P10, :P11)"),
                    {corpAction, GetCounterList()->GetNextID(QStringLiteral("ol_carest_id")),
                     Text_ReportImporterOwnerLists(*FDataSet, "security_c"), Text_ReportImporterOwnerLists(*FDataSet, "iss_short_"), account,
                     section.isEmpty() ? QVariant() : QVariant(section), Text_ReportImporterOwnerLists(*FDataSet, "state_regi"),
                     open.toString(), ReportDecimal(Text_ReportImporterOwnerLists(*FDataSet, "units_hold")).toString(),
                     ReportDecimal(Text_ReportImporterOwnerLists(*FDataSet, "units_nom")).toString(), diff.toString(),
                     (open + diff).toString()},
                    {ftInteger, ftInteger, ftString, ftString, ftString, ftString, ftString, ftString, ftString,
                     ftString, ftString, ftString});
            }
            FDataSet->Close();
            SetCorpActionReportNum(corpAction, FRepNum, FRepDate);
            // Must follow the inserts, because AllRestsMatched judges the rests now stored. The
            // action is finished when every declared rest agrees with its checked one, otherwise
            // it goes back to being in progress.
            SetDocStatus(GetCorpActionDocId(corpAction),
                         AllRestsMatched(corpAction) ? TDocStatus::dsOLFinish : TDocStatus::dsOLProgress);
        }
        FDataSet->Close();
    }
    // Only rows that came from this same report document are removed, so storing it again does not
    // double them, while check lists from other reports on the action remain. This part runs
    // whether or not shhckiss.dbf was present.
    ExecParamSQL(QStringLiteral("delete from ol_corp_action_cklst where corp_action_id = :P0 and doc_id = :P1"),
                 {corpAction, FRepDocID}, {ftInteger, ftInteger});
    CopyDbfToTable(QStringLiteral("shhcklst.dbf"), QStringLiteral("ol_corp_action_cklst"),
                   QStringLiteral("ol_cacklst_id"), QStringLiteral("corp_action_id"), corpAction);
}

// Handles the unload of an owner list in two stages. The first only labels the report with the
// reference, security codes and account found in unlshh.dbf. The second, for orders of type "63",
// empties the registered list and the open rests of that account. FOrderType must therefore be set
// before this runs.
void TReportImporter::ImportOwnersUnload()
{
    const QString table = QStringLiteral("unlshh.dbf");
    if (ReportFileExists(table)) {
        FReference = ReadDbfReference(table);
        // Unlike the check of rests, this writes the reference and the account in separate
        // updates, each only when it has a value, so an empty field in the table does not wipe
        // what the report row already holds.
        if (!FReference.isEmpty())
            ExecParamSQL(QStringLiteral("update reports set reference = :P0 where report_id = :P1"),
                         {FReference, FReportID}, {ftString, ftLargeint});
        UpdateReportSecCodes(table);
        FAccountCode = ReadDbfField(table, QStringLiteral("Depo_acc_c"));
        if (!FAccountCode.isEmpty())
            ExecParamSQL(QStringLiteral("update reports set account_code = :P0 where report_id = :P1"),
                         {FAccountCode, FReportID}, {ftString, ftLargeint});
    }
    if (FOrderType != QLatin1String("63"))
        return;
    const QString reference = ReadDbfReference(table);
    const int corpAction = GetCorpActionIdByReference(reference);
    if (corpAction == -1) {
        Warn(kNoCorpAction.arg(reference));
        return;
    }
    if (FAccountCode.isEmpty()) {
        Warn(kNoAccount);
        return;
    }
    if (GetLastReportId(corpAction, FAccountCode, FReportID) != lrNewest) {
        Warn(QStringLiteral("Зарегистрированный список по корпоративному действию \"%1\" не очищается, т.к. уже принят "
                            "более новый отчет")
                 .arg(reference));
        return;
    }
    const int corpDoc = GetCorpActionDocId(corpAction);
    DeleteRegisterLists(corpDoc, FAccountCode);
    // Zeroing the open rest moves the whole total into the difference, which keeps rest = open +
    // difference. For example, open 100, difference 20 and rest 120 become open 0, difference 120
    // and rest 120.
    ExecParamSQL(QStringLiteral("update ol_corp_action_rests set open_rest = 0, open_hrest = 0, open_nrest = 0, "
                                "diff_rest = rest where corp_action_id = :P0 and depo_acc_c = :P1"),
                 {corpAction, FAccountCode}, {ftInteger, ftString});
    SetCorpActionCalcAcc(corpAction, FAccountCode, false);
    // The status is only ever moved back to in progress here. When the rests still match after the
    // zeroing, the document keeps the status it had.
    if (!AllRestsMatched(corpAction))
        SetDocStatus(corpDoc, TDocStatus::dsOLProgress);
}

// Takes reference, account and issuer from the first row of outshlst.dbf, then applies the
// optional tables one by one. Without that file, or with no row in it, nothing is done at all. The
// tables share the one FDataSet, so each block closes it before the next opens another file.
void TReportImporter::ImportOwnerList()
{
    if (!ReportFileExists(QStringLiteral("outshlst.dbf")))
        return;
    OpenReportTable(QStringLiteral("outshlst.dbf"));
    FDataSet->First();
    if (FDataSet->Eof()) {
        FDataSet->Close();
        return;
    }
    // All three values are copied out while the table is open on its first row, because the
    // component is closed right after and later reopened on other tables.
    FReference = Text_ReportImporterOwnerLists(*FDataSet, "REFERENCE");
    FAccountCode = Text_ReportImporterOwnerLists(*FDataSet, "depo_acc_c");
    const QString issuer = Text_ReportImporterOwnerLists(*FDataSet, "ISSUER_NAM");
    FDataSet->Close();
    ExecParamSQL(QStringLiteral("update reports set reference = :P0, account_code = :P1 where report_id = :P2"),
                 {FReference, FAccountCode, FReportID}, {ftString, ftString, ftLargeint});
    const int corpAction = GetCorpActionIdByReference(FReference);
    // Both conditions are reported before the common return below, so a report that lacks the
    // account and also has an unknown reference leaves two warnings and not just the first.
    if (corpAction == -1)
        Warn(kNoCorpAction.arg(FReference));
    if (FAccountCode.isEmpty())
        Warn(QStringLiteral("В отчете не указан счет."));
    if (corpAction == -1 || FAccountCode.isEmpty())
        return;
    if (GetLastReportId(corpAction, FAccountCode, FReportID) != lrNewest) {
        Warn(QStringLiteral("Зарегистрированный список по корпоративному действию \"%1\" по счету \"%2\" не очищается, "
                            "т.к. уже принят более новый отчет")
                 .arg(FReference, FAccountCode));
        return;
    }
    ExecParamSQL(QStringLiteral("update ol_corp_actions set issue_short_name = :P0 where corp_action_id = :P1"),
                 {issuer, corpAction}, {ftString, ftInteger});
    const int corpDoc = GetCorpActionDocId(corpAction);

    // Payment details of the shareholders of the registered list.
    if (ReportFileExists(QStringLiteral("outshchb.dbf"))) {
        // The registered shareholders are opened once for the whole table and searched for each
        // row. Locate also positions the query, so the fields read after it belong to the holder
        // just found.
        const std::unique_ptr<TKVBQuery> holders =
            OpenParamQuery(QLatin1String(kListShareholders), {corpDoc, FAccountCode}, {ftInteger, ftString});
        OpenReportTable(QStringLiteral("outshchb.dbf"));
        for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) {
            const QString code = Text_ReportImporterOwnerLists(*FDataSet, "SHAREHOLDE");
            const QString nominee = Text_ReportImporterOwnerLists(*FDataSet, "BNK_PROP_N");
            if (holders->Locate(QStringLiteral("shareholder_code"), code)) {
                // The update is sent only when the value differs, which spares a statement for
                // each unchanged holder of a long list.
                if (holders->FBNS(QStringLiteral("payment_from_nominee")) != nominee)
                    ExecParamSQL(QStringLiteral("update ol_shareholders set payment_from_nominee = :P0 where "
                                                "ol_shareholder_id = :P1"),
                                 {nominee, holders->FBNI(QStringLiteral("ol_shareholder_id"))}, {ftString, ftInteger});
            } else {
                Warn(QStringLiteral("Клиент с кодом <%1> не обнаружен в Зарегистрированном в КВБ списке по счету <%2>. "
                                    "Информация по клиенту не внесена в КД <%3>.")
                         .arg(code, FAccountCode, FReference));
            }
        }
        FDataSet->Close();
    }

    // Tax ids of the accounts.
    if (ReportFileExists(QStringLiteral("bpst_rur.dbf"))) {
        OpenReportTable(QStringLiteral("bpst_rur.dbf"));
        // One update reaches the account's details in every advice document of the corporate
        // action. If an account appears in several rows, the last row's tax ids remain.
        for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next())
            ExecParamSQL(QStringLiteral("update ol_advice_reqv set inn = :P0, kpp = :P1 where ol_reqv_id in (select "
                                        "ar.ol_reqv_id from ol_advice ad inner join ol_advice_reqv ar on ad.doc_id = "
                                        "ar.doc_id where ad.corp_action_id = :P2 and ar.depo_acc_c = :P3)"),
                         {Text_ReportImporterOwnerLists(*FDataSet, "INN"), Text_ReportImporterOwnerLists(*FDataSet, "KPP"), corpAction, Text_ReportImporterOwnerLists(*FDataSet, "DEPO_ACC_C")},
                         {ftString, ftString, ftInteger, ftString});
        FDataSet->Close();
    }

    // The profit type of the declared rests.
    if (ReportFileExists(QStringLiteral("outshrst.dbf"))) {
        OpenReportTable(QStringLiteral("outshrst.dbf"));
        if (!FDataSet->IsEmpty()) {
            const std::unique_ptr<TKVBQuery> rests = OpenParamQuery(
                QStringLiteral("select * from ol_corp_action_rests where corp_action_id = :P0 and rest_type = '1'"),
                {corpAction}, {ftInteger});
            // Driven by the stored declared rests and not by the file's rows: each rest looks up
            // its account in the table. A rest whose account is not there keeps the profit type it
            // had.
            for (rests->First(); !rests->Eof(); rests->Next()) {
                if (!FDataSet->Locate(QStringLiteral("DEPO_ACC_C"), rests->FBNS(QStringLiteral("depo_acc_c"))))
                    continue;
                const QString nominee = Text_ReportImporterOwnerLists(*FDataSet, "BNK_PROP_N");
                // "Y" gives profit type "4" and "N" gives "1". Any other content, including a
                // blank field, gives an empty string, which is still written and so clears an
                // earlier type.
                const QString type = nominee == QLatin1String("Y")   ? QStringLiteral("4")
                                     : nominee == QLatin1String("N") ? QStringLiteral("1")
                                                                     : QString();
                ExecParamSQL(QStringLiteral("update ol_corp_action_rests set profit_typ = :P0 where ol_carest_id = :P1"),
                             {type, rests->FBNI(QStringLiteral("ol_carest_id"))}, {ftString, ftInteger});
            }
        }
        FDataSet->Close();
    }

    UpdateReportSecCodes(QStringLiteral("shhh_iss.dbf"));
    SplitBlockedBalances(corpAction, corpDoc);
    StoreTotalQuantities(corpAction, corpDoc);
}

// Rebuilds the 'SPB' rows of ol_blocked for the account's registered list from outshrda.dbf. The
// rows hang on balances already stored for the list's shareholders, so the list must be loaded
// before this has anything to attach to.
void TReportImporter::SplitBlockedBalances(int CorpActionId, int CorpDocId)
{
    Q_UNUSED(CorpActionId);
    const QString table = QStringLiteral("outshrda.dbf");
    if (!ReportFileExists(table))
        return;
    // ReportFileExists has found the file, but its name in the archive may differ in case. The
    // archive's own spelling is needed for the size test: QFileInfo gives size 0 for a path that
    // does not exist, and the limit would then never apply.
    QString name = table;
    for (const QString& entry : FReportFileList)
        if (entry.compare(table, Qt::CaseInsensitive) == 0)
            name = entry;
    // The limit is one twentieth of the owner list limit, which is in megabytes: a setting of 100
    // gives 104857600 / 20 = 5242880 bytes, or 5 MB. The cast to qint64 comes before the
    // multiplication because from 2048 upwards the product no longer fits a 32-bit int. A file of
    // exactly the limit is still processed.
    if (QFileInfo(FUnzipPath + name).size() > qint64(GetMaxOwnerListSize()) * 1048576 / 20) {
        Warn(QStringLiteral("Обработка прилагаемой к отчету информации об \"Остатках по дополнительным местам "
                            "хранения\" займет существенное время и, поэтому, пропускается. Эти данные не будут "
                            "отражены в экранных формах корпоративного действия. Для просмотра этой информации "
                            "обращайтесь к печатной форме отчета."));
        return;
    }
    // Comes after the size test, so a skipped file leaves the earlier rows in place. Without the
    // delete, each further report would add its rows to the old ones. Blocked quantities of other
    // categories are not touched.
    ExecParamSQL(QStringLiteral("delete from ol_blocked where blocked_category = 'SPB' and ol_sec_balance_id in "
                                "(select sb.ol_sec_balance_id from ol_register_list rg join ol_shareholders sh on "
                                "sh.ol_register_id = rg.ol_register_id join ol_sec_balances sb on "
                                "sb.ol_shareholder_id = sh.ol_shareholder_id where rg.doc_id = :P0 and rg.depo_acc_c = "
                                ":P1)"),
                 {CorpDocId, FAccountCode}, {ftInteger, ftString});
    OpenReportTable(table);
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) {
        const QString holder = Text_ReportImporterOwnerLists(*FDataSet, "SHAREHOLDE");
        const QString security = Text_ReportImporterOwnerLists(*FDataSet, "SECURITY_C");
        // min() makes the query return one row even when nothing matches, with NULL as its value,
        // which is what the test below relies on. If the holder has several balances of the
        // security, the row is attached to the one with the lowest id, so its quantity is not
        // counted more than once.
        const QVariant balance = GetParamValue(
            QStringLiteral("select min(sb.ol_sec_balance_id) from ol_register_list rg join ol_shareholders sh on "
                           "sh.ol_register_id = rg.ol_register_id join ol_sec_balances sb on sb.ol_shareholder_id = "
                           "sh.ol_shareholder_id where rg.doc_id = :P0 and rg.depo_acc_c = :P1 and "
                           "sh.shareholder_code = :P2 and sb.proprietary_security_code = :P3"),
            {CorpDocId, FAccountCode, holder, security}, {ftInteger, ftString, ftString, ftString});
        if (balance.isNull()) {
            Log(QStringLiteral("Бумага %1, остаток по которой содержится в загружаемом файле (для клиента с кодом %2), "
                               "отсутствует в обновляемом КД.")
                    .arg(security, holder));
            continue;
        }
        ExecParamSQL(QStringLiteral("insert into ol_blocked (ol_blocked_id, ol_sec_balance_id, blocked_category, "
                                    "spb_name, spb_code, blocked_quantity) values (:P0, :P1, 'SPB', :P2, :P3, :P4)"),
                     {GetCounterList()->GetNextID(QStringLiteral("ol_blocked_id")), balance,
                      Text_ReportImporterOwnerLists(*FDataSet, "ASSET_NAME"), Text_ReportImporterOwnerLists(*FDataSet, "ASSET_CODE"),
                      ReadDbfBcd(*FDataSet, QStringLiteral("CURR_REST")).toString()},
                     {ftInteger, ftInteger, ftString, ftString, ftString});
    }
    FDataSet->Close();
}

// Writes the CURR_REST of each row of outshrcr.dbf as the total quantity of the holder's balance
// in that security. It only updates: a security the holder has no balance for matches no row and
// passes silently, while an unknown holder is logged and skipped.
void TReportImporter::StoreTotalQuantities(int CorpActionId, int CorpDocId)
{
    Q_UNUSED(CorpActionId);
    const QString table = QStringLiteral("outshrcr.dbf");
    if (!ReportFileExists(table))
        return;
    const std::unique_ptr<TKVBQuery> holders =
        OpenParamQuery(QLatin1String(kListShareholders), {CorpDocId, FAccountCode}, {ftInteger, ftString});
    OpenReportTable(table);
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) {
        const QString holder = Text_ReportImporterOwnerLists(*FDataSet, "SHAREHOLDE");
        if (!holders->Locate(QStringLiteral("shareholder_code"), holder)) {
            Log(QStringLiteral("Клиент с кодом %1 не обнаружен в Зарегестрированном в КВБ списке. Информация по клиенту "
                               "не внесена в КД %2.")
                    .arg(holder, FReference));
            continue;
        }
        // The holder's id comes from the row on which Locate has just left the query, so this has
        // to stay behind the check above. Several balances of the same security would all receive
        // the same total.
        ExecParamSQL(QStringLiteral("update ol_sec_balances set total_quantity = :P0 where ol_shareholder_id = :P1 and "
                                    "proprietary_security_code = :P2"),
                     {ReadDbfBcd(*FDataSet, QStringLiteral("CURR_REST")).toString(),
                      holders->FBNI(QStringLiteral("ol_shareholder_id")), Text_ReportImporterOwnerLists(*FDataSet, "SECURITY_C")},
                     {ftString, ftInteger, ftString});
    }
    FDataSet->Close();
}

// Handles the head of a list, which brings the reference and the issuer but not the account; that
// is fetched through the order the report answers. It replaces no rests or lists, so it does not
// ask whether the report is the newest, and an unknown reference passes without a warning.
void TReportImporter::ImportOwnerListHead()
{
    if (ReportFileExists(QStringLiteral("shhhead.dbf"))) {
        OpenReportTable(QStringLiteral("shhhead.dbf"));
        FDataSet->First();
        if (!FDataSet->Eof()) {
            FReference = Text_ReportImporterOwnerLists(*FDataSet, "REFERENCE");
            const QString issuer = Text_ReportImporterOwnerLists(*FDataSet, "ISSUER_NAM");
            FDataSet->Close();
            // Needs the report row to be linked to its order already, since the join goes through
            // order_doc_id. Without a linked order the result is empty, and the update below then
            // stores NULL as the account.
            FAccountCode = GetParamValue(QStringLiteral("select o.depo_acc_c from reports r join order40 o on o.doc_id "
                                                        "= r.order_doc_id where r.doc_id = :P0"),
                                         {FRepDocID}, {ftInteger})
                               .toString();
            ExecParamSQL(QStringLiteral("update reports set reference = :P0, account_code = :P1 where report_id = :P2"),
                         {FReference, FAccountCode.isEmpty() ? QVariant() : QVariant(FAccountCode), FReportID},
                         {ftString, ftString, ftLargeint});
            const int corpAction = GetCorpActionIdByReference(FReference);
            if (corpAction != -1)
                ExecParamSQL(QStringLiteral("update ol_corp_actions set issue_short_name = :P0 where corp_action_id = "
                                            ":P1"),
                             {issuer, corpAction}, {ftString, ftInteger});
        }
        FDataSet->Close();
    }
    UpdateReportSecCodes(QStringLiteral("shhh_iss.dbf"));
}

// Replaces the account's registered list with the contents of shareholders.xml. It runs after the
// form's own step and uses the reference and account that step set. The checks before the load run
// outside RunTolerated, so an exception in them ends up with the caller; only the load itself is
// tolerated.
void TReportImporter::LoadOwnerRegister()
{
    const QString file = QStringLiteral("shareholders.xml");
    if (!ReportFileExists(file))
        return;
    const int corpAction = GetCorpActionIdByReference(FReference);
    if (corpAction == -1) {
        Warn(kNoCorpAction.arg(FReference));
        return;
    }
    if (FAccountCode.isEmpty()) {
        Warn(kNoAccount);
        return;
    }
    // Has to precede both ways of going on, because the oversized case below deletes the stored
    // list and the normal case loads a new one.
    if (GetLastReportId(corpAction, FAccountCode, FReportID) != lrNewest) {
        Warn(QStringLiteral("Зарегистрированный список по корпоративному действию \"%1\" по счету \"%2\" не "
                            "обновляется, т.к. уже принят более новый отчет")
                 .arg(FReference, FAccountCode));
        return;
    }
    QString name = file;
    for (const QString& entry : FReportFileList)
        if (entry.compare(file, Qt::CaseInsensitive) == 0)
            name = entry;
    // Here the full limit applies, not the twentieth used for the blocked balances. As there, the
    // name is first taken from the archive's listing so that the size of the real file is
    // measured.
    if (QFileInfo(FUnzipPath + name).size() > qint64(GetMaxOwnerListSize()) * 1048576) {
        Warn(QStringLiteral("Обработка прилагаемого к отчету зарегистрированного списка владельцев может занять "
                            "существенное время.\n\r На текущий момент данные о зарегистрированном в КВБ списке на "
                            "экранной форме КД не обновлены. \n\r Для их обновления необходимо нажать кнопку "
                            "\"Обновить зарег. список\" на закладке \"Зарегистрированный в КВБ список\" КД с "
                            "референсом %1")
                 .arg(FReference));
        // An oversized list is not loaded, but the old one is removed too, so that an outdated
        // list is not shown as the current one. The account is flagged with true, where
        // ImportOwnersUnload sets false, and the user is told to start the update from the
        // corporate action's form.
        SetCorpActionCalcAcc(corpAction, FAccountCode, true);
        DeleteRegisterLists(GetCorpActionDocId(corpAction), FAccountCode);
        return;
    }
    RunTolerated(
        [&] {
            ImportShareholdersXml(FUnzipPath, FReference, true, FAccountCode, [this](int shareholders) {
                // Logs progress at every thousandth owner, so a list of 2500 gives lines at 1000
                // and 2000 instead of one for each owner.
                if (shareholders % 1000 == 0)
                    Log(QStringLiteral("Загружено владельцев: %1").arg(shareholders));
            });
        },
        QStringLiteral("Загрузка списка. %1"));
}
