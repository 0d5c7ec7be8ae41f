// The trustee's order 91 through InstallProgram(): the new-order dialog leaves
// 91 out, so the document is made as the program makes one; it opens on
// "91_1" with the initiator as its participant, the account, the section and
// the basis are typed, the order is checked and saved, written to its
// exchange file (which keeps to the orders' schema and carries the rows'
// values) and printed; the loader's refusal of order 91 is shown with the
// format. Bad input: a wrong account shows its text on the account's edit,
// and a save failing at the database keeps the order as it was.
#include "OrderJourney.h"

#include "editing/controls/CodeEdit.h"
#include "editing/frames/DepAccSec.h"
#include "editing/window/DescribedPage.h"
#include "xml/XMLDocHelper.h"

namespace {

class Order91Journey : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PutInUse(QStringLiteral("91"), QStringLiteral("Закрытие раздела"));
        Exec(QStringLiteral("insert into bases (base) select 'Договор доверительного управления' where not exists "
                            "(select from bases where base = 'Договор доверительного управления')"));
    }

    QString Stored(int doc)
    {
        return Column(QStringLiteral("select concat_ws('/', deponent_c, depo_acc_c, section_co, base_on) from order91 "
                                     "where doc_id = %1")
                          .arg(doc));
    }

    QString Rows(int doc)
    {
        return Column(QStringLiteral("select concat_ws(' | ', (select json_agg(o)::text from orders o where "
                                     "o.doc_id = %1), (select json_agg(b)::text from order91 b where b.doc_id = %1))")
                          .arg(doc));
    }

    // The participant, account, section and basis as the user fills them.
    static void Fill(TfrmDescribedPage& page, const QString& account)
    {
        auto* frame = page.Control<TfrmDepAccSec>(QStringLiteral("frmDepAccSec"));
        ASSERT_NE(frame, nullptr);
        Type(*frame->ceAccount, account);
        Type(*frame->ceSection, QStringLiteral("00000000000000001"));
        Type(*page.Control<TDBCodeEdit>(QStringLiteral("edBase")), QStringLiteral("Договор доверительного управления"));
    }
};

TEST_F(Order91Journey, TheTrusteesOrderIsFilledSavedWrittenAndPrinted)
{
    QString pageId;
    QString initiator;
    QStringList checked;
    QStringList errorLines;
    QString schemaFault = QStringLiteral("(not written)");
    QString printed;
    const QString file = m_exchange.file(QStringLiteral("order91.xml"));
    const int docId = AddOrder(56, QStringLiteral("J-91"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmDescribedPage>(edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            initiator = page->Control<TfrmDepAccSec>(QStringLiteral("frmDepAccSec"))->ceDeponent->Text();
            Fill(*page, QStringLiteral("MS0000000011"));
            Picture(edit, QStringLiteral("order91-journey-filled.png"));
            checked = CheckAndSave(edit);
            errorLines = OrderSyntaxChecker().ErrorLines();
        });
        schemaFault = WrittenAndChecked(window, docId, file);
        JourneyModalScript script;
        printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order91-journey.pdf"));
    });
    EXPECT_EQ(pageId, QStringLiteral("91_1"));
    EXPECT_EQ(initiator, kJourneyOwnCode);
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << errorLines.join(QLatin1Char('/')).toStdString();
    const QString stored = Stored(docId);
    EXPECT_EQ(stored, QStringLiteral("%1/MS0000000011/00000000000000001/Договор доверительного управления")
                          .arg(kJourneyOwnCode));
    EXPECT_EQ(schemaFault, QString());

    // The file carries the rows' values where the orders' schema puts them.
    TXMLDocHelper xml;
    xml.LoadFromFile(file, true);
    const auto value = [&](const char* path) {
        return xml.GetText(xml.Root(), QStringLiteral("Document/AF090/") + QLatin1String(path));
    };
    EXPECT_EQ(value("depo_acc_c"), QStringLiteral("MS0000000011"));
    EXPECT_EQ(value("deponent_c"), kJourneyOwnCode);
    EXPECT_EQ(value("based_on"), QStringLiteral("Договор доверительного управления"));
    EXPECT_EQ(value("sections/section/sec_c"), QStringLiteral("00000000000000001"));

    for (const char* part : {"Номер счета депо", "MS0000000011", "Основание", "Договор доверительного управления",
                             "Разделы", "00000000000000001"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

TEST_F(Order91Journey, AWrongAccountIsShownOnItsEditAndAFailedSaveKeepsTheOrder)
{
    QStringList wrongAccount;
    QString before;
    QString afterFailed;
    bool openAfterFailure = false;
    const int docId = AddOrder(56, QStringLiteral("J-91-BAD"));
    Exec(QStringLiteral("insert into order91 (doc_id, deponent_c, depo_acc_c, section_co, base_on) values "
                        "(%1, '%2', 'MS0000000033', '00000000000000003', 'Договор')")
             .arg(docId)
             .arg(kJourneyOwnCode));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        before = Rows(docId);
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmDescribedPage>(edit);
            ASSERT_NE(page, nullptr);
            Fill(*page, QStringLiteral("MS0000000012"));
            wrongAccount = CheckedAt(edit);

            // A save the database refuses: the window stays open and nothing is stored.
            Fill(*page, QStringLiteral("MS0000000011"));
            Exec(QStringLiteral(
                "create function order91_refuse() returns trigger language plpgsql as $$ begin raise exception "
                "'order91 refused'; end $$;"
                "create trigger order91_refuse before update on order91 for each row execute function order91_refuse()"));
            journeyMessages.Answer(IDOK);
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterFailure = edit.isVisible();
            afterFailed = Rows(docId);
            Exec(QStringLiteral("drop trigger order91_refuse on order91; drop function order91_refuse()"));
            journeyMessages.Answer(IDNO); // the changes are not saved
            edit.reject();
        });
    });
    EXPECT_TRUE(wrongAccount.contains(QStringLiteral("Неверно указан счет депо \"MS0000000012\" @ ceAccount/")))
        << wrongAccount.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(openAfterFailure);
    EXPECT_EQ(afterFailed.toStdString(), before.toStdString());
}

} // namespace
