/*
 * Exercises the export of orders to DBF files and the building of their sign text, with real rows,
 * templates and statements in the database. The fixture creates one data table and four order
 * descriptors; a test adds orders with AddOrder, fills zt_rows under the returned ids, then calls
 * TOrderReaderWriter or TOrderSigner. Saved files are read back through TDbfTable and compared as
 * text. The writer is reached through one shared instance, so its mode and last template persist
 * between calls within a test.
 */
#include "documents/lookups/StoredTexts.h"
#include "documents/signer/OrderReaderWriter.h"
#include "documents/signer/OrderSigner.h"

#include "core/MsgDialogs.h"
#include "core/Singleton.h"
#include "core/dbf/HalcUtil.h"

#include "DocumentsTestSupport.h"
#include "ErrorOf.h"

#include <QFile>

namespace {

// Gives binary bytes as an SQL expression that can stand inside an insert text: the bytes 03 41
// become decode('0341', 'hex'). Hex digits need no quoting or escaping.
QString Hex_OrderDbfTest(const QByteArray& bytes)
{
    return QStringLiteral("decode('%1', 'hex')").arg(QString::fromLatin1(bytes.toHex()));
}

// A DBF template of the fields, as a file's bytes.
QByteArray DbfTemplate(const TempDir& dir, const QStringList& fields)
{
    // Every call uses the same file name, so the bytes are read back whole before the next call
    // writes its own template there.
    TDbfCreate create;
    create.CreateFields() = fields;
    const QString file = dir.file(QStringLiteral("template.dbf"));
    create.CreateTable(file, false);
    QFile read(file);
    read.open(QIODevice::ReadOnly);
    return read.readAll();
}

// Orders with their rows in a table of the test's own (zt_rows), written by
// the statements of the test's descriptors:
//  990001 type ZT1, DBF template 990001, sign and DBF statements;
//  990002 type ZT2, template 990002;
//  990003 type 07 (payment requests), template 990003;
//  990004 type ZT1, template 990001, no statement at all.
class OrderDbf : public SharedDocumentsTest
{
protected:
    void SetUp() override
    {
        SharedDocumentsTest::SetUp();
        // Returning from the base SetUp does not stop this one, so a skip or a fatal failure there
        // has to be tested before any statement is run.
        if (IsSkipped() || HasFatalFailure())
            return;
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_dir.path());
        Exec(QStringLiteral(
            "create table zt_rows (doc_id int, row_no int, pay_req_id int, deposit_c varchar(12), "
            "security_c varchar(12), depo_acc_c varchar(12), section_co varchar(12), execute_dt timestamp, "
            "expirat_dt timestamp, reg_dt timestamp, signatur varchar(254), quantity numeric(18, 0))"));
        // Each field is given as name, type, width and decimals. The first template declares
        // EXECUTE_DT and EXPIRAT_DT as plain dates and ID with width 8; the saved file is expected
        // to differ from it in just these three fields.
        Exec(QStringLiteral("insert into dbf_templates (template_id, dbf_template) values (990001, %1), (990002, %2), "
                            "(990003, %3)")
                 .arg(Hex_OrderDbfTest(DbfTemplate(m_dir, {QStringLiteral("ID;N;8;0"), QStringLiteral("DEPOSIT_C;C;12;0"),
                                              QStringLiteral("EXECUTE_DT;D;8;0"), QStringLiteral("EXPIRAT_DT;D;8;0"),
                                              QStringLiteral("REG_DT;D;8;0"), QStringLiteral("SIGNATUR;C;20;0"),
                                              QStringLiteral("SECURITY_C;C;12;0"), QStringLiteral("QUANTITY;N;18;0"),
                                              QStringLiteral("DEP_ID;N;8;0")})),
                      Hex_OrderDbfTest(DbfTemplate(m_dir, {QStringLiteral("ID;N;8;0")})),
                      Hex_OrderDbfTest(DbfTemplate(m_dir, {QStringLiteral("ID;N;8;0"), QStringLiteral("PAY_REQ_ID;N;8;0"),
                                              QStringLiteral("DEPOSIT_C;C;12;0"), QStringLiteral("SECURITY_C;C;12;0"),
                                              QStringLiteral("DEPO_ACC_C;C;12;0"), QStringLiteral("SECTION_CO;C;12;0"),
                                              QStringLiteral("DEP_ID;N;8;0"), QStringLiteral("SEC_ID;N;8;0")}))));
        // The order's id takes the place of %d in each statement. The description of ZT_DBF lists
        // the columns that are still filled on an order's later rows, and its sec_id names the
        // field that points back at the order's first record. ZT_SGN2 is linked before ZT_SGN but
        // has the higher num, so the sign text can come out right only if num decides the order.
        Exec(QStringLiteral(
            "insert into order_descriptors (order_desc_id, order_type_id, template_id, isactive) values "
            "(990001, 'ZT1', 990001, 'Y'), (990002, 'ZT2', 990002, 'Y'), (990003, '07', 990003, 'Y'), "
            "(990004, 'ZT1', 990001, 'Y');"
            "insert into sqls (sql_id, sql_str, description, sec_id) values "
            "('ZT_SGN', 'select deposit_c, execute_dt, reg_dt, quantity from zt_rows where doc_id = %d order by row_no', "
            "null, null), "
            "('ZT_SGN2', 'select section_co from zt_rows where doc_id = %d and row_no = 1', null, null), "
            "('ZT_DBF', 'select doc_id as id, deposit_c, execute_dt, expirat_dt, reg_dt, signatur, security_c, "
            "quantity from zt_rows where doc_id = %d order by row_no', 'SECURITY_C;QUANTITY', 'DEP_ID'), "
            "('ZT_O07', 'select doc_id as id, pay_req_id, deposit_c, security_c, depo_acc_c, section_co from zt_rows "
            "where doc_id = %d order by row_no', null, null);"
            "insert into sql_descriptors (order_desc_id, sql_id, sql_type, num) values "
            "(990001, 'ZT_SGN2', 'SGN', 2), (990001, 'ZT_SGN', 'SGN', 1), (990001, 'ZT_DBF', 'DBF', 1), "
            "(990003, 'ZT_O07', 'DBF', 1)"));
    }

