// The marking order's pages on a copy of the chain's database: the
// distributions of the three formats checked row by row and against each
// other with the texts of the list; the deal groups of a deleted row going
// with it and those of a cancelled editor put back; a workbook written and
// read back (rows appended), refused whole with the list as it was, and
// read from the legacy format too; rows saved after the body.
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "coreui/Progress.h"
#include "coreui/TabProgressBar.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/OrderOperationPages.h"
#include "pages/orders-operations/marking/Order18MARKAgreementsFrame.h"
#include "pages/orders-operations/marking/Order18MARKMarkupForm.h"
#include "pages/orders-operations/marking/Order18MARKMarkupsV2Frame.h"
#include "pages/orders-operations/marking/Order18MarkPage.h"
#include "platform/spreadsheet/ExcelLoader.h"
#include "platform/spreadsheet/SheetCells.h"

#include "../documents/fakes/FakeDesktopOpener.h"
#include "OrderPageTestSupport.h"

#include <QFile>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <xlsxwriter.h>

#include <algorithm>
#include <memory>

namespace {

// Fixture for the tests below. Order inserts a document, Markup gives it distributions with deal
// groups, and Open builds the registered page on it, so rows are inserted before Open is called.
// Check runs the page's checks and returns their texts, and Column reads the tables directly, past
// the page's own datasets.
class Order18MarkPageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because Exec below needs its database. A skip or fatal
        // failure there only returns from the base method, so it has to be tested for here, or the
        // inserts would still run.
        OrderPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Reference data that the tests rely on: an account code of exactly 12 characters, one
        // section in it, one active security, and three deal groups. G009 is not in use, so that a
        // workbook naming it can be refused.
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('T18MK1', 'Участник', 'Y', 'N', 'Y');"
            "insert into accounts (account_code, person_code) values ('MS0000000011', 'T18MK1');"
            "insert into sections (person_code, account_code, section_code, section_id) values "
            "('T18MK1', 'MS0000000011', '00000000000000001', '10000001');"
            "insert into securities (security_c, short_name, isin_code, dc, isactive) values "
            "('S18M', 'Бумага М', 'RU000A0JX0J2', 'KVB', 'Y');"
            "insert into suo_agreem_rule (agreem_rule_code, agreem_rule_name, in_use) values "
            "('G001', 'Группа 1', 'Y'), ('G002', 'Группа 2', 'Y'), ('G009', 'Старая', 'N')"));
    }

    // Returns the new document's id. The order18 row names T18MK1 as deponent, the same code that
    // Open passes as Initiator.
    int Order(int descriptor)
    {
        const int doc = AddEditOrder(descriptor, QStringLiteral("18M"));
        Exec(QStringLiteral("insert into order18 (doc_id, deponent_c) values (%1, 'T18MK1')").arg(doc));
        return doc;
    }

    // A distribution: its key, the columns given, and its deal groups.
    void Markup(int doc, int key, const QString& columns, const QString& values, const QStringList& groups)
    {
        // Columns and values go into the statement as raw SQL, so both lists need the same length
        // and order, and text values must bring their own quotes.
        Exec(QStringLiteral("insert into order18m_markup (order_markup_id, doc_id, %1) values (%2, %3, %4)")
                 .arg(columns)
                 .arg(key)
                 .arg(doc)
                 .arg(values));
        // Group keys are derived from the row's key: 901 gives 9010, 9011 and so on, 902 starts at
        // 9020. They stay distinct for up to ten groups a row.
        int agr = key * 10;
        for (const QString& code : groups)
            Exec(QStringLiteral("insert into order18m_agr (order_agr_id, order_markup_id, doc_id, code) values "
                                "(%1, %2, %3, '%4')")
                     .arg(agr++)
                     .arg(key)
                     .arg(doc)
                     .arg(code));
    }

    std::unique_ptr<TfrmOrder18MARKView1> Open(const QString& id, int docId, bool readOnly = false)
    {
        // The store is a member shared by each Open of a test, so DocID and ReadOnly are written
        // anew every time and nothing stays from an earlier page.
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("Initiator"), QStringLiteral("T18MK1"));
        RegisterOrderOperationPages();
        // The page is looked up by its id and not constructed directly, so the test also covers
        // which class is registered under that id.
        const TOrderViewClass* registered = OrderEditorFactoryRegistry().FindEditor(id);
        EXPECT_NE(registered, nullptr) << id.toStdString();
        std::unique_ptr<TfrmOrder18MARKView1> page(dynamic_cast<TfrmOrder18MARKView1*>(registered->Create()));
        EXPECT_NE(page, nullptr) << id.toStdString();
        // The page keeps a pointer to the fixture's store, so it must not outlive the fixture. The
        // store is set before the body opens, and the page is entered last, once its data is
        // there.
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    // Each result of the page's check as "text" or, for a row, "text @ row key".
    QStringList Check(TfrmOrder18MARKView1& page, int docId)
    {
        // The checker is reached through a global function, so a new run is begun before the page
        // declares its checks and adds its errors.
        OrderSyntaxChecker().BeginChecking();
        page.SetChecks();
        page.SyntaxCheck(docId);
        QStringList texts;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError()) {
            // Errors about several rows at once, such as a repeated priority, carry no row key and
            // keep their bare text. An error of one row gets its first key value, as in "... @
            // 903".
            const auto* row = dynamic_cast<const TDefaultErrorInfo*>(&info);
            texts << (row && !row->KeyValues.isEmpty()
                          ? QStringLiteral("%1 @ %2").arg(info.Description, row->KeyValues.first().toString())
                          : info.Description);
        }
        // Sorted, so that the result does not depend on the order in which the checks ran.
        texts.sort();
        return texts;
    }

    // The first column of the statement's rows, as text.
    QStringList Column(const QString& sql)
    {
        // A null comes back as an empty string. If the statement fails, the failure is recorded
        // and the list is empty, as next() then returns false.
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        QStringList values;
        while (q.next())
            values << q.value(0).toString();
        return values;
    }

    TParamStore params;
    // Declared before the scope that refers to it, so it is built first and destroyed last.
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

