// The intake of securities into keeping (order 30) through InstallProgram():
// the start leaves its format active with its pages, the order is made from
// the new-order dialog and filled on its page "30_1" as the user fills it:
// the depositor, its account and section, the basis and two lines; checked
// and saved, written to its exchange file, which keeps to the orders' schema
// and loads back into the same rows, and printed.
#include "OrderJourney.h"

#include "pages/orders-accounts/Order10Page.h"

namespace {

class Order30Journey : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PutInUse(QStringLiteral("30"), QStringLiteral("Прием ценных бумаг на хранение и/или учет"));
    }

    // The page filled as the user fills it: one account with its depositor
    // and section, the basis, two lines.
    static void Fill(TfrmOrder10Page& page, int docId)
    {
        Type(*page.edDeponent1_code, QStringLiteral("T10DEP1"));
        Type(*page.edDeponent1, QStringLiteral("MS0000000011"));
        Type(*page.edAccount1_part2, QStringLiteral("00000000000000001"));
        Type(*page.edBase, QStringLiteral("Договор хранения"));
        AddSecurityLines(*page.frmSecList1, docId, {{"SEC30A", 700}, {"SEC30B", 3}});
    }

    // The body's columns the format writes and the order's lines, one text.
    static QString Stored(int docId)
    {
        return QStringLiteral("select concat_ws('/', b.dep_acc_c, b.deponent_c, b.sec_c, b.base_on, "
                              "(select string_agg(s.sec_code || ':' || s.quantity::text::numeric::float8::text, ',' "
                              "order by s.sec_code) from order_sec s where s.doc_id = b.doc_id)) "
                              "from order10 b where b.doc_id = %1")
            .arg(docId);
    }
};

TEST_F(Order30Journey, TheIntakeIsMadeFilledSavedWrittenLoadedBackAndPrinted)
{
    const int before = LastDocId();
    QString pageId;
    QStringList tabs;
    QStringList checked;
    QStringList errorLines;
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    int copy = 0;
    QString printed;
    const QString file = m_exchange.file(QStringLiteral("order30.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        MadeFromNewOrderDialog(window, QStringLiteral("30"), [&](TfrmEditOrder& edit) {
            if (auto* pages = edit.findChild<QTabWidget*>(QStringLiteral("PageControl1")))
                for (int i = 0; i < pages->count(); ++i)
                    tabs << pages->tabText(i);
            auto* page = ShownPage<TfrmOrder10Page>(edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            Fill(*page, page->DocID);
            Picture(edit, QStringLiteral("order30-journey-filled.png"));
            checked = CheckAndSave(edit);
            errorLines = OrderSyntaxChecker().ErrorLines();
        });
        docId = LastDocId();
        ASSERT_GT(docId, before);

        schemaFault = WrittenAndChecked(window, docId, file);
        copy = LoadedBack(docId, file);
        JourneyModalScript script;
        printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order30-journey.pdf"));
    });
    EXPECT_EQ(ActiveOf(112), QStringLiteral("Y"));
    EXPECT_EQ(pageId, QStringLiteral("30_1"));
    EXPECT_EQ(tabs.size(), 5) << tabs.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")})
        << errorLines.join(QLatin1Char('\n')).toStdString();
    const QString expected = QStringLiteral("MS0000000011/T10DEP1/00000000000000001/Договор хранения/SEC30A:700,SEC30B:3");
    EXPECT_EQ(Column(Stored(docId)).toStdString(), expected.toStdString());
    EXPECT_EQ(schemaFault, QString());
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(Stored(copy)).toStdString(), expected.toStdString());
    for (const char* part : {"MS0000000011", "00000000000000001", "Договор хранения", "SEC30A", "700", "SEC30B"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

} // namespace