    void TearDown() override
    {
        // Singletons are released while the base fixture is still up. State left in one, such as a
        // silent mode switched on by a test, must not reach the next test.
        TSingleton::ReleaseAll();
        SharedDocumentsTest::TearDown();
    }

    // Adds the document and its order row under one id, which the caller also uses as doc_id in
    // zt_rows. No data rows are added here.
    int AddOrder(int descriptor)
    {
        const int id = AddDocument(QStringLiteral("ORDER"));
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, %2)").arg(id).arg(descriptor));
        return id;
    }

    // Every record of the DBF file as "NAME=value" pairs joined by ";".
    static QStringList Records(const QString& fileName)
    {
        TDbfTable table;
        table.SetTableName(fileName);
        table.Open();
        QStringList records;
        for (table.First(); !table.Eof(); table.Next()) {
            QStringList values;
            // An empty field still gives its name and the equals sign, so a blanked value shows in
            // the expected lists as "DEPOSIT_C=".
            for (int i = 0; i < table.FieldCount(); ++i)
                values << table.Fields(i).FieldName() + QLatin1Char('=') + table.Fields(i).AsString();
            records << values.join(QLatin1Char(';'));
        }
        return records;
    }
};

TEST_F(OrderDbf, TheSignTextHasALinePerRowOfEveryStatement)
{
    const int order = AddOrder(990001);
    // The trailing blanks in 'D1  ' and the nulls in the second row are there on purpose: the sign
    // text must drop the blanks but keep an empty place for each null.
    Exec(QStringLiteral("insert into zt_rows (doc_id, row_no, deposit_c, execute_dt, reg_dt, quantity, section_co) "
                        "values (%1, 1, 'D1  ', '2024-03-05 10:30:00', '2024-03-06 11:00:00', 100, 'SEC1'), "
                        "(%1, 2, 'D2', null, null, 2, null)")
             .arg(order));
    // Values are parted by tabs and each row ends with a line feed. The second row has two null
    // dates, which leaves three tabs in a row between D2 and 2. REG_DT comes out as a day without
    // its 11:00:00, while EXECUTE_DT keeps its time. SEC1 is the single row of the second
    // statement.
    EXPECT_EQ(TOrderSigner::GetOrderSignStr(order),
              QStringLiteral("D1\t2024-03-05 10:30:00\t06.03.2024\t100\nD2\t\t\t2\nSEC1\n"));

    // Descriptor 990002 has a template but no linked statement, so there is nothing to build a
    // sign text from and the call must raise an error.
    const int unsigned_ = AddOrder(990002);
    EXPECT_EQ(ErrorOf([&] { TOrderSigner::GetOrderSignStr(unsigned_); }),
              QStringLiteral("Нет возможности сформировать это поручение формате \"DBF\""));
}

