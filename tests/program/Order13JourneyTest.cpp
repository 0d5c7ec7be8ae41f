// The compensation order 13/0 through InstallProgram(), on a clock of 2004
// (the order expires with that year): made from the new-order dialog, it opens on "130_1" with the receiving side and the
// basis of the compensation filled in; the initiator's account, its client
// with the client's account and section are typed with two lines; checked
// and saved, written in the transfers' first format, which keeps to the
// orders' schema and loads back into the same rows, and printed.
#include "OrderJourney.h"

#include "core/Clock.h"
#include "pages/orders-accounts/Order10Page.h"

namespace {

class Order13Journey : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PutInUse(QStringLiteral("13/0"), QStringLiteral("Перевод по договору об отступном ГКО-ОФЗ"));
        Exec(QStringLiteral("insert into accounts (account_code, person_code, account_type) values "
                            "('LQ0000000716', '%1', 'L');"
                            "insert into sections (person_code, account_code, section_code) values "
                            "('%1', 'LQ0000000716', '00000000000000713')")
                 .arg(kJourneyOwnCode));
    }

    static void Fill(TfrmOrder10Page& page, int docId)
    {
        Type(*page.edSource1_code, kJourneyOwnCode);
        Type(*page.edSource1, QStringLiteral("LQ0000000716"));
        Type(*page.edAccount1_part1, QStringLiteral("00000000000000713"));
        Type(*page.edDeponent1_code, QStringLiteral("T10DEP1"));
        Type(*page.edDeponent1, QStringLiteral("MS0000000011"));
        Type(*page.edAccount1_part2, QStringLiteral("00000000000000001"));
        AddSecurityLines(*page.frmSecList1, docId, {{"SU46001RMFS2", 250}, {"SU27001RMFS8", 1000}});
    }

    static QString Stored(int docId)
    {
        return QStringLiteral("select concat_ws('/', b.deponent_c, b.dep_acc_c, b.sec_c, b.loro_depon, b.loro_acc_c, "
                              "b.loro_sec_c, b.corr_code, b.cor_acc_c, b.cor_sec_c, b.base_on, (select string_agg("
                              "s.sec_code || ':' || s.quantity::text::numeric::float8::text, ',' order by s.sec_code) "
                              "from order_sec s where s.doc_id = b.doc_id)) from order10 b where b.doc_id = %1")
            .arg(docId);
    }
};

TEST_F(Order13Journey, TheCompensationIsMadeFilledSavedWrittenLoadedBackAndPrinted)
{
    const int before = LastDocId();
    QString pageId;
    QStringList checked;
    QStringList errorLines;
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    int copy = 0;
    QString printed;
    const QString file = m_exchange.file(QStringLiteral("order13.xml"));
    // The compensation's orders expire at the end of 2004, so the program
    // makes one only while that year lasts.
    ManualClock clock(QDateTime(QDate(2004, 11, 1), QTime(10, 0)));
    ScopedClock onClock(clock);
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        MadeFromNewOrderDialog(window, QStringLiteral("13/0"), [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder10Page>(edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            Fill(*page, page->DocID);
            Picture(edit, QStringLiteral("order13-journey-filled.png"));
            checked = CheckAndSave(edit);
            errorLines = OrderSyntaxChecker().ErrorLines();
        });
        docId = LastDocId();
        ASSERT_GT(docId, before);
        schemaFault = WrittenAndChecked(window, docId, file);
        copy = LoadedBack(docId, file);
        JourneyModalScript script;
        printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order13-journey.pdf"));
    });
    EXPECT_EQ(pageId, QStringLiteral("130_1"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")})
        << errorLines.join(QLatin1Char('\n')).toStdString();
    // The receiving side and the basis are the compensation's own.
    const QString expected = QStringLiteral("%1/LQ0000000716/00000000000000713/T10DEP1/MS0000000011/"
                                            "00000000000000001/MS0003000000/MZ9403170585/22000000000000000/"
                                            "Договор об отступном/SU27001RMFS8:1000,SU46001RMFS2:250")
                                 .arg(kJourneyOwnCode);
    EXPECT_EQ(Column(Stored(docId)).toStdString(), expected.toStdString());
    EXPECT_EQ(schemaFault, QString());
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(Stored(copy)).toStdString(), expected.toStdString());
    for (const char* part : {"LQ0000000716", "Клиент депонента", "T10DEP1", "MZ9403170585", "Договор об отступном",
                             "SU46001RMFS2", "SU27001RMFS8"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

} // namespace
