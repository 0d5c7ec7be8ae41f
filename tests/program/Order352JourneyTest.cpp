// The fund-unit acquisition (order 35/2) through InstallProgram(): made from
// the new-order dialog, it opens on its page "352_1", where the receiver's
// account and section, the fund's units and a base document are filled, and
// on its application's page, where the request type is chosen and one
// acquirer added through the owners' editor; checked and saved; written to
// its exchange file with its application, which keeps to the orders' schema
// and loads back into the same rows; and printed.
#include "CreditingJourney.h"

#include "editing/frames/OrderDocBases.h"
#include "pages/orders-operations/Order35Page.h"

namespace {

class Order352Journey : public CreditingJourney
{
protected:
    void SetUp() override
    {
        CreditingJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The registrars' type of a natural person's passport.
        Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, in_use, "
                            "schema_type, version, fixed_name) values ('INDV', '21', 'PASS', 'Паспорт гражданина', "
                            "'Y', 'PARTAD_RCI', 'FRCI_08_02', 'Y') on conflict do nothing"));
    }

    // The application and its acquirers, one text.
    static QString Application(int docId)
    {
        return QStringLiteral("select concat_ws('/', r.appl_type, r.acc_balan, r.appl_att, (select string_agg("
                              "concat_ws(':', w.opr_jur_or_ind, w.oclient_name, to_char(w.regist_dat, 'YYYY-MM-DD'), "
                              "w.tax_status, w.okvb_code, w.odoc_num, w.bank_bic), ',' order by w.request_owner_id) "
                              "from order3536_request_owner w where w.doc_id = r.doc_id)) from order3536_request r "
                              "where r.doc_id = %1")
            .arg(docId);
    }
};

TEST_F(Order352Journey, TheAcquisitionIsMadeFilledSavedWrittenLoadedBackAndPrinted)
{
    const int before = LastDocId();
    QString pageId;
    QStringList checked;
    QStringList ownerRefused;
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
        MadeFromNewOrderDialog(window, QStringLiteral("35/2"), [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder352View1>(edit);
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
            Picture(edit, QStringLiteral("order352-journey-filled.png"));
            // The application: a single acquisition by one natural person.
            ownerRefused = FillApplication(edit, QStringLiteral("однократное приобретение"), QString(),
                                           kJourneyNaturalOwner);
            Picture(edit, QStringLiteral("order352-journey-application.png"));
            checked = CheckAndSave(edit);
        });
        docId = LastDocId();
        ASSERT_GT(docId, before);
        descriptor = Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(docId)).toInt();
        // The descriptor's print data for the reports reads the order with its application.
        const QString report = Column(QStringLiteral("select sql_str from sqls s join sql_descriptors d using (sql_id) "
                                                     "where d.order_desc_id = 518 and d.sql_type = 'RPT'"));
        printData = Column(QString(report).replace(QLatin1String("%s"), QString()).replace(QLatin1String("%d"),
                                                                                         QString::number(docId)));
        // "Выгрузить" writes the exchange file, loaded back as the automatic
        // import loads it; the print form rendered to PDF.
        schemaFault = WrittenAndChecked(window, docId, file);
        copy = LoadedBack(docId, file);
        JourneyModalScript script;
        printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order352-journey.pdf"));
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
    EXPECT_EQ(ownerRefused, QStringList());
    const QString application =
        QStringLiteral("SINGLE_BUY/N/I:Иванов Иван Иванович:1980-04-05:1:21:112233:044525225");
    EXPECT_EQ(Column(Application(docId)), application);
    EXPECT_EQ(Column(Application(copy)), application);
    for (const char* part : {"Получатель", "Счет депо", "MS0000000033", "S35A", "Документы-основания", "З-352"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

} // namespace