TEST_F(OrderDbf, OrdersOfOneTemplateShareOneFileWithRunningIds)
{
    const int first = AddOrder(990001);
    const int second = AddOrder(990001);
    Exec(QStringLiteral(
             "insert into zt_rows (doc_id, row_no, deposit_c, execute_dt, expirat_dt, reg_dt, signatur, security_c, "
             "quantity) values "
             "(%1, 1, 'DEP1', '2024-03-05 10:30:00', null, '2024-03-06', '414243C0', 'S1', 123456789012345678), "
             "(%1, 2, 'DEP1', '2024-03-05 10:30:00', null, '2024-03-06', '414243C0', 'S2', 2), "
             "(%2, 1, 'DEP2', '2024-04-01 09:00:00', '2024-04-30 18:00:00', null, '', 'S3', 3)")
             .arg(first)
             .arg(second));
    // The recorder is declared before the guard that installs it, so it is destroyed after the
    // guard.
    RecordingMessageService messages;
    const ScopedMessageService installed(messages);
    const QString file = m_dir.file(QStringLiteral("orders.dbf"));

    TOrderReaderWriter::Instance().SaveToDBF(file, {first, second});

    // IDs run on across orders: the first order takes 1 and 2, the second takes 3, and DEP_ID
    // repeats the ID of each order's first record. Record 2 therefore has DEP_ID=1 and only its
    // SECURITY_C and QUANTITY filled. The signature's hex 414243C0 becomes the bytes A, B, C and
    // C0, the last read back as a Cyrillic letter. The 18-digit quantity is past what a double
    // holds exactly, so a detour through floating point would show.
    EXPECT_EQ(Records(file),
              (QStringList{QStringLiteral("ID=1;DEPOSIT_C=DEP1;EXECUTE_DT=05.03.2024 10:30:00;EXPIRAT_DT=;"
                                          "REG_DT=06.03.2024;SIGNATUR=ABCА;SECURITY_C=S1;QUANTITY=123456789012345678;"
                                          "DEP_ID=1"),
                           QStringLiteral("ID=2;DEPOSIT_C=;EXECUTE_DT=;EXPIRAT_DT=;REG_DT=;SIGNATUR=;SECURITY_C=S2;"
                                          "QUANTITY=2;DEP_ID=1"),
                           QStringLiteral("ID=3;DEPOSIT_C=DEP2;EXECUTE_DT=01.04.2024 09:00:00;"
                                          "EXPIRAT_DT=30.04.2024 18:00:00;REG_DT=;SIGNATUR=;SECURITY_C=S3;QUANTITY=3;"
                                          "DEP_ID=3")}));
    TDbfTable table;
    table.SetTableName(file);
    table.Open();
    QStringList layout;
    for (const TDbfFieldSpec& spec : table.FieldSpecs())
        layout << QStringLiteral("%1 %2 %3/%4").arg(spec.name, QChar::fromLatin1(spec.type)).arg(spec.width).arg(spec.decimals);
    // EXECUTE_DT and EXPIRAT_DT turn from dates into text of width 19, the length of "05.03.2024
    // 10:30:00", because a DBF date field has no room for the time. REG_DT stays a date, and ID is
    // widened from 8 to 12.
    EXPECT_EQ(layout, (QStringList{QStringLiteral("ID N 12/0"), QStringLiteral("DEPOSIT_C C 12/0"),
                                   QStringLiteral("EXECUTE_DT C 19/0"), QStringLiteral("EXPIRAT_DT C 19/0"),
                                   QStringLiteral("REG_DT D 8/0"), QStringLiteral("SIGNATUR C 20/0"),
                                   QStringLiteral("SECURITY_C C 12/0"), QStringLiteral("QUANTITY N 18/0"),
                                   QStringLiteral("DEP_ID N 8/0")}));
    // Reading the raw file goes round the text conversion of TDbfTable, which could hide a changed
    // byte.
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().contains(QByteArray("ABC\xC0"))) << "the signature's bytes as they are";

    // Asserted rather than expected, since the next line indexes the first message. Two orders
    // give one message in the plural; a single order gets the singular wording.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Поручения успешно выгружены в dbf файл\r(%1)").arg(file));
    EXPECT_EQ(TOrderReaderWriter::Instance().TemplateID(), 990001);
    EXPECT_FALSE(TOrderReaderWriter::Instance().DataSet().Active()) << "closed after the save";
}

