// The transfer between depositors' sections on a deal (order 26) through
// InstallProgram(): made from the new-order dialog, filled on its page with
// one security, checked and saved; written to its exchange file, which keeps
// to the orders' schema and loads back into the same rows; and printed.
#include "OrderJourney.h"

#include "pages/orders-accounts/Order26Page.h"
#include "pages/orders-accounts/Order26SecuritiesFrame.h"
#include "xml/docs/OrderLoader.h"

namespace {

class Order26Journey : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The operation put in use with the users' right to it; the depositors
        // entrusting the participant, their sections with identifiers, and a
        // security with its ISIN.
        Exec(QStringLiteral(
            "update order_codes set in_use = 'Y' where order_type_id = '26';"
            "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
            "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' and r.doc_type = 'ORDER' "
            "and r.order_type_id = '26' and not exists (select from s_users_doc_rights x where x.group_id = g.group_id "
            "and x.doc_type_code_rec_id = r.rec_id);"
            "update persons set is_entrustor = 'Y' where person_code in ('T10DEP1', 'T10DEP2');"
            "update sections set section_id = '10000001' where section_code = '00000000000000001';"
            "insert into securities (security_c, short_name, isin_code, dc, isactive) values "
            "('S26A', 'Бумага А', 'RU000A0JX0J2', 'KVB', 'Y')"));
    }

    static QString Stored(int docId)
    {
        return QStringLiteral("select concat_ws('/', b.deponent_c, b.section_id, b.dep_acc_c, b.sec_c, b.corr_code, "
                              "b.corr_acc_c, b.corr_sec_c, b.deal_reference, to_char(b.date_deal, 'YYYY-MM-DD'), "
                              "(select string_agg(s.security_c || ':' || s.security_q || ':' || "
                              "coalesce(s.security_isin, ''), ',' order by s.order26_sec_id) from order26_sec s "
                              "where s.doc_id = b.doc_id)) from order26 b where b.doc_id = %1")
            .arg(docId);
    }
};

TEST_F(Order26Journey, TheTransferIsMadeFilledSavedWrittenLoadedBackAndPrinted)
{
    const int before = LastDocId();
    const int category =
        Scalar(QStringLiteral("select doc_category_id from doc_categories where code = 'kvbOrders'")).toInt();
    QString pageId;
    QStringList checked;
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    int copy = 0;
    QString printed;
    const QString file = m_exchange.file(QStringLiteral("order26.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        MadeFromNewOrderDialog(window, QStringLiteral("26"), [&](TfrmEditOrder& edit) {
            auto* tabs = edit.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            ASSERT_NE(tabs, nullptr);
            auto* page = edit.findChild<TOrder26View1Frame*>();
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                    tabs->setCurrentIndex(i);
            EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Поручение"));
            QApplication::processEvents();
            // The source by its section's identifier, the target by account and section.
            Type(*page->edDeponent1_code, QStringLiteral("T10DEP1"));
            Type(*page->SectionIdentCodeEdit, QStringLiteral("10000001"));
            Type(*page->edDeponent2_code, QStringLiteral("T10DEP2"));
            Type(*page->edAccount2, QStringLiteral("MS0000000033"));
            Type(*page->edSection2, QStringLiteral("00000000000000003"));
            auto* reference = page->findChild<QLineEdit*>(QStringLiteral("edDealReference"));
            auto* dealDate = page->findChild<QLineEdit*>(QStringLiteral("edDateDeal"));
            ASSERT_TRUE(reference && dealDate);
            TypeLine(*reference, QStringLiteral("DEAL26"));
            TypeLine(*dealDate, Clock::now().date().toString(QStringLiteral("dd.MM.yyyy")));
            // The list's add command starts a line with its keys, before its line editor.
            TKVBBatchQuery& lines = page->Securities();
            page->frmSecurities->AddRecordWithKeys();
            lines.FieldByName(QStringLiteral("security_c")).SetAsString(QStringLiteral("S26A"));
            lines.FieldByName(QStringLiteral("security_isin")).SetAsString(QStringLiteral("RU000A0JX0J2"));
            lines.FieldByName(QStringLiteral("security_q")).SetAsString(QStringLiteral("25"));
            lines.Post();
            page->frmSecurities->SetModified(true);
            QApplication::processEvents();
            Picture(edit, QStringLiteral("order26-journey-filled.png"));
            checked = CheckAndSave(edit);
        }, 900);
        docId = LastDocId();
        ASSERT_GT(docId, before);

        // "Выгрузить" writes the exchange file where the file dialog says.
        TfrmMainView* view = window.ActiveListView();
        ASSERT_NE(view, nullptr);
        view->SetPosition(docId, category);
        QTest::qWait(400); // the cursor rests: the document becomes current
        ASSERT_EQ(view->CurrentDocID(), docId);
        dialogs.saveName = file;
        Trigger(window, "acSaveToFile");
        try {
            ValidateXMLFileAgainstSchema(file, TDocumentDescId{dtOrder, false, 217});
            schemaFault.clear();
        } catch (const Exception& e) {
            schemaFault = e.message();
        }
        // Loaded back as the automatic import loads it, under another outgoing number.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OPERMODE"), QStringLiteral("AUTOIE"));
        Exec(QStringLiteral("update orders set contr_d_id = contr_d_id || '-old' where doc_id = %1").arg(docId));
        copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());

        // The print form in its preview, rendered to PDF.
        view->SetPosition(docId, category);
        QTest::qWait(400);
        JourneyModalScript script;
        printed = PreviewedPdf(window, script, QStringLiteral("order26.pdf"));
    });
    EXPECT_EQ(pageId, QStringLiteral("26_1"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    const QString expected = QStringLiteral("T10DEP1/10000001/T10DEP2/MS0000000033/00000000000000003/DEAL26/%1/"
                                            "S26A:25:RU000A0JX0J2")
                                 .arg(Clock::now().date().toString(Qt::ISODate));
    EXPECT_EQ(Column(Stored(docId)), expected);
    EXPECT_EQ(schemaFault, QString());
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(Stored(copy)), expected);
    for (const char* part : {"Ценные бумаги", "Со счёта депо", "S26A", "RU000A0JX0J2", "DEAL26", "MS0000000033"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

} // namespace