// Takes its list by value, so a temporary can be passed in and the caller's list is left alone.
QStringList Sorted_Order18MarkPageTest(QStringList list)
{
    list.sort();
    return list;
}

// Each case gets a document of its own. The expected texts are looked up one by one, so further
// errors do not fail a case, while an empty expectation demands that there be no error at all.
TEST_F(Order18MarkPageTest, TheDistributionsOfEachFormatAreCheckedWithTheListsTexts)
{
    const QString noGroups = QStringLiteral("В блоке \"Коды групп сделок\" должны быть указаны группы сделок, для "
                                            "которых будет использоваться маркирование");
    struct Case
    {
        const char* what;
        const char* page;
        int descriptor;
        // The part before the bar is the SQL value list, the part after it the comma-separated
        // groups. A row that ends in the bar has no groups.
        QStringList rows; // "values|groups" over the columns below, keyed 901, 902 ...
        QStringList expected;
    };
    // One list of eleven columns serves all three formats, so each row gives eleven values, with
    // null for those its format or case leaves out.
    const QString columns = QStringLiteral("priority, mark_type, rule, acc_code, section_code, mark_section_id, "
                                           "security_code, quantity1, acc_delivery, sec_delivery, mark_corr_sec_id");
    // In the third case rows 901 and 902 share priority 5, and also G002 with the same account and
    // empty fields, so both the priority and the duplicate text are due. 'MS000000001' in the
    // fourth case has 11 characters where 12 are required. In format 2 a priority may repeat
    // across marking types: 3 is reported for CRED, which has it twice, but not for DEBT. In the
    // last case the exclusions 903 and 904 count as equal although their groups differ.
    const Case cases[] = {
        {"format 1: a sound row", "18mark_1", 509,
         {"'1', null, null, 'MS0000000011', '00000000000000001', null, 'S18M', '10', null, null, null|G001"},
         {}},
        {"format 1: a quantity requires section and security; priority 0", "18mark_1", 509,
         {"'0', null, null, 'MS0000000011', null, null, null, '10', null, null, null|G001"},
         {"Обязательное поле \"Код ценной бумаги\" должно быть заполнено @ 901",
          "Обязательное поле \"Раздел счета депо\" должно быть заполнено @ 901",
          "Поле \"Приоритет\" должно быть не менее 1 @ 901"}},
        {"format 1: two rows of priority 5, a shared group, a row without groups", "18mark_1", 509,
         {"'5', null, null, 'MS0000000011', null, null, null, null, null, null, null|G001,G002",
          "'5', null, null, 'MS0000000011', null, null, null, null, null, null, null|G002",
          "'6', null, null, 'MS0000000011', null, null, null, null, null, null, null|"},
         {"Обнаружены несколько записей с одинаковыми полями \"Группа сделок СУО\", \"Счёт депо\", \"Раздел "
          "счёта\", \"Код ценной бумаги\" и \"Количество\"",
          "Указано несколько записей с одинаковым приоритетом (5)", noGroups + " @ 903"}},
        {"format 2: an excluding row with a quantity; a delivery section alone; an account of 11", "18mark_2", 521,
         {"'1', 'ALL', 'N', 'MS0000000011', null, null, null, '10', null, null, null|G001",
          "'2', 'ALL', 'Y', 'MS000000001', null, null, null, null, null, 'S1', null|G001"},
         {"Для правила \"Исключить из подбора\" поля \"Количество\", \"Счёт депо поставки\" и \"Раздел счёта депо "
          "поставки\" должны быть пустыми @ 901",
          "Поле \"Раздел счёта депо поставки\" может быть заполнено только, если указан \"Счёт депо поставки\" @ 902",
          "Поле \"Счёт депо\" должно содержать строго 12 символов @ 902"}},
        {"format 2: priority 3 twice with CRED, once with DEBT", "18mark_2", 521,
         {"'3', 'CRED', 'Y', 'MS0000000011', null, null, null, null, null, null, null|G001",
          "'3', 'CRED', 'Y', 'MS0000000011', null, null, null, null, null, null, null|G002",
          "'3', 'DEBT', 'Y', 'MS0000000011', null, null, null, null, null, null, null|G001"},
         {"Указано несколько записей с одинаковым приоритетом (3) для типа маркирования CRED"}},
        {"format 3: identifier only passes; neither fails; equal exclusions", "18mark_3", 191,
         {"'1', 'ALL', 'Y', null, null, '10000001', null, null, null, null, null|G001",
          "'2', 'ALL', 'Y', null, null, null, null, null, null, null, null|G001",
          "'3', 'ALL', 'N', 'MS0000000011', null, null, 'S18M', null, null, null, null|G001",
          "'4', 'ALL', 'N', 'MS0000000011', null, null, 'S18M', null, null, null, null|G002"},
         {"Должен быть заполнен либо идентификатор раздела, либо счет депо @ 902",
          "Указано несколько записей исключения из подбора с одинаковыми значениеми \"Счёт депо\", \"Раздел "
          "счёта депо\", \"Идентификатор раздела\", \"Код ценной бумаги\", \"Тип маркирования\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int doc = Order(c.descriptor);
        // Keys start at 901 in every case, which is why the expected texts can name them. It works
        // only because the rows are deleted at the end of the loop.
        int key = 901;
        for (const QString& row : c.rows) {
            // Empty parts are skipped, otherwise a row without groups would get one group with an
            // empty code.
            const QStringList groups = row.section(QLatin1Char('|'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
            Markup(doc, key++, columns, row.section(QLatin1Char('|'), 0, 0), groups);
        }
        auto page = Open(QString::fromLatin1(c.page), doc);
        const QStringList got = Check(*page, doc);
        for (const QString& text : c.expected)
            EXPECT_TRUE(got.contains(text)) << text.toStdString() << "\n in: " << got.join('\n').toStdString();
        if (c.expected.isEmpty())
            EXPECT_EQ(got, QStringList());
        // The page goes first, then its rows. Without the delete the next case would insert key
        // 901 a second time. Groups are deleted before the distributions they point to.
        page.reset();
        Exec(QStringLiteral("delete from order18m_agr where doc_id = %1; delete from order18m_markup where doc_id = %1")
                 .arg(doc));
    }
}

TEST_F(Order18MarkPageTest, DeletingARowTakesItsGroupsAndACancelledEditorPutsThemBack)
{
    const int doc = Order(509);
    const QString columns = QStringLiteral("priority, acc_code");
    // Together with row 902 this makes three deal groups in the document, the number counted again
    // after the cancel.
    Markup(doc, 901, columns, QStringLiteral("'1', 'MS0000000011'"), {"G001", "G002"});
    Markup(doc, 902, columns, QStringLiteral("'2', 'MS0000000011'"), {"G001"});
    auto page = Open(QStringLiteral("18mark_1"), doc);
    TOrder18MARKMarkupsFrame& list = *page->Frame();
    EXPECT_EQ(list.AgreementsText(901), "G001, G002");

    // A cancelled editor: the groups added and removed are put back exactly.
    TKVBBatchQuery& rows = page->MarkupsQr();
    TKVBBatchQuery& groups = page->MarkupAgreementsQr();
    // The editor works on the current row, so going on without it would test the wrong
    // distribution.
    ASSERT_TRUE(rows.Locate(QStringLiteral("order_markup_id"), 901));
    {
        TOrder18MARKMarkupForm form;
        // The form gets the groups before the row, so that they are at hand when SetDataSet ties
        // them to it.
        form.SetInitiator(QStringLiteral("T18MK1"), &groups);
        form.SetDataSet(&rows);
        // Two of the three groups are visible: the form has filtered them to row 901.
        EXPECT_EQ(groups.RecordCount(), 2);
        groups.First();
        groups.Delete();
        // The group was deleted straight in the dataset and not through the frame, so the frame is
        // told by hand that something changed before the edit is cancelled.
        form.AgreementsFrame->SetModified(true);
        form.CancelEdit();
    }
    // The filter set by the form is still on, and RecordCount would count only the groups it lets
    // through. Without it the count is 2 for row 901 plus 1 for row 902.
    groups.SetFiltered(false);
    EXPECT_EQ(list.AgreementsText(901), "G001, G002");
    EXPECT_EQ(groups.RecordCount(), 3);

    // Deleting a distribution deletes its groups; the other row's stay; saved together.
    ASSERT_TRUE(rows.Locate(QStringLiteral("order_markup_id"), 901));
    // It takes no key and so works for the current row. It has to run before rows.Delete(), which
    // moves the cursor off row 901.
    list.DeleteMarkupAgreements();
    rows.Delete();
    ASSERT_TRUE(page->IsModified());
    // Both deletions are pending until this call. The statements after it read the tables, so they
    // show what was really saved.
    page->UpdateEdit();
    EXPECT_EQ(Column(QStringLiteral("select order_markup_id::text from order18m_markup where doc_id = %1").arg(doc)),
              QStringList{"902"});
    EXPECT_EQ(Column(QStringLiteral("select order_markup_id::text || code from order18m_agr where doc_id = %1").arg(doc)),
              QStringList{"902G001"});
}

// A workbook of the marking layout, written here: the header row, then the rows.
QString Workbook_Order18MarkPageTest(const QTemporaryDir& dir, const char* name, const QList<QStringList>& rows)
{
    // The name is taken within the test's temporary directory, so a second call with the same name
    // replaces the earlier workbook.
    const QString file = dir.filePath(QString::fromLatin1(name));
    lxw_workbook* book = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    // Empty texts are not written, so such a cell is absent from the sheet, as are the cells past
    // the end of a short row. All values are stored as text, numbers too.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows[r][c].toUtf8().constData(), nullptr);
    // Closing is what writes the file and frees the book, so the path is of use only after it, and
    // a write error shows up here.
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    return file;
}

// Quantity stands first here but last in the list's own export, so loading by position would fail.
// Cells of the test rows follow this order.
const QStringList kHeader_Order18MarkPageTest = {
    "Количество", "Приоритет", "Тип маркирования", "Правило", "Группы сделок СУО", "Счёт депо",
    "Раздел счёта депо", "Код ценной бумаги", "Счёт депо поставки", "Раздел счёта депо поставки"};

TEST_F(Order18MarkPageTest, AWorkbookLoadsWholeOrNotAtAll)
{
    const int doc = Order(521);
    // This row is the witness: after each refused workbook it must still be the only one, with its
    // single group.
    Markup(doc, 901, QStringLiteral("priority, mark_type, rule, acc_code"), QStringLiteral("'1', 'ALL', 'Y', 'MS0000000011'"),
           {"G001"});
    auto page = Open(QStringLiteral("18mark_2"), doc);
    // A cast to a reference throws if the page has another kind of frame, so the test fails here
    // and does not go on with a null pointer.
    auto& list = dynamic_cast<TOrder18MARKMarkupsV2Frame&>(*page->Frame());
    TKVBBatchQuery& rows = page->MarkupsQr();
    TKVBBatchQuery& groups = page->MarkupAgreementsQr();
    QTemporaryDir dir;
    // Turns both outcomes into text, so that a refusal is compared with its full message and a
    // success with "(loaded)".
    const auto failure = [&](const QString& file) {
        try {
            list.LoadFromExcel(file);
        } catch (const Exception& error) {
            return error.message();
        }
        return QStringLiteral("(loaded)");
    };
    struct Case
    {
        const char* what;
        QList<QStringList> rows;
        QString expected;
    };
    // Row numbers in the messages are those of the sheet, where the header is row 1, so the second
    // data row is reported as 3. A group cell with only a space counts as empty. The code X'1 must
    // come back unchanged in the message, and of "G001, G009" only the group not in use is named.
    const Case cases[] = {
        {"a missing column",
         {{"Приоритет", "Правило"}, {"1", "Y"}},
         "Ошибка при загрузке из Excel.\nФайл не соответствует формату.\nОтсутствуют колонки: \nТип "
         "маркирования\r\nГруппы сделок СУО\r\nСчёт депо\r\nРаздел счёта депо\r\nКод ценной бумаги\r\nСчёт депо "
         "поставки\r\nРаздел счёта депо поставки\r\nКоличество\r\n"},
        {"an empty group cell on the second row",
         {kHeader_Order18MarkPageTest,
          {"", "2", "ALL", "Y", "g001", "MS0000000011"},
          {"", "3", "ALL", "Y", " ", "MS0000000011"}},
         "Ошибка при загрузке из Excel.\nОтсутствует обязательное для заполнения поле.\nСтолбец \"Группы сделок "
         "СУО\", строка 3."},
        {"an unknown security, an apostrophe in it",
         {kHeader_Order18MarkPageTest, {"", "2", "ALL", "Y", "G001", "MS0000000011", "", "X'1"}},
         "Ошибка при загрузке из Excel.\nНесоответствие загружаемых данных со справочником \"Ценные бумаги\": "
         "\"X'1\"\nСтолбец \"Код ценной бумаги\", строка 2. "},
        {"a group not in use",
         {kHeader_Order18MarkPageTest, {"", "2", "ALL", "Y", "G001, G009", "MS0000000011"}},
         "Ошибка при загрузке из Excel.\nНесоответствие загружаемых данных со справочником \"Группы сделок СУО\": "
         "\"G009\"\nСтолбец \"Группы сделок СУО\", строка 2. "},
    };
    // The second case has a sound row before the faulty one, so it also shows that rows already
    // read are not kept when a later one is refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(failure(Workbook_Order18MarkPageTest(dir, "bad.xlsx", c.rows)).toStdString(), c.expected.toStdString());
        // The count has to cover the groups of all rows, so any filter is taken off first.
        groups.SetFiltered(false);
        EXPECT_EQ(rows.RecordCount(), 1);
        EXPECT_EQ(groups.RecordCount(), 1);
        EXPECT_FALSE(rows.HasPendingChanges());
        EXPECT_FALSE(groups.HasPendingChanges());
    }

    // Headers in another order, a lower-case group, an excluding row with a quantity: loaded after the row there.
    const QString good = Workbook_Order18MarkPageTest(
        dir, "good.xlsx",
        {kHeader_Order18MarkPageTest,
         {"15", "2", "CRED", "Y", "g001, G002", "MS0000000011", "00000000000000001", "S18M", "MS0000000011"},
         {"20", "3", "DEBT", "N", "G002", "MS0000000011", "", "", "MS0000000011"}});
    // The excluding row does not refuse the workbook: it is loaded without its quantity and
    // delivery account, and a message says so.
    EXPECT_EQ(failure(good), "(loaded)");
    // The last message is wanted. With no messages at all, value(-1) gives an empty string and the
    // comparison fails without reading out of range.
    EXPECT_EQ(messages.Texts().value(messages.Texts().size() - 1),
              "Загрузка из Excel завершена с ошибками.\nДля записей со значением N (Исключить из подбора) в столбце "
              "\"Правило\" недопустимо указывать \"Счёт депо поставки\", \"Раздел счёта депо поставки\" или "
              "\"Количество\".\nПоля не загружены.");
    EXPECT_TRUE(list.Modified());
    page->UpdateEdit();
    // In SQL a null joined with || makes the whole text null, hence the dashes. The old row gives
    // "1ALLY--", the second "2CREDY15MS0000000011", and the excluding row "3DEBTN--", although its
    // sheet cells held 20 and an account.
    EXPECT_EQ(Column(QStringLiteral("select priority || mark_type || rule || coalesce(quantity1, '-') || "
                                    "coalesce(acc_delivery, '-') from order18m_markup where doc_id = %1 "
                                    "order by priority")
                         .arg(doc)),
              QStringList({"1ALLY--", "2CREDY15MS0000000011", "3DEBTN--"}));
    // One group from the old row, two from the second and one from the third. The lower-case g001
    // was stored as G001. The statement has no order, so the codes are sorted here.
    EXPECT_EQ(Sorted_Order18MarkPageTest(
                  Column(QStringLiteral("select code from order18m_agr where doc_id = %1").arg(doc))),
              QStringList({"G001", "G001", "G002", "G002"}));

    // Written out and read back: the rows double.
    FakeDesktopOpener desktop;
    // The fake opener above has to exist before the export, as the list hands the finished file to
    // the desktop and the fake only records the path.
    const QString written = list.SaveToExcel();
    EXPECT_EQ(desktop.opened, QStringList{written});
    // Loading appends and does not match rows against those present: 3 distributions become 6 and
    // their 4 groups 8.
    EXPECT_EQ(failure(written), "(loaded)");
    EXPECT_EQ(rows.RecordCount(), 6);
    groups.SetFiltered(false);
    EXPECT_EQ(groups.RecordCount(), 8);
}

TEST_F(Order18MarkPageTest, AReadOnlyDocumentKeepsItsListsReadOnlyAndTakesNoDrop)
{
    const int doc = Order(191);
    Markup(doc, 901, QStringLiteral("priority, mark_type, rule, acc_code"), QStringLiteral("'1', 'ALL', 'Y', 'MS0000000011'"),
           {"G001"});
    auto page = Open(QStringLiteral("18mark_3"), doc, true);
    auto& list = dynamic_cast<TOrder18MARKMarkupsV2Frame&>(*page->Frame());
    // Read-only blocks the import but not the editor, so the two are checked separately.
    EXPECT_TRUE(list.ReadOnly());
    EXPECT_FALSE(list.LoadFromExcelAction->isEnabled());
    EXPECT_FALSE(list.IsEditDisabled()) << "the editor opens, read-only";
    // The path does not exist, so any attempt to read it would end in an exception or a message.
    // Silence shows that the call returned before touching the file.
    list.LoadFromExcel(QStringLiteral("/nonexistent.xlsx"));
    EXPECT_TRUE(messages.Texts().isEmpty()) << "a read-only list loads nothing";
}

TEST_F(Order18MarkPageTest, ANewRowMarksAllAndIncludesAndAnIdentifierLocksTheAccount)
{
    const int doc = Order(191);
    auto page = Open(QStringLiteral("18mark_3"), doc);
    TKVBBatchQuery& rows = page->MarkupsQr();
    // The document holds no rows yet, so the values checked next are the defaults that the frame
    // gives a new one.
    page->Frame()->AddRecordWithKeys();
    EXPECT_EQ(rows.FieldByName(QStringLiteral("mark_type")).AsString(), "ALL");
    EXPECT_EQ(rows.FieldByName(QStringLiteral("rule")).AsString(), "Y");
    EXPECT_EQ(rows.FieldByName(QStringLiteral("doc_id")).AsInteger(), doc);
    // Set before the form gets the dataset, so that the identifier is already there when the form
    // works out its checks.
    rows.FieldByName(QStringLiteral("mark_section_id")).SetAsString(QStringLiteral("10000001"));
    TOrder18MARKMarkupV3Form form;
    form.SetInitiator(QStringLiteral("T18MK1"), &page->MarkupAgreementsQr());
    form.SetDataSet(&rows);
    EXPECT_EQ(form.windowTitle(), "Распределение ресурсов");
    // Pictures of the page and the editor, for a person to look at.
    if (const QString folder = qEnvironmentVariable("ZELT_TEST_PICTURES"); !folder.isEmpty()) {
        // Neither widget has been shown, so each is given a size by hand before it is drawn.
        page->resize(900, 500);
        page->grab().save(folder + QStringLiteral("/order18mark-page.png"));
        form.resize(form.sizeHint());
        form.grab().save(folder + QStringLiteral("/order18mark-editor-v3.png"));
    }
    // With the identifier given, the account and its section are locked, and the account must not
    // be required as well, or the row could never be completed.
    EXPECT_TRUE(form.Checks().CheckIsDefine(QStringLiteral("acc_code"), ctDisabled));
    EXPECT_TRUE(form.Checks().CheckIsDefine(QStringLiteral("section_code"), ctDisabled));
    EXPECT_FALSE(form.Checks().CheckIsDefine(QStringLiteral("acc_code"), ctRequired));
    // The rule "N" locks the delivery and its identifier.
    rows.FieldByName(QStringLiteral("rule")).SetAsString(QStringLiteral("N"));
    // The rule was changed in the dataset and not through the form's control, so the form is asked
    // to work out its checks again.
    form.RefreshChecks();
    EXPECT_TRUE(form.Checks().CheckIsDefine(QStringLiteral("mark_corr_sec_id"), ctDisabled));
    EXPECT_TRUE(form.Checks().CheckIsDefine(QStringLiteral("acc_delivery"), ctDisabled));
    // The new row was never posted. It is dropped here, while the page and its dataset still
    // exist.
    rows.Cancel();
}

// The list written to a workbook, read back cell by cell: the eleven headers
// in their order, then each distribution with its deal groups in one cell and
// the security's short name beside its code.
TEST_F(Order18MarkPageTest, TheExportedWorkbookHoldsTheListUnderItsHeaders)
{
    const int doc = Order(521);
    const QString columns = QStringLiteral("priority, mark_type, rule, acc_code, section_code, security_code, "
                                           "quantity1, acc_delivery, sec_delivery");
    // The first row fills every column and the second leaves all optional ones null, so the export
    // is seen with both full and blank cells.
    Markup(doc, 901, columns,
           QStringLiteral("'1', 'CRED', 'Y', 'MS0000000011', '00000000000000001', 'S18M', '1500', 'MS0000000011', "
                          "'00000000000000001'"),
           {"G001", "G002"});
    Markup(doc, 902, columns, QStringLiteral("'2', 'ALL', 'N', 'MS0000000011', null, null, null, null, null"), {"G002"});
    auto page = Open(QStringLiteral("18mark_2"), doc);
    auto& list = dynamic_cast<TOrder18MARKMarkupsV2Frame&>(*page->Frame());
    FakeDesktopOpener desktop;
    const QString written = list.SaveToExcel();
    ASSERT_EQ(desktop.opened, QStringList{written});
    const TSheetCells cells = ReadFirstSheet(written);
    // The short name is not a column of the distribution; it comes from the securities table by
    // the code S18M. Nulls are expected as empty cells.
    const QList<QStringList> expected = {
        {"Приоритет", "Тип маркирования", "Правило", "Группы сделок СУО", "Счёт депо", "Раздел счёта депо",
         "Код ценной бумаги", "Краткое наименование ц/б", "Счёт депо поставки", "Раздел счёта депо поставки",
         "Количество"},
        {"1", "CRED", "Y", "G001, G002", "MS0000000011", "00000000000000001", "S18M", "Бумага М", "MS0000000011",
         "00000000000000001", "1500"},
        {"2", "ALL", "N", "G002", "MS0000000011", "", "", "", "", "", ""},
    };
    // The header and two distributions; rows and columns are counted from 1 here.
    EXPECT_EQ(cells.LastRow(), 3);
    QList<QStringList> read;
    for (int row = 1; row <= 3; ++row) {
        QStringList values;
        // Reads one column more than the eleven headers. The twelfth is then taken off and must be
        // empty, which leaves eleven values to compare.
        for (int column = 1; column <= 12; ++column)
            values << cells.Text(row, column);
        EXPECT_EQ(values.takeLast(), QString()) << "a twelfth column in row " << row;
        read << values;
    }
    EXPECT_EQ(read, expected);
    // The workbook as a person sees it, for a person to look at.
    if (const QString folder = qEnvironmentVariable("ZELT_TEST_PICTURES"); !folder.isEmpty()) {
        // The table takes ownership of the items put into it, so they go when it leaves the scope.
        QTableWidget sheet(int(read.size()), int(read.first().size()));
        for (int r = 0; r < read.size(); ++r)
            for (int c = 0; c < read[r].size(); ++c)
                sheet.setItem(r, c, new QTableWidgetItem(read[r][c]));
        sheet.resizeColumnsToContents();
        sheet.resize(1400, 160);
        sheet.grab().save(folder + QStringLiteral("/order18mark-workbook.png"));
    }
}

// A long import shows how far it has come, row by row, and closes its
// progress window at the end, also when a row fails.
TEST_F(Order18MarkPageTest, ALongImportShowsItsProgressAndClosesItsWindow)
{
    const int doc = Order(521);
    auto page = Open(QStringLiteral("18mark_2"), doc);
    auto& list = dynamic_cast<TOrder18MARKMarkupsV2Frame&>(*page->Frame());
    QTemporaryDir dir;
    struct Case
    {
        const char* what;
        int badRow; // the sheet's row with an unknown group; 0: none
        const char* lastShown;
        int rowsAfter;
    };
    // Both cases load into the same page. The refused workbook adds nothing, so the 150 rows of
    // the first case are also the count after the second.
    const Case cases[] = {
        {"150 rows loaded", 0, "Загрузка из Excel: строка 151", 150},
        {"row 81 refused", 81, "Загрузка из Excel: строка 81", 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<QStringList> rows = {kHeader_Order18MarkPageTest};
        // The loop variable is the sheet's row number: row 1 is the header, so 2 to 151 makes 150
        // data rows. G777 is not among the groups inserted in SetUp.
        for (int row = 2; row <= 151; ++row)
            rows << QStringList{"", QString::number(row), "ALL", "Y", row == c.badRow ? "G777" : "G001",
                                "MS0000000011"};
        const QString file = Workbook_Order18MarkPageTest(dir, "long.xlsx", rows);
        // What the progress window shows whenever the import lets events run.
        QStringList shown;
        int highest = 0;
        // Declared after the two variables its handler writes to, so it is destroyed before them.
        QTimer watch;
        // LoadFromExcel blocks this thread, so a timer without delay fires only when the import
        // itself lets events run. That is how the test looks at the window midway.
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // No window exists before or after the import, so a tick then records nothing.
            if (TfrmGauge* gauge = ProgressWindow()) {
                // Only a changed text is added, so several ticks on the same row count once.
                if (shown.isEmpty() || shown.last() != gauge->lblText->text())
                    shown << gauge->lblText->text();
                highest = std::max(highest, gauge->Gauge->Percent());
            }
        });
        watch.start();
        // The refusal is expected in the second case and its text is tested elsewhere. An
        // unexpected one in the first case would show in the last text and the row count.
        try {
            list.LoadFromExcel(file);
        } catch (const Exception&) {
        }
        watch.stop();
        EXPECT_EQ(ProgressWindow(), nullptr);
        // Must stop the test on failure, because first() and last() may not be called on an empty
        // list.
        ASSERT_GT(shown.size(), 10) << shown.join('/').toStdString();
        EXPECT_EQ(shown.first(), "Загрузка из Excel: строка 2");
        EXPECT_EQ(shown.last(), QString::fromUtf8(c.lastShown));
        // The share is the sheet row over the last row, in whole percent: a stop at row 81 gives
        // 8100 / 151 = 53, a full run 100.
        EXPECT_EQ(highest, c.badRow ? 81 * 100 / 151 : 100);
        EXPECT_EQ(page->MarkupsQr().RecordCount(), c.rowsAfter);
    }
}

// An editor filters the deal groups to its row and leaves the filter on when
// it closes: the list still shows every row's groups, those read from the
// database and those a workbook brought.
TEST_F(Order18MarkPageTest, TheListShowsEveryRowsGroupsAfterAnEditorFilteredThemToItsRow)
{
    const int doc = Order(521);
    Markup(doc, 901, QStringLiteral("priority, mark_type, rule, acc_code"), QStringLiteral("'1', 'ALL', 'Y', 'MS0000000011'"),
           {"G001", "G002"});
    auto page = Open(QStringLiteral("18mark_2"), doc);
    auto& list = dynamic_cast<TOrder18MARKMarkupsV2Frame&>(*page->Frame());
    QTemporaryDir dir;
    // The two rows are loaded but not saved, so the list holds one row from the database and two
    // that are still pending.
    list.LoadFromExcel(Workbook_Order18MarkPageTest(
        dir, "two.xlsx",
        {kHeader_Order18MarkPageTest,
         {"", "2", "CRED", "Y", "G002", "MS0000000011"},
         {"", "3", "DEBT", "Y", "G001, G002", "MS0000000011"}}));
    TKVBBatchQuery& rows = page->MarkupsQr();
    ASSERT_EQ(rows.RecordCount(), 3);
    // The keys of the loaded rows are not known beforehand, so they are collected from the
    // dataset, in the order that the expected texts follow.
    QList<int> keys;
    for (rows.First(); !rows.Eof(); rows.Next())
        keys << rows.FieldByName(QStringLiteral("order_markup_id")).AsInteger();
    // Asks for the texts by key, so the result does not depend on which row is current.
    const auto shown = [&] {
        QStringList texts;
        for (int key : keys)
            texts << list.AgreementsText(key);
        return texts;
    };
    const QStringList all = {"G001, G002", "G002", "G001, G002"};
    EXPECT_EQ(shown(), all);
    for (int key : keys) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(rows.Locate(QStringLiteral("order_markup_id"), key));
        {
            // The form lives in a block of its own, so it is gone before the list is read again.
            // It is neither saved nor cancelled, and the filter is not taken off by the test.
            TOrder18MARKMarkupV2Form form;
            form.SetInitiator(QStringLiteral("T18MK1"), &page->MarkupAgreementsQr());
            form.SetDataSet(&rows);
        }
        // Checked after each editor and not just once at the end, since every one filters to a
        // different row.
        EXPECT_EQ(shown(), all);
    }
}

} // namespace
