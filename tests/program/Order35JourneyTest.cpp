// The securities crediting order (order 35) through InstallProgram(): the
// new-order dialog does not offer order 35, so the test makes the document in
// the format the start switched to; it opens on its page "35_11", where the
// receiver's account and section, the place of settlement, the sender, the
// security, two base documents and an encumbrance are filled; checked and
// saved; written to its exchange file, which keeps to the orders' schema and
// loads back into the same rows; and printed.
#include "OrderJourney.h"

#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/ClientRequisitions.h"
#include "editing/frames/EncumbrancesList.h"
#include "editing/frames/OrderDocBases.h"
#include "editing/frames/RegistratorCode.h"
#include "pages/orders-operations/Order35Page.h"
#include "xml/docs/OrderLoader.h"

namespace {

class Order35Journey : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // What an installation holds and no update brings: the crediting put in
        // use with the users' right to it, the receiver's depositor (the
        // second of the fixture, whose account's kind is not given), the place of settlement, the sender, the security
        // the basis kind of the base documents
        // and the kind of encumbrance.
        Exec(QStringLiteral(
            "insert into order_codes (order_type_id, order_name, period, doc_type, in_use) values "
            "('35', 'Поручение на зачисление ценных бумаг', 0, 'ORDER', 'Y') on conflict do nothing;"
            "update order_codes set in_use = 'Y' where order_type_id = '35';"
            "insert into doc_type_code_reference (doc_type, order_type_id, name) values ('ORDER', '35', null) "
            "on conflict do nothing;"
            "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
            "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' and r.doc_type = 'ORDER' "
            "and r.order_type_id = '35' and not exists (select from s_users_doc_rights x "
            "where x.group_id = g.group_id and x.doc_type_code_rec_id = r.rec_id);"
            "insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id) select c.doc_category_id, "
            "r.rec_id from doc_categories c, doc_type_code_reference r where c.code = 'kvbOrders' "
            "and r.doc_type = 'ORDER' and r.order_type_id = '35' and not exists (select from "
            "doc_category_doc_type_codes x where x.doc_category_id = c.doc_category_id and "
            "x.doc_type_code_rec_id = r.rec_id);"
            "insert into settl_places (settl_place_id, person_code, settl_bic, settl_name, in_use) values "
            "(35001, 'REG35', null, 'Регистратор «Восток»', 'Y');"
            "insert into contragents (person_code, short_name, name) values ('SND35', 'Отправитель', "
            "'ООО Отправитель') on conflict do nothing;"
            "insert into securities (security_c, short_name, dc, isactive, registrator_code) values "
            "('S35A', 'Бумага зачисления', 'KVB', 'Y', 'REG35');"
            "delete from partad_dicts where partad_dict_id in ('BASE', 'BLOK');"
            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, display_order, in_use, "
            "schema_type, version, fixed_name, base_kvb_code) values ('BASE', 'DOG', 'AGRE', 'Договор', 1, 'Y', "
            "'PARTAD', 'FRD_11_01', 'Y', 'N'), ('BLOK', 'PLDG', 'PLDG', 'Залог', 1, 'Y', 'PARTAD', 'FRD_11_01', "
            "null, null)"));
    }

    // An order 35 of the active format, made as the program makes a new one; its document id.
    int AddOrder35()
    {
        const int doc = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                              "keep_status, doc_read, user_created) values (current_date, 'ORDER', "
                                              "'CR-35', 'EDIT', 'WORK', 'N', 'Y') returning doc_id"))
                            .toInt();
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c, contrag_c, contr_d_id, createdate, "
                            "execute_dt, expirat_dt) select %1, order_desc_id, 'KVB000000000', '%2', 'CR-35', "
                            "current_date, current_date, current_date + 30 from order_descriptors where "
                            "order_type_id = '35' and isactive = 'Y' order by order_desc_id desc limit 1")
                 .arg(doc)
                 .arg(kJourneyOwnCode));
        Exec(QStringLiteral("insert into s_change_log (doc_id, user_id, event_id) select %1, user_id, 'CREATEDOC' "
                            "from s_users where user_code = lower('%2')")
                 .arg(doc)
                 .arg(GetWindowsUserName()));
        return doc;
    }

    static QString Stored(int docId)
    {
        return QStringLiteral(
                   "select concat_ws('/', b.deponent_c, b.dep_acc_c, b.sec_c, b.reestr_cod, b.sender_cod, b.full_name, "
                   "b.sr_acc_c, b.security_c, b.security_q, b.promise_ch, (select string_agg(d.kvb_code || ':' || "
                   "d.ddoc_num || ':' || to_char(d.ddoc_date, 'YYYY-MM-DD'), ',' order by d.ddoc_num) from "
                   "order_doc_bases d where d.doc_id = b.doc_id), (select string_agg(e.encum_code, ',' "
                   "order by e.encum_id) from encumbrances e where e.doc_id = b.doc_id)) from order35 b where b.doc_id = %1")
            .arg(docId);
    }
};