// An order of payment requests: each request's rows point at the request's
// first record, every row at the order's first record.
TEST_F(OrderDbf, PaymentRequestsPointAtTheirFirstRecords)
{
    const int order = AddOrder(990003);
    // Two requests of two rows each, in one order: 501 covers rows 1 and 2, and 502 covers rows 3
    // and 4.
    Exec(QStringLiteral("insert into zt_rows (doc_id, row_no, pay_req_id, deposit_c, security_c, depo_acc_c, section_co) "
                        "values (%1, 1, 501, 'DEP', 'S1', 'ACC1', 'SC1'), (%1, 2, 501, 'DEP', 'S2', 'ACC2', 'SC2'), "
                        "(%1, 3, 502, 'DEP', 'S3', 'ACC3', 'SC3'), (%1, 4, 502, 'DEP', 'S4', 'ACC4', 'SC4')")
             .arg(order));
    RecordingMessageService messages;
    const ScopedMessageService installed(messages);
    const QString file = m_dir.file(QStringLiteral("o07.dbf"));
    TOrderReaderWriter::Instance().SaveToDBF(file, {order});

    // Request 502 starts at record 3, so records 3 and 4 carry SEC_ID=3 while DEP_ID stays 1 for
    // the whole order. PAY_REQ_ID is filled on the first record of each request, DEPOSIT_C only on
    // the first record of the order, and the remaining text columns on every record.
    EXPECT_EQ(Records(file),
              (QStringList{QStringLiteral("ID=1;PAY_REQ_ID=501;DEPOSIT_C=DEP;SECURITY_C=S1;DEPO_ACC_C=ACC1;"
                                          "SECTION_CO=SC1;DEP_ID=1;SEC_ID=1"),
                           QStringLiteral("ID=2;PAY_REQ_ID=;DEPOSIT_C=;SECURITY_C=S2;DEPO_ACC_C=ACC2;SECTION_CO=SC2;"
                                          "DEP_ID=1;SEC_ID=1"),
                           QStringLiteral("ID=3;PAY_REQ_ID=502;DEPOSIT_C=;SECURITY_C=S3;DEPO_ACC_C=ACC3;"
                                          "SECTION_CO=SC3;DEP_ID=1;SEC_ID=3"),
                           QStringLiteral("ID=4;PAY_REQ_ID=;DEPOSIT_C=;SECURITY_C=S4;DEPO_ACC_C=ACC4;SECTION_CO=SC4;"
                                          "DEP_ID=1;SEC_ID=3")}));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Поручение успешно выгружено в dbf файл\r(%1)").arg(file));
}

