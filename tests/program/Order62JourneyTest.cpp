// The owner-list order 62 through InstallProgram(): a version-3 file loaded by
// the document manager becomes an order with its owner list, shown in the
// orders' list, copied with new ids and printed through its form over the
// printable owner list; a file the loader refuses half-way leaves every table
// as it was; the copy, checked on its page, is signed and sent. The
// order 63 goes from its file to its print the same way.
#include "EditWindowAnswers.h"
#include "OrderJourney.h"

#include "core/text/CodePages.h"
#include "documents/manager/DocManager.h"

namespace {

// A version-3 owner list of the participant's account: one removed
// shareholder and one added with a balance; %1 is the added one's name, %2
// the order's date.
const char* const kOwnerList =
    "<?xml version=\"1.0\" encoding=\"Windows-1251\"?><REGISTER_OF_SHAREHOLDERS><version>3</version>"
    "<header><doc_num>J-62</doc_num><doc_date><date>%2</date></doc_date><link><out_doc_num>UV-1</out_doc_num>"
    "<in_doc_num>UKWN</in_doc_num><out_doc_date><date>2026-11-20</date></out_doc_date></link></header>"
    "<issuer><id>ISS062</id><name>АО Эмитент</name></issuer>"
    "<account_dtls><account_id><id>MS0000000011/KRZD/00000000000000001</id></account_id></account_dtls>"
    "<account_holder><id><id>MC0001200000</id></id><name>Участник</name><individual_or_entity>LEGL"
    "</individual_or_entity></account_holder>"
    "<corporate_action_code>J62A</corporate_action_code><corporate_action_reference>CA-J62</corporate_action_reference>"
    "<record_date>2026-11-15</record_date><message_function>NEWM</message_function>"
    "<register_list><register_list_category>ADD</register_list_category>"
    "<shareholder_id><id>SH-OLD</id><individual_or_entity>LEGL</individual_or_entity></shareholder_id>"
    "<shareholder><shareholder_id><id>SH-NEW</id></shareholder_id><shareholder_info><shareholder_dtls><name>%1</name>"
    "<individual_or_entity>INDV</individual_or_entity></shareholder_dtls></shareholder_info>"
    "<security_balances><security_balance><security><proprietary_security_code><id>SEC062</id>"
    "</proprietary_security_code></security><total><units>150</units></total></security_balance></security_balances>"
    "</shareholder></register_list></REGISTER_OF_SHAREHOLDERS>";

class Order62Journey : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PutInUse(QStringLiteral("62"), QStringLiteral("Список владельцев ценных бумаг"));
        PutInUse(QStringLiteral("63"), QStringLiteral("Аннулирование зарегистрированного в КВБ списка владельцев ценных бумаг"));
        // The third format of the owner list is the one in use, as the
        // start's format switch-over makes it.
        Exec(QStringLiteral("update order_descriptors set isactive = case when order_desc_id = 503 then 'Y' else 'N' "
                            "end where order_type_id = '62';"
                            "update order_descriptors set isactive = 'Y' where order_desc_id = 533;"
                            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, "
                            "partad_name, display_order, in_use, schema_type, version, fixed_name, base_kvb_code) "
                            "select 'MESF', 'NEWM', 'NEWM', 'Новый список', 'Новый список', 1, 'Y', 'PARTAD', "
                            "'FCDR_13_01', 'Y', 'N' where not exists (select from partad_dicts where partad_dict_id = "
                            "'MESF' and kvb_code = 'NEWM');"
                            // The dictionaries' entries the order's page looks its codes up in.
                            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, "
                            "partad_name, display_order, in_use, schema_type, version, fixed_name, base_kvb_code) "
                            "select v.dict, v.code, v.code, v.name, v.name, 1, 'Y', 'PARTAD', 'FRD_11_01', 'Y', 'N' "
                            "from (values ('MESF', 'NEWM', 'Новый список'), ('EVNT', 'J62A', 'Раскрытие'), ('INFR', "
                            "'VOLU', 'Добровольное')) v(dict, code, name) where not exists (select from partad_dicts "
                            "where partad_dict_id = v.dict and kvb_code = v.code and version = 'FRD_11_01')"));
    }

    // The orders' list shows the documents of the current period: the loaded
    // order is dated today.
    static QDate Today() { return QDate::currentDate(); }

    QString Write(const QString& name, const QString& text)
    {
        const QString file = m_exchange.file(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(UnicodeToAnsi(text));
        return file;
    }

    QString OwnerList(int doc)
    {
        return Column(QStringLiteral("select string_agg(sh.shareholder_code || '=' || sh.shareholder_category || '/' || "
                                     "coalesce(sh.name, '-'), ',' order by sh.shareholder_code) from ol_shareholders sh "
                                     "join ol_register_list rl on rl.ol_register_id = sh.ol_register_id "
                                     "where rl.doc_id = %1")
                          .arg(doc));
    }

    // The document's print form in its preview (as "Просмотр" shows it),
    // rendered to the PDF file named; its text.
    QString PrintPreviewed(JourneyModalScript& script, int docId, const QString& pdfName)
    {
        return PdfOfPreview(script, pdfName, [&] { DocManager().ShowXMLPrintForm(docId, true); });
    }

    // The document as the list of the first category of its type shows it
    // once a click on its row makes it current; the current document's id.
    int Listed(TfrmMain& window, int docId)
    {
        const int category =
            Scalar(QStringLiteral("select coalesce(min(cc.doc_category_id), 0) from doc_category_doc_type_codes cc "
                                  "join doc_type_code_reference r on r.rec_id = cc.doc_type_code_rec_id "
                                  "join orders o on o.doc_id = %1 join order_descriptors od on od.order_desc_id = "
                                  "o.order_desc_id where r.order_type_id = od.order_type_id")
                       .arg(docId))
                .toInt();
        TfrmMainView* view = window.ActiveListView();
        if (!view)
            return 0;
        view->SetPosition(docId, category);
        QTest::qWait(400);
        return view->CurrentDocID();
    }

    QString Digest()
    {
        return Column(QStringLiteral("select concat_ws('|', (select count(*) from documents), (select count(*) from "
                                     "orders), (select count(*) from ol_order62), (select count(*) from "
                                     "ol_register_list), (select count(*) from ol_shareholders), (select count(*) from "
                                     "ol_sec_balances), (select count(*) from ol_order62_rest))"));
    }
};