TEST_F(Order35Journey, TheCreditingOrderOpensOnItsNewestPageIsFilledSavedWrittenLoadedBackAndPrinted)
{
    const int category =
        Scalar(QStringLiteral("select doc_category_id from doc_categories where code = 'kvbOrders'")).toInt();
    QString pageId;
    QStringList checked;
    QStringList errorLines;
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    int copy = 0;
    int descriptor = 0;
    QString printed;
    const QString today = Clock::now().date().toString(Qt::ISODate);
    const QString file = m_exchange.file(QStringLiteral("order35.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        docId = AddOrder35();
        descriptor = Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(docId)).toInt();
        TfrmMainView* view = window.ActiveListView();
        ASSERT_NE(view, nullptr);
        view->SetPosition(docId, category);
        QTest::qWait(400); // the cursor rests: the document becomes current
        ASSERT_EQ(view->CurrentDocID(), docId);

        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            auto* tabs = edit->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            ASSERT_NE(tabs, nullptr);
            edit->resize(1100, 1000);
            auto* page = edit->findChild<TfrmOrder35View10*>();
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                    tabs->setCurrentIndex(i);
            QApplication::processEvents();
            // The receiver, the place of settlement, the sender and the security, as the user types them.
            Type(*page->Control<TCodeEdit>(QStringLiteral("edDeponent")), QStringLiteral("T10DEP2"));
            Type(*page->Control<TCodeEdit>(QStringLiteral("edAccount")), QStringLiteral("MS0000000033"));
            Type(*page->Control<TCodeEdit>(QStringLiteral("edSection")), QStringLiteral("00000000000000003"));
            Type(*page->FrameRegistratorCode->edReestrCode, QStringLiteral("REG35"));
            // The sender on his frame with the identity documents.
            Type(*page->frameSenderEx->edClientCode, QStringLiteral("SND35"));
            TypeLine(*page->frameSenderEx->edFullName, QStringLiteral("ООО Отправитель"));
            TypeLine(*page->frameSenderEx->edAccount, QStringLiteral("01"));
            Type(*page->Control<TCodeEdit>(QStringLiteral("edSecurity")), QStringLiteral("S35A"));
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("edQuantity")), QStringLiteral("25"));
            // Two base documents dated today, as the list's add command starts them.
            for (const char* number : {"Д-1", "Д-2"}) {
                page->OrderDocBasesFrame->AddRecordWithKeys();
                TKVBBatchQuery& bases = page->DocBases();
                bases.FieldByName(QStringLiteral("kvb_code")).SetAsString(QStringLiteral("DOG"));
                bases.FieldByName(QStringLiteral("partad_code")).SetAsString(QStringLiteral("AGRE"));
                bases.FieldByName(QStringLiteral("doc_name")).SetAsString(QStringLiteral("Договор"));
                bases.FieldByName(QStringLiteral("ddoc_num")).SetAsString(QString::fromUtf8(number));
                bases.FieldByName(QStringLiteral("ddoc_date")).SetAsDateTime(Clock::now());
                bases.Post();
            }
            page->OrderDocBasesFrame->SetModified(true);
            // The securities encumbered: the box ticked and one encumbrance of the
            // pledge kind, which in order 35 takes only its kind.
            page->EncumbrancesFrameEnableCheckBox->click();
            QApplication::processEvents();
            TKVBBatchQuery& encumbrances = page->EncumbrancesListFrame->DataSet();
            page->EncumbrancesListFrame->AddRecordWithKeys();
            encumbrances.FieldByName(QStringLiteral("encum_code")).SetAsString(QStringLiteral("PLDG"));
            encumbrances.Post();
            page->EncumbrancesListFrame->SetModified(true);
            QApplication::processEvents();
            Picture(*edit, QStringLiteral("order35-journey-filled.png"));
            checked = CheckAndSave(*edit);
            errorLines = OrderSyntaxChecker().ErrorLines();
        });
        Trigger(window, "acOpenDoc");
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();

        // "Выгрузить" writes the exchange file where the file dialog says.
        view->SetPosition(docId, category);
        QTest::qWait(400);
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
            pdf.Render(m_exchange.file(QStringLiteral("order35.pdf")));
            const QString keep = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
            if (!keep.isEmpty())
                QFile::copy(m_exchange.file(QStringLiteral("order35.pdf")), keep + QStringLiteral("/order35-journey.pdf"));
            preview->reject();
        });
        Trigger(window, "acPreviewDoc");
        EXPECT_TRUE(script.Done()) << Texts().join(QLatin1Char('/')).toStdString();
        printed = PdfText(m_exchange.file(QStringLiteral("order35.pdf")));
    });
    EXPECT_EQ(descriptor, 422);
    // "35_11" opens the newest page of order 35, read from the description of "35_10".
    EXPECT_EQ(pageId, QStringLiteral("35_10"));
    EXPECT_EQ(Column(QStringLiteral("select editor_uid from order_views where order_desc_id = 422 and page_number = 1")),
              QStringLiteral("35_11"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << errorLines.join(QLatin1Char('/')).toStdString();
    const QString expected = QStringLiteral("T10DEP2/MS0000000033/00000000000000003/REG35/SND35/ООО Отправитель/01/"
                                            "S35A/25/Y/DOG:Д-1:%1,DOG:Д-2:%1/PLDG")
                                 .arg(today);
    EXPECT_EQ(Column(Stored(docId)), expected);
    EXPECT_EQ(schemaFault, QString());
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(Stored(copy)), expected);
    for (const char* part : {"Получатель", "Счет депо", "MS0000000033", "Регистратор/депозитарий (место расчета)",
                             "REG35", "Регистратор «Восток»", "Документы-основания", "Д-2",
                             "Сведения об обременении ценных бумаг", "Код вида обременения", "PLDG"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

} // namespace
