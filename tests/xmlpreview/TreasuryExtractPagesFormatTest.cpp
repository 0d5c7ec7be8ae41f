// A treasury extract composed on its pages on the chain's database: the file
// its unloader writes from what the pages saved is what the format's schema
// accepts, loads back into the same rows with the amounts exact, and its
// print form shows the totals the pages computed.

#include "PrintFormTestSupport.h"

#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/manager/DocManager.h"
#include "documents/transit/TranzitCreation.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/DBControls.h"
#include "editing/window/OrderViewList.h"
#include "pages/transit/TranzitFilePages.h"
#include "pages/transit/fkextract/FkotchOperations.h"
#include "pages/transit/fkextract/FkotchPages.h"

#include <QComboBox>

namespace {

// Plays the user who fills in a treasury extract: it creates the transit document, opens its two
// pages, types a balance and three operations, and lets the page handlers work out the totals.
// Statement then turns the saved body and operations into one string, which serves as the
// reference for the round trip: the document is written to XML, loaded as another document, and
// its string must be equal. The printed text is checked last, against the same totals. The clock,
// parameter store and message service belong to the fixture, so they outlive the pages that use
// them.
class TreasuryExtractPagesFormatTest : public PrintFormTest
{
protected:
    void SetUp() override
    {
        PrintFormTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this test the statements below would still run.
        if (IsSkipped() || HasFatalFailure())
            return;
        Bound(QStringLiteral("delete from sql_descriptors where order_desc_id = 605"));
        // The conflict clause lets the insert pass when the person is already there. The code must
        // be the one set as OWN_CODE below, and the printed page is expected to show it as a
        // participant's code.
        Bound(QStringLiteral("insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) "
                             "values ('FKBANK000001', 'Банк Тест', 'Y', 'N', 'N') on conflict do nothing"));
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("FKBANK000001"));
        Clock::install(&m_clock);
    }

    void TearDown() override
    {
        // Clock was given the address of a fixture member, so it is taken back before the fixture
        // is destroyed. TearDown also runs after a skipped SetUp, when no clock was installed.
        Clock::install(nullptr);
        PrintFormTest::TearDown();
    }

    // One operation through its editor: the type chosen, the rest typed.
    void AddOperation(TFkotchExtractDepositFrame& deposit, int type, const char* number, const char* sum)
    {
        // The new record has to exist before the editor is bound to the query, since the field
        // assignments below go to the query's current row.
        deposit.AccountOperationListFrame->AddRecordWithKeys();
        TKVBBatchQuery& rows = deposit.AccountOperationsQuery();
        TFkotchAccountOperationForm form;
        form.SetDataSet(&rows);
        rows.FieldByName(QStringLiteral("doc_num")).SetAsString(QString::fromLatin1(number));
        rows.FieldByName(QStringLiteral("corr_acc")).SetAsString(QStringLiteral("30101810400000000225"));
        rows.FieldByName(QStringLiteral("separate_acc")).SetAsString(QStringLiteral("05951000001"));
        rows.FieldByName(QStringLiteral("dep_docnum")).SetAsString(QStringLiteral("Д-12"));
        rows.FieldByName(QStringLiteral("dep_docdate")).SetValue(QDateTime(QDate(2026, 11, 20), QTime(0, 0)));
        form.OperationTypeComboBox->setCurrentIndex(type);
        // setCurrentIndex doesn't emit activated, which Qt sends only for a user's choice, so the
        // signal is sent by hand for the form's handler to run.
        emit form.OperationTypeComboBox->activated(type);
        form.OperationSumEdit->SetBcdValue(TBcd::parse(QString::fromLatin1(sum)));
        // Setting the value from code doesn't move the focus, so the handler for leaving the field
        // is called directly.
        form.OperationSumEditExit();
        // The row is posted before the list frame is told of the change, so AfterChange finds the
        // operation complete.
        rows.Post();
        deposit.AccountOperationListFrame->SetModified(true);
        deposit.AccountOperationListFrame->AfterChange();
    }

    // The body row and the operations of a transit version, without ids.
    QString Statement(int version)
    {
        // Flattens a version to text for comparing two documents whose ids differ. concat_ws
        // leaves out nulls together with their separator, so a null column shortens the string
        // instead of leaving an empty place. Operations are joined in id order, which makes their
        // sequence part of the comparison. The version number replaces both :v marks.
        return Bound(QStringLiteral(
                         "select concat_ws('|', (select concat_ws('|', to_char(doc_date, 'YYYY-MM-DD HH24:MI:SS'), doc_ver, "
                         "delivery_mode, delivery_confirmation, doc_type, doc_name, sender_doc_id, sender_id, sender_name, "
                         "receiver_id, receiver_name, part_code, acc_owner, account, acc_name, in_balance, out_balance, "
                         "to_char(select_date, 'YYYY-MM-DD'), total_sum_debet, total_sum_credit, records, "
                         "executor_name, executor_phone) from tranzit_4fkotch where tranzit_doc_id = :v), "
                         "(select string_agg(concat_ws(':', doc_num, corr_acc, oper_sum, line_code, line_type, kbk_code, "
                         "separate_acc, dep_docnum, to_char(dep_docdate, 'YYYY-MM-DD'), oper_purpose), ',' "
                         "order by account_operation_id) from tranzit_4fkotch_account_operations "
                         "where tranzit_doc_id = :v))")
                         .replace(QLatin1String(":v"), QString::number(version)))
            .toString();
    }

    TParamStore params;
    RecordingMessageService messages;
    // Declared after messages, which it refers to, so that it is destroyed first.
    ScopedMessageService messageScope{messages};
    ManualClock m_clock{QDateTime(QDate(2026, 12, 16), QTime(14, 25, 10))};
};

} // namespace