TEST_F(Order62Journey, AVersionThreeFileIsLoadedListedCopiedAndPrinted)
{
    const QString file =
        Write(QStringLiteral("order62.xml"), QString::fromUtf8(kOwnerList)
                                                 .arg(QStringLiteral("Иванов Иван Иванович"), Today().toString(Qt::ISODate)));
    int loaded = 0;
    int copy = 0;
    QString printed;
    QStringList texts;
    int listed = 0;
    EditWindowAnswers editWindow;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        const int before = LastDocId();
        DocManager().LoadOrderFile(file);
        loaded = LastDocId();
        ASSERT_GT(loaded, before) << Texts().join(QLatin1Char('/')).toStdString();
        // The owner-list orders' category lists it; the copy opens in the
        // edit window, where OK keeps it.
        listed = Listed(window, loaded);
        DocManager().CopyDoc(loaded);
        copy = LastDocId();
        JourneyModalScript script;
        printed = PrintPreviewed(script, loaded, QStringLiteral("order62-journey.pdf"));
        texts = Texts() + script.unexpected;
    });
    EXPECT_EQ(listed, loaded);
    ASSERT_GT(loaded, 0);
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(loaded)),
              QStringLiteral("503"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('/', account_code, section_code, message_function, "
                                    "corporate_action_reference) from ol_order62 where doc_id = %1")
                         .arg(loaded)),
              QStringLiteral("MS0000000011/00000000000000001/NEWM/CA-J62"));
    EXPECT_EQ(OwnerList(loaded), QStringLiteral("SH-NEW=ADD/Иванов Иван Иванович,SH-OLD=DEL/-"));

    // The copy has the owner list under rows of its own, each client code
    // made unique by its new row's id.
    ASSERT_GT(copy, loaded);
    EXPECT_EQ(Column(QStringLiteral("select string_agg(sh.shareholder_category || '/' || coalesce(sh.name, '-') || '/' || "
                                    "(sh.shareholder_code = coalesce(sh.sh_dtl_code, '') || '_' || sh.ol_shareholder_id)::text, "
                                    "',' order by sh.shareholder_category) from ol_shareholders sh join ol_register_list rl "
                                    "on rl.ol_register_id = sh.ol_register_id where rl.doc_id = %1")
                         .arg(copy)),
              QStringLiteral("ADD/Иванов Иван Иванович/true,DEL/-/true"));
    EXPECT_EQ(OwnerList(loaded), QStringLiteral("SH-NEW=ADD/Иванов Иван Иванович,SH-OLD=DEL/-"));

    EXPECT_TRUE(printed.contains(QStringLiteral("Распоряжение № J-62 от ") + Today().toString(QStringLiteral("dd.MM.yyyy"))))
        << printed.toStdString();
    for (const char* part : {"Назначение", "NEWM Новый список",
                             "Референс КД КВБ", "Дата фиксации списка", "15.11.2026", "Счет депо", "MS0000000011",
                             "Эмитент/Управляющая компания", "АО Эмитент", "Инициатор", "Участник", "Получатель",
                             "Депозитарий", "Список / изменения", "Иванов Иван Иванович", "SH-OLD", "Удаление",
                             "SEC062", "150", "В ответ на уведомление", "UV-1"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n"
                                                               << printed.toStdString() << "\n"
                                                               << texts.join(QLatin1Char('/')).toStdString();
}

// A loaded order is the depository's to keep; its copy, signed with the
// participant's key and sent over the exchange folder, goes in a package
// holding the owner list, valid against the orders' schema.
TEST_F(Order62Journey, TheLoadedOrdersCopyIsSignedAndSentInTheOrdersSchema)
{
    const QString file = Write(QStringLiteral("order62.xml"), QString::fromUtf8(kOwnerList)
                                                              .arg(QStringLiteral("Иванов Иван Иванович"),
                                                                   Today().toString(Qt::ISODate)));
    QStringList statuses;
    QStringList sent;
    QString packageFault = QStringLiteral("(not sent)");
    QString orderXml;
    EditWindowAnswers editWindow;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        QDir().mkpath(m_exchange.file(QStringLiteral("out")));
        ScopedDialogRunner runner(AnswerJourneyKeyPassword);
        DocManager().LoadOrderFile(file);
        DocManager().CopyDoc(LastDocId());
        const int copy = LastDocId();
        // The list type the file left out, as the user gives it on the page.
        Exec(QStringLiteral("update ol_order62 set information_indicator = 'VOLU' where doc_id = %1").arg(copy));
        ASSERT_EQ(Listed(window, copy), copy);
        JourneyModalScript script;
        statuses = SignedAndSent(window, copy, script, sent);
        ReadSentOrder(sent, 503, orderXml, packageFault);
    });
    EXPECT_EQ(sent.size(), 1) << statuses.join(QLatin1Char(' ')).toStdString() << "\n"
                              << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(packageFault, QString()) << orderXml.toStdString();
    EXPECT_TRUE(orderXml.contains(QStringLiteral("<name>Иванов Иван Иванович</name>"))) << orderXml.toStdString();
}