TEST_F(OrderDbf, RefusalsLeaveAnExistingFileAndSilentModeShowsNothing)
{
    const QString file = m_dir.write(QStringLiteral("kept.dbf"), "kept");
    const int first = AddOrder(990001);
    const int other = AddOrder(990002);
    const int noStatement = AddOrder(990004);
    TOrderReaderWriter& writer = TOrderReaderWriter::Instance();
    RecordingMessageService messages;
    const ScopedMessageService installed(messages);

    // The two orders use templates 990001 and 990002, and one file can have only one layout.
    EXPECT_EQ(ErrorOf([&] { writer.SaveToDBF(file, {first, other}); }),
              QStringLiteral("Поручения имеют разный формат!\rСохранение в один DBF-файл невозможно."));
    // Descriptor 990004 has a valid template, so this refusal comes from the lack of a DBF
    // statement alone.
    EXPECT_EQ(ErrorOf([&] { writer.SaveToDBF(file, {noStatement}); }),
              QStringLiteral("Для поручения не определен способ выгрузки в dbf-файл"));
    // Read after both refusals: neither may have truncated or replaced the file that was already
    // there.
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
    EXPECT_EQ(ErrorOf([&] { writer.DownloadDBFTemplate(987654, m_dir.file(QStringLiteral("t.dbf"))); }),
              QStringLiteral("Не найден dbf-шаблон (id = 987654)"));

    // An empty list is no error: it shows a warning and returns, unlike the refusals above, which
    // throw and add no message.
    writer.SaveToDBF(file, {});
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Нечего выгружать!"));
    EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Warning);

    // Silent mode holds for later calls too, so it is switched on only after the warning has been
    // checked. The count then stays at 1 through a successful save and an empty one.
    writer.SetSilentMode(true);
    writer.SaveToDBF(m_dir.file(QStringLiteral("silent.dbf")), {first});
    writer.SaveToDBF(file, {});
    EXPECT_EQ(messages.Messages().size(), 1u) << "nothing more shown";
    EXPECT_TRUE(QFile::exists(m_dir.file(QStringLiteral("silent.dbf"))));

    // Grouping depends on the template, not on whether the orders can be saved: the first pair
    // shares template 990001 although noStatement has no DBF statement. An id without an order
    // gives false even when alone.
    EXPECT_TRUE(writer.CanGroupToOneDBF({first, noStatement}));
    EXPECT_FALSE(writer.CanGroupToOneDBF({first, other}));
    EXPECT_FALSE(writer.CanGroupToOneDBF({987654}));
}

TEST_F(OrderDbf, AStatementOrTemplateNotWrittenIsRefusedNamingIt)
{
    const QString file = m_dir.file(QStringLiteral("out.dbf"));
    const int order = AddOrder(990001);
    TOrderReaderWriter& writer = TOrderReaderWriter::Instance();
    // The doubled backslashes reach the database as escapes, which the E prefix turns into real
    // line breaks. The marker must thus be recognised with line breaks around it.
    Exec(QStringLiteral("update sqls set sql_str = E'\\r\\n@NOT_WRITTEN_YET@\\r\\n' where sql_id in ('ZT_DBF', 'ZT_SGN2')"));
    EXPECT_EQ(ErrorOf<EStoredTextNotWritten>([&] { writer.SaveToDBF(file, {order}); }),
              QStringLiteral("Текст «ZT_DBF» (запрос в sqls) в этой сборке ещё не написан"));
    // The first sign statement, ZT_SGN, is still intact, so the error has to name the second one
    // instead of returning a partial text.
    EXPECT_EQ(ErrorOf<EStoredTextNotWritten>([&] { TOrderSigner::GetOrderSignStr(order); }),
              QStringLiteral("Текст «ZT_SGN2» (запрос в sqls) в этой сборке ещё не написан"));
    // ZT_DBF still holds the marker at this point, so naming the template here shows that a
    // missing template is reported ahead of an unwritten statement.
    Exec(QStringLiteral("update dbf_templates set dbf_template = null where template_id = 990001"));
    EXPECT_EQ(ErrorOf<EStoredTextNotWritten>([&] { writer.SaveToDBF(file, {order}); }),
              QStringLiteral("Текст «990001» (dbf-шаблон в dbf_templates) в этой сборке ещё не написан"));
    // Covers both failed saves: neither may leave a file behind, not even an empty one.
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
