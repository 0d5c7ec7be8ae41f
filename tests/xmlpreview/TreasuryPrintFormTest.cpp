// The print form of the Federal Treasury's statement of deposit accounts on
// the chain's database: a statement made of rows, written by its unloader,
// checked against the schema the closing step loaded, shown by the document
// manager with the form the closing step loaded for its descriptor, and the
// page rendered to PDF.

#include "PrintFormTestSupport.h"

#include "documents/manager/DocManager.h"

#include <tuple>

namespace {

// Prints a statement whose values are inserted straight into the tables, with no page computing
// them, so the expected text can be traced to literals in the test. The body row and its two
// operations hang on the version id that AddRegistrarDoc hands back, and must be in place before
// the document manager is asked for the form. The manager's preview leaves a PDF at the path set
// in m_previews, and its text is searched for captions joined to their values.
class TreasuryPrintFormTest : public PrintFormTest
{
protected:
    void SetUp() override
    {
        PrintFormTest::SetUp();
        // Returning from the base SetUp after a skip or failure doesn't stop this one, so the
        // state is asked for before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        Bound(QStringLiteral("delete from sql_descriptors where order_desc_id = 605"));
    }
};

} // namespace

TEST_F(TreasuryPrintFormTest, TheStatementPrintsItsPartiesAmountsAndOperationsUnderThePagesCaptions)
{
    // the print form is linked to the descriptor, not to a document version
    int version = 0;
    const int doc = AddRegistrarDoc(605, 0, version);
    // The opening balance is stored with spaces and a comma, '1 000 000,00', but is expected in
    // print as 1000000.00, so the row covers the conversion of amounts. The figures agree with
    // each other: 1000000.00 + 750000.50 - 250000.00 = 1500000.50. The document date and the
    // extract date are a day apart, so a mix-up of the two would show. The quotes and ampersand in
    // the bank's name must survive the XML and the page.
    Bound(QStringLiteral(
              "insert into tranzit_4fkotch (tranzit_doc_id, doc_date, doc_ver, delivery_mode, delivery_confirmation, "
              "doc_type, doc_name, sender_doc_id, sender_id, sender_name, receiver_id, receiver_name, part_code, acc_owner, "
              "account, acc_name, in_balance, out_balance, select_date, total_sum_debet, total_sum_credit, records, "
              "executor_name, executor_phone) values (?, timestamp '2012-05-04 10:15:30', '2.0', 'P', 'N', "
              "'doc_statement', 'Bank_2012_05_03_2012_05_04_10_15.xml', 'SD-77', 'MC0001200000', 'АО \"Банк\" & Ко', "
              "'TRROSKAZNA01', 'Казначейство России', 'MC0001200000', 'АО \"Банк\" & Ко', '40105810000000000001', "
              "'Депозитный счет', '1 000 000,00', '1500000.50', timestamp '2012-05-03 00:00:00', '250000.00', "
              "'750000.50', 2, 'Иванова А. А.', '+7 495 000-00-00')"),
          {version});
    // One operation for each direction: the KA sum equals the body's credit total and the DR sum
    // its debit total, and there are two rows to match the stored count. The angle brackets in the
    // second purpose test escaping. Ids come from the growing m_nextId, so they are distinct and
    // follow the order of the list.
    for (const auto& [num, sum, code, type, purpose] :
         {std::tuple{"1", "750000.50", "KA", "Размещение (зачисление)", "Перечисление средств"},
          std::tuple{"2", "250000.00", "DR", "Возврат", "Возврат средств <в бюджет>"}})
        Bound(QStringLiteral("insert into tranzit_4fkotch_account_operations (account_operation_id, tranzit_doc_id, "
                             "doc_num, corr_acc, oper_sum, line_code, line_type, kbk_code, separate_acc, dep_docnum, "
                             "dep_docdate, oper_purpose) values (?, ?, ?, '30101810000000000002', ?, ?, ?, "
                             "'10001061001010001510', '05951000001', 'Д-12', date '2012-04-20', ?)"),
              {++m_nextId, version, QString::fromUtf8(num), QString::fromUtf8(sum), QString::fromUtf8(code),
               QString::fromUtf8(type), QString::fromUtf8(purpose)});
    // Set before the manager is called, because the same path is read back once the form has been
    // shown.
    m_previews.PdfFile = m_dir.file(QStringLiteral("treasury.pdf"));
    TDocManager manager;
    // The manager's error text is compared, so a failure prints its reason. It is fatal because
    // the checks below need the PDF.
    ASSERT_EQ(ErrorOf([&] { manager.ShowXMLPrintForm(doc, true); }).toStdString(), "(no error)");

    EXPECT_FALSE(m_previews.Template.startsWith("@PLACEHOLDER@"));
    const QString text = PdfFlowText(m_previews.PdfFile);
    // An empty page ends the test here with one failure instead of one for each expected row.
    ASSERT_FALSE(text.isEmpty());
    // Most entries join a caption to its value, which also proves that the value stands beside the
    // right caption. The table entries run across neighbouring cells, and some stop partway
    // through a value: 'Размещение' without '(зачисление)', and 'Возврат средств <в' without
    // 'бюджет>'.
    for (const char* expected : {
             "Выписка по депозитным счетам Федерального казначейства", "Блок информации о файле",
             "Наименование файла Bank_2012_05_03_2012_05_04_10_15.xml", "Уникальный номер документа отправителя SD-77",
             "Дата и время документа 04.05.2012 10:15:30", "Версия формата 2.0",
             "Блок данных об отправителе документа", "Наименование Участника АО \"Банк\" & Ко",
             "ЭДО-код Участника MC0001200000", "Блок данных о получателе документа",
             "Наименование Участника Казначейство России", "ЭДО-код Участника TRROSKAZNA01",
             "Код кредитной организации в системе ИПТС MC0001200000",
             "Наименование кредитной организации АО \"Банк\" & Ко",
             "Лицевой счет кредитной организации 40105810000000000001",
             "Наименование счета кредитной организации Депозитный счет", "Дата выписки 03.05.2012",
             // the amounts as the file carries them
             "Входящий остаток по счету 1000000.00", "Общая сумма операций по дебету 250000.00",
             "Общая сумма операций по кредиту 750000.50", "Исходящий остаток по счету 1500000.50",
             "Количество записей информации 2", "Имя исполнителя, создавшего документ Иванова А. А.",
             "Телефон/факс/email исполнителя +7 495 000-00-00", "Операции по кредитной организации",
             // the operations' table: its one-line captions and each operation's cells in order
             "Тип операции", "КБК", "Лицевой счет", "Назначение платежа",
             "1 1 30101810000000000002 750000.50 KA Размещение", "2 2 30101810000000000002 250000.00 DR Возврат",
             "10001061001010001510", "05951000001 Д-12 20.04.2012 Перечисление", "05951000001 Д-12 20.04.2012 Возврат средств <в"}) {
        // Not fatal, so one run reports all the missing rows. The literals hold Cyrillic text and
        // are decoded as UTF-8.
        EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
    }
}