// A file whose notification number is longer than the owner list takes stops
// the load once the shareholders are read: no document, order, owner list or
// rest stays of it.
TEST_F(Order62Journey, AFileRefusedHalfWayLeavesEveryTableAsItWas)
{
    const QString file = Write(QStringLiteral("refused62.xml"),
                               QString::fromUtf8(kOwnerList)
                                   .arg(QStringLiteral("Иванов Иван Иванович"), Today().toString(Qt::ISODate))
                                   .replace(QStringLiteral("UV-1<"), QStringLiteral("UV-1234567890123<")));
    QString before;
    QString after;
    Journey([&](TfrmMain&) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        JourneyModalScript script;
        before = Digest();
        try {
            DocManager().LoadOrderFile(file);
        } catch (const Exception&) {
        }
        after = Digest();
    });
    EXPECT_EQ(after, before);
    EXPECT_FALSE(before.isEmpty());
}

// An order 63 written by the program to its file, loaded back as the
// automatic import loads it into a new order, and printed through its form over the print file of its converter.
TEST_F(Order62Journey, AnOrder63GoesFromItsFileToItsPrint)
{
    const int source = AddOrder(533, QStringLiteral("J-63"));
    Exec(QStringLiteral("insert into order63 (doc_id, reference, security_code, fixing_date, corp_type_code, "
                        "depo_acc_code, section_code, base_on) values (%1, 'CA-J63', 'SEC063', "
                        "timestamp '2026-11-15 00:00:00', 'J63A', 'MS0000000011', '00000000000000001', "
                        "'Ошибка в списке')")
             .arg(source));
    const QString file = m_exchange.file(QStringLiteral("order63.xml"));
    QString schemaFault = QStringLiteral("(not written)");
    int loaded = 0;
    QString printed;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        EXPECT_EQ(Listed(window, source), source);
        dialogs.saveName = file;
        Trigger(window, "acSaveToFile");
        try {
            ValidateXMLFileAgainstSchema(file, TDocumentDescId{dtOrder, false, 533});
            schemaFault.clear();
        } catch (const Exception& e) {
            schemaFault = e.message();
        }
        loaded = LoadedBack(source, file);
        ASSERT_GT(loaded, 0) << Texts().join(QLatin1Char('/')).toStdString();
        JourneyModalScript script;
        printed = PrintPreviewed(script, loaded, QStringLiteral("order63-journey.pdf"));
    });
    EXPECT_EQ(schemaFault, QString());
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('/', reference, depo_acc_code, section_code, base_on) from "
                                    "order63 where doc_id = %1")
                         .arg(loaded)),
              QStringLiteral("CA-J63/MS0000000011/00000000000000001/Ошибка в списке"));
    for (const char* part : {"Аннулирование зарегистрированного в КВБ списка владельцев ценных бумаг", "Получатель",
                             "Депозитарий", "Инициатор", "Участник", "Референс КД КВБ", "CA-J63",
                             "Дата фиксации списка", "15.11.2026", "Номер счета депо", "MS0000000011",
                             "Субсчет счета депо", "00000000000000001", "Основание", "Ошибка в списке"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

} // namespace
