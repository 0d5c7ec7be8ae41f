// The fund-unit acquisition (order 35/2) through InstallProgram(): made from
// the new-order dialog, it opens on its page "352_1", where the receiver's
// account and section, the fund's units and a base document are filled;
// checked and saved; written to its exchange file with its application,
// which keeps to the orders' schema and loads back into the same rows; and
// printed.
#include "CreditingJourney.h"

#include "editing/frames/OrderDocBases.h"
#include "pages/orders-operations/Order35Page.h"
#include "xml/docs/OrderLoader.h"

namespace {

class Order352Journey : public CreditingJourney
{
protected:
    void SetUp() override
    {
        CreditingJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The application's page is the fund-unit orders' own, with its
        // journey: this one is of the acquisition page, so the descriptor
        // shows the pages before and after it.
        Exec(QStringLiteral("delete from order_views where order_desc_id = 518 and editor_uid = '3536_request_1'"));
    }

    // The application the request page keeps with the order: the acquisition of the units.
    void AddApplication(int docId)
    {
        Exec(QStringLiteral("insert into order3536_request (doc_id, appl_type, acc_balan, appl_att, security_code) "
                            "values (%1, 'SINGLE_BUY', '25', 'Y', 'S35A');"
                            "insert into order3536_request_owner (request_owner_id, doc_id, opr_jur_or_ind, oclient_name, "
                            "jury_addr, oclient_acc, okvb_code, odoc_num, odoc_date, register_organ, bank_name, bank_city, "
                            "bank_bic, bank_corr, inn, pay_name, pay_account) values (%1 + 9000, %1, 'J', 'ООО Пайщик', "
                            "'Москва', 'OW-1', '11', '1027700000001', date '2002-07-01', 'ИФНС № 1', 'Банк', 'Москва', "
                            "'044525225', '30101810400000000225', '7701234567', 'ООО Пайщик', '40702810000000000003')")
                 .arg(docId));
    }

    static QString Application(int docId)
    {
        return QStringLiteral("select concat_ws('/', appl_type, acc_balan, appl_att, security_code) from "
                              "order3536_request where doc_id = %1")
            .arg(docId);
    }
};

TEST_F(Order352Journey, TheAcquisitionIsMadeFilledSavedWrittenLoadedBackAndPrinted)
{
    const int before = LastDocId();
    const int category =
        Scalar(QStringLiteral("select doc_category_id from doc_categories where code = 'kvbOrders'")).toInt();
    QString pageId;
    QStringList checked;
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    int copy = 0;
    int descriptor = 0;
    QString printed;
    QString printData;
    const QString today = Clock::now().date().toString(Qt::ISODate);
    const QString file = m_exchange.file(QStringLiteral("order352.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* dialog = dynamic_cast<TfrmNewOrder*>(&modal);
            ASSERT_NE(dialog, nullptr) << modal.metaObject()->className();
            dialog->ed_ORDER_T_ID->SetText(QStringLiteral("35/2"));
            emit dialog->ed_ORDER_T_ID->CodeExit();
            dialog->btOk->click();
            if (dialog->isVisible())
                dialog->reject();
        });
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, 1000);
            auto* page = ShownPage<TfrmOrder352View1>(*edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            Type(*page->Control<TCodeEdit>(QStringLiteral("edDeponent")), QStringLiteral("T10DEP2"));
            Type(*page->Control<TCodeEdit>(QStringLiteral("edAccount")), QStringLiteral("MS0000000033"));
            Type(*page->Control<TCodeEdit>(QStringLiteral("edSection")), QStringLiteral("00000000000000003"));
            Type(*page->Control<TCodeEdit>(QStringLiteral("edSecurity")), QStringLiteral("S35A"));
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("edQuantity")), QStringLiteral("25"));
            // One base document dated today, as the list's add command starts it.
            page->OrderDocBasesFrame->AddRecordWithKeys();
            TKVBBatchQuery& bases = page->DocBases();
            bases.FieldByName(QStringLiteral("kvb_code")).SetAsString(QStringLiteral("DOG"));
            bases.FieldByName(QStringLiteral("partad_code")).SetAsString(QStringLiteral("AGRE"));
            bases.FieldByName(QStringLiteral("doc_name")).SetAsString(QStringLiteral("Договор"));
            bases.FieldByName(QStringLiteral("ddoc_num")).SetAsString(QStringLiteral("З-352"));
            bases.FieldByName(QStringLiteral("ddoc_date")).SetAsDateTime(Clock::now());
            bases.Post();
            page->OrderDocBasesFrame->SetModified(true);
            QApplication::processEvents();
            Picture(*edit, QStringLiteral("order352-journey-filled.png"));
            checked = CheckAndSave(*edit);
        });
        Trigger(window, "acCreateNewOrder");
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
        docId = LastDocId();
        ASSERT_GT(docId, before);
        descriptor = Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(docId)).toInt();
        AddApplication(docId);
        // The descriptor's print data for the reports reads the order with its application.
        const QString report = Column(QStringLiteral("select sql_str from sqls s join sql_descriptors d using (sql_id) "
                                                     "where d.order_desc_id = 518 and d.sql_type = 'RPT'"));
        printData = Column(QString(report).replace(QLatin1String("%s"), QString()).replace(QLatin1String("%d"),
                                                                                         QString::number(docId)));

        // "Выгрузить" writes the exchange file where the file dialog says.
        TfrmMainView* view = window.ActiveListView();
        ASSERT_NE(view, nullptr);
        view->SetPosition(docId, category);
        QTest::qWait(400); // the cursor rests: the document becomes current
        ASSERT_EQ(view->CurrentDocID(), docId);
        dialogs.saveName = file;
        Trigger(window, "acSaveToFile");
        try {
            ValidateXMLFileAgainstSchema(file, TDocumentDescId{dtOrder, false, descriptor});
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
        script.Then([&](QWidget& modal) {
            auto* preview = dynamic_cast<TfrmHTMLPreview*>(&modal);
            ASSERT_NE(preview, nullptr) << modal.metaObject()->className();
            THtml2Pdf pdf;
            pdf.Viewer = preview->Browser->document();
            pdf.Render(m_exchange.file(QStringLiteral("order352.pdf")));
            preview->reject();
        });
        Trigger(window, "acPreviewDoc");
        EXPECT_TRUE(script.Done()) << Texts().join(QLatin1Char('/')).toStdString();
        printed = PdfText(m_exchange.file(QStringLiteral("order352.pdf")));
    });
    EXPECT_EQ(descriptor, 518);
    EXPECT_EQ(pageId, QStringLiteral("352_1"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    const QString expected =
        QStringLiteral("T10DEP2/MS0000000033/00000000000000003/S35A/25/DOG:З-352:%1").arg(today);
    EXPECT_EQ(Column(Stored(docId)), expected);
    EXPECT_EQ(schemaFault, QString());
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(copy)),
              QStringLiteral("518"));
    EXPECT_EQ(Column(Stored(copy)), expected);
    EXPECT_EQ(printData, QString::number(docId));
    EXPECT_EQ(Column(Application(copy)), QStringLiteral("SINGLE_BUY/25/Y/S35A"));
    for (const char* part : {"Получатель", "Счет депо", "MS0000000033", "S35A", "Документы-основания", "З-352"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

} // namespace