TEST_F(TreasuryExtractPagesFormatTest, AnExtractComposedOnThePagesIsWrittenValidLoadsBackExactAndPrintsItsTotals)
{
    TNewTranzitDoc made;
    made.OrderType = QStringLiteral("4FKOTCH");
    made.OriginatorCode = QStringLiteral("MC0000900000");
    made.RecipientCode = QStringLiteral("MC0000100000");
    made.DateText = QStringLiteral("16.12.2026");
    made.Number = QStringLiteral("7");
    const TCreatedTranzitDoc doc = CreateTranzitDoc(made);
    params.SetPBNI(QStringLiteral("DocID"), doc.DocId);
    params.SetPBNB(QStringLiteral("ReadOnly"), false);
    params.SetPBNI(QStringLiteral("TranzitDocId"), doc.TranzitDocId);
    {
        // The list is declared before the pages that keep its address, so it is destroyed after
        // them. The block closes before Statement is called, so the comparison rests on what
        // reached the database and not on open pages.
        TOrderViewList list;
        TTranzitExtractForFK file(TranzitFilePageDescription());
        file.UID = QStringLiteral("trz_FKextract");
        file.DocParamStore = &params;
        file.PageIndex = 0;
        file.BodyList = &list;
        list.Add(&file);
        TFkotchContainerFrame extract(FkotchExtractPageDescription());
        extract.UID = QStringLiteral("trz_treeNavigated_FKextract");
        extract.DocParamStore = &params;
        extract.PageIndex = 1;
        extract.BodyList = &list;
        list.Add(&extract);
        file.OpenBodyOrder(doc.DocId);
        extract.OpenBodyOrder(doc.DocId);
        extract.OnPageEnter();

        TKVBBatchQuery& body = extract.tblOrder();
        body.FieldByName(QStringLiteral("sender_doc_id")).SetAsString(QStringLiteral("SD-1"));
        body.FieldByName(QStringLiteral("account")).SetAsString(QStringLiteral("40105810000000000001"));
        body.FieldByName(QStringLiteral("acc_name")).SetAsString(QStringLiteral("Депозитный счет"));
        body.FieldByName(QStringLiteral("executor_name")).SetAsString(QStringLiteral("Иванова А. А."));
        body.FieldByName(QStringLiteral("executor_phone")).SetAsString(QStringLiteral("+7 495 000-00-00"));
        // The cast is unchecked: index 3 must stay the deposit frame, or the calls below act on
        // the wrong type.
        auto& deposit = *static_cast<TFkotchExtractDepositFrame*>(extract.DocumentFrame(3));
        deposit.AccountIncomeBalanceEdit->SetBcdValue(TBcd::parse(QStringLiteral("1000000.10")));
        deposit.AmountEditExit(deposit.AccountIncomeBalanceEdit, "in_balance");
        // Type 0 adds to the credit total and type 1 to the debit total. Credit is 750000.50 +
        // 0.07 = 750000.57, debit is 250000.20, and the closing balance is 1000000.10 + 750000.57
        // - 250000.20 = 1500000.47. The 0.07 would expose an amount that lost its kopecks.
        AddOperation(deposit, 0, "1", "750000.50");
        AddOperation(deposit, 0, "2", "0.07");
        AddOperation(deposit, 1, "3", "250000.20");

        // Begins the checking round before the page's syntax check, whose errors are then read
        // from the same checker.
        OrderSyntaxChecker().BeginChecking();
        EXPECT_EQ(extract.SyntaxCheck(doc.DocId), etSuccess);
        QStringList errors;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            errors << info.Description;
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        QString invalid;
        EXPECT_TRUE(extract.ValidCheck(invalid)) << invalid.toStdString();
        file.UpdateEdit();
        extract.UpdateEdit();
    }
    const QString statement = Statement(doc.TranzitDocId);
    // In the order of the query: opening balance, closing balance, extract date, debit, credit and
    // number of records. The bars at both ends keep a longer number from matching.
    EXPECT_TRUE(statement.contains(QStringLiteral("|1000000.10|1500000.47|2026-12-16|250000.20|750000.57|3|")))
        << statement.toStdString();

    const QString written = Write(doc.DocId, QStringLiteral("extract.xml"));
    try {
        ValidateXMLFileAgainstSchema(written, GetDocumentDescId(doc.DocId));
    } catch (const EValidateErorr& e) {
        // A schema error is recorded without ending the test, so loading and printing are still
        // tried.
        ADD_FAILURE() << e.Reason.toStdString();
    }
    const int loaded = Load(written);
    const int loadedVersion = CurrentVersion(loaded);
    // Were both versions the same, the next comparison would set a row against itself and prove
    // nothing.
    ASSERT_NE(loadedVersion, doc.TranzitDocId);
    EXPECT_EQ(Statement(loadedVersion), statement);

    // The target path must be set before the form is shown, as the PDF is read from it afterwards.
    m_previews.PdfFile = m_dir.file(QStringLiteral("extract.pdf"));
    TDocManager manager;
    ASSERT_EQ(ErrorOf([&] { manager.ShowXMLPrintForm(doc.DocId, true); }).toStdString(), "(no error)");
    const QString text = PdfFlowText(m_previews.PdfFile);
    for (const char* expected :
         {"Выписка по депозитным счетам Федерального казначейства", "Входящий остаток по счету 1000000.10",
          "Общая сумма операций по дебету 250000.20", "Общая сумма операций по кредиту 750000.57",
          "Исходящий остаток по счету 1500000.47", "Количество записей информации 3",
          "ЭДО-код Участника FKBANK000001", "Наименование Участника Казначейство России"})
        EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected))) << expected;
}
