// A settlement-REPO credit deal through the program as InstallProgram()
// installs it, with its automatic processing on: a receive run over the
// exchange folders takes the two REPO contracts and the settlement agreement
// of one deal, forwarded by the depository from the debtor; the participant,
// the creditor, accepts and signs each; the deal reaches FRM and its
// first part's two orders stand signed, linked to the deal, each written as a
// file the orders' schema takes; "Отправить" sends them in a package the
// depository opens, whose orders its schema takes too; the depository's
// reports of both orders executed, taken by the next run, bring the deal to
// CT1 with the second part's two orders signed; a letter of the debtor's
// default, taken by a third run, makes the deal DFL, and the installed order
// making behind the deal command makes its cancelling order.
#include "../import/CoveringLetter.h"
#include "DepositoryReports.h"
#include "OrderJourney.h"

#include "core/settings/ParamStores.h"
#include "core/text/CodePages.h"
#include "documents/ports/CrediDealOrders.h"
#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QDate>


namespace {

// The participant lends the settlement asset to this debtor.
const QString kDebtor_CrediDealJourney = QStringLiteral("DEB000000001");
const QString kReference_CrediDealJourney = QStringLiteral("REPO0001");
// The report form that tells any order executed.
const QString kExecutedForm_CrediDealJourney = QStringLiteral("IS41V");

class CrediDealJourney : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The newest formats of the transfers, as a new database takes them
        // at its first login, with the users' right to them.
        Exec(QStringLiteral(
            "update order_descriptors set isactive = case when order_desc_id in (277, 278, 279, 280) then 'Y' else 'N' "
            "end where order_type_id in ('16', '16/1', '16/2', '16/3');"
            "insert into doc_type_code_reference (doc_type, order_type_id, name) select 'ORDER', t, null "
            "from unnest(array['16', '16/1', '16/2', '16/3', '70']) t on conflict do nothing;"
            "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
            "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' and r.doc_type = 'ORDER' "
            "and r.order_type_id in ('16', '16/1', '16/2', '16/3', '70') on conflict do nothing;"

            "insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id) select c.doc_category_id, "
            "r.rec_id from doc_categories c, doc_type_code_reference r where c.code = 'kvbOrders' "
            "and r.doc_type = 'ORDER' and r.order_type_id in ('16', '16/1', '16/2', '16/3', '70') on conflict do nothing"));
        QDir().mkpath(m_exchange.file(QStringLiteral("in")));
        QDir().mkpath(m_exchange.file(QStringLiteral("out")));
    }

    // A document of another participant that the depository forwards: its
    // covering letter of the type and conversation, and its exchange file.
    void WriteTransitPackage(const QString& package, const QString& type, const QString& conversation, const QString& xml)
    {
        TLetter letter;
        letter.Type = type;
        letter.Sender = kDebtor_CrediDealJourney;
        letter.Recipient = kJourneyOwnCode;
        letter.Conversation = conversation;
        letter.LetterId = QStringLiteral("{") + conversation + QStringLiteral("}");
        letter.Docs = {TLetterDoc(QStringLiteral("deal.xml"), QStringLiteral("TRZT_PRM"), QString(), QString(),
                                  QStringLiteral("deal.xml"))};
        QList<QPair<QString, QByteArray>> files = {{QStringLiteral("deal.xml"), xml.toUtf8()}};
        // A contract comes with the general agreement it is made under.
        if (type == QLatin1String("2201")) {
            letter.Docs << TLetterDoc(QStringLiteral("general.txt"), QStringLiteral("TRZT_FILE"), QString(),
                                      QStringLiteral("<IDENT_CODE>1200</IDENT_CODE>"), QStringLiteral("general.txt"));
            files << qMakePair(QStringLiteral("general.txt"), QByteArray("general agreement"));
        }
        files.prepend(qMakePair(QStringLiteral("winf.xml"), letter.Xml()));
        WriteDepositoryPackage(m_exchange.file(QStringLiteral("in/") + package), files);
    }

    static QString Header(const QString& number)
    {
        return QStringLiteral("<header><doc_num>%1</doc_num><doc_date><date>%2</date></doc_date></header>")
            .arg(number, QDate::currentDate().toString(Qt::ISODate));
    }
    static QString Party(const char* tag, const QString& code, const QString& account, const QString& section)
    {
        return QStringLiteral("<%1><dep_code>%2</dep_code><account>%3</account><section>%4</section></%1>")
            .arg(QLatin1String(tag), code, account, section);
    }
    static QString Payment()
    {
        return QStringLiteral("<payment><buyer_acc>40701810000000000002</buyer_acc><buyer_bank_bik>044525505</buyer_bank_bik>"
                              "<seller_acc>40701810000000000001</seller_acc><seller_bank_bik>044525505</seller_bank_bik>"
                              "</payment>");
    }
    // The collateral contract: the debtor sells its collateral to the participant.
    static QString CollateralContract()
    {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><TRANZIT_DOC_REPO><version>1.0</version>")
               + Header(QStringLiteral("Д-1")) + QStringLiteral("<operation_ref>%1</operation_ref>").arg(kReference_CrediDealJourney)
               + Party("seller", kDebtor_CrediDealJourney, QStringLiteral("DEBACC000001"), QStringLiteral("DEBSEC000000001"))
               + Party("buyer", kJourneyOwnCode, QStringLiteral("CRDCOL000001"), QStringLiteral("CRDCOL000000001"))
               + QStringLiteral("<securities><security><dep_code>RU000A0JX0J2</dep_code><qty>10</qty></security>"
                                "</securities>")
               + Payment() + QStringLiteral("</TRANZIT_DOC_REPO>");
    }
    // The settlement-asset contract: the participant sells the asset to the debtor.
    static QString AssetContract()
    {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><TRANZIT_DOC_REPO><version>1.0</version>")
               + Header(QStringLiteral("Д-2")) + QStringLiteral("<operation_ref>%1</operation_ref>").arg(kReference_CrediDealJourney)
               + Party("seller", kJourneyOwnCode, QStringLiteral("CRDACC000001"), QStringLiteral("CRDSEC000000001"))
               + Party("buyer", kDebtor_CrediDealJourney, QStringLiteral("DEBBAS000001"), QStringLiteral("DEBBAS000000001"))
               + QStringLiteral("<securities><security><dep_code>SU26207RMFS9</dep_code><qty>100</qty></security>"
                                "</securities>")
               + Payment() + QStringLiteral("</TRANZIT_DOC_REPO>");
    }
    // The settlement agreement: the debtor pays the first part's difference.
    static QString Agreement()
    {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><TRANZIT_DOC_AGREEMENT><version>1.0</version>")
               + Header(QStringLiteral("С-1"))
               + QStringLiteral("<operation_ref>%1</operation_ref><side_1><dep_code>%2</dep_code></side_1>"
                                "<side_2><dep_code>%3</dep_code></side_2><payment><side_1_to_2>0</side_1_to_2>"
                                "<side_2_to_1>1500.25</side_2_to_1><curr>RUB</curr></payment></TRANZIT_DOC_AGREEMENT>")
                     .arg(kReference_CrediDealJourney, kJourneyOwnCode, kDebtor_CrediDealJourney);
    }

    // The depository's report that the order (its type, number and day) is
    // executed, as a report archive of its header table in a package.
    void WriteExecutionReport(const QString& package, int reportId, const QString& type, const QString& number,
                              const QDate& day)
    {
        WriteDepositoryPackage(m_exchange.file(QStringLiteral("in/") + package),
                               {{QStringLiteral("report.zip"),
                                 ZippedFiles({ReportHeadTable({.orderType = type,
                                                               .form = kExecutedForm_CrediDealJourney,
                                                               .reportId = reportId,
                                                               .person = kJourneyOwnCode,
                                                               .replyTo = number,
                                                               .orderTypeName = QStringLiteral("Перевод ценных бумаг"),
                                                               .inRegNo = QStringLiteral("IN-%1").arg(reportId),
                                                               .operDay = day,
                                                               .regDate = day,
                                                               .inRegDate = day,
                                                               .replyToDate = day})})}});
    }

    // The deal's orders: type and status, one line each in the order made.
    QString DealOrders(int deal)
    {
        return Column(QStringLiteral("select coalesce(string_agg(od.order_type_id || ' ' || d.doc_status, ', ' "
                                     "order by d.doc_id), '-') from doc_doc dd join documents d on d.doc_id = dd.doc2_id "
                                     "join orders o on o.doc_id = d.doc_id join order_descriptors od on "
                                     "od.order_desc_id = o.order_desc_id where dd.doc1_id = %1 and "
                                     "dd.relation_type = 'CRDL_DOC'")
                          .arg(deal));
    }

    // The file checked against key 1's schema: empty when it keeps to it, else the fault.
    static QString FaultOf(const QString& file)
    {
        try {
            CheckXMLFileAgainstXSD(file, GetXSDContainer().Get(1, true));
            return QString();
        } catch (const EValidateErorr& e) {
            return e.Reason;
        } catch (const Exception& e) {
            return e.message();
        }
    }
};

TEST_F(CrediDealJourney, AReceivedDealGetsItsFirstPartsOrdersSignedAndSent)
{
    WriteTransitPackage(QStringLiteral("P0001.CRY"), QStringLiteral("2201"), QStringLiteral("CONV-C1"), CollateralContract());
    WriteTransitPackage(QStringLiteral("P0002.CRY"), QStringLiteral("2201"), QStringLiteral("CONV-C2"), AssetContract());
    WriteTransitPackage(QStringLiteral("P0003.CRY"), QStringLiteral("2202"), QStringLiteral("CONV-A1"), Agreement());

    int deal = 0;
    QString status;
    QString orders;
    QStringList writtenFaults;
    QStringList sent;
    QStringList packageFaults;
    int packagedOrders = 0;
    QString sentOrders;
    QString dealRow;
    QString secondStatus;
    QString secondOrders;
    QString defaultStatus;
    QString cancelling;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        ParamStore()->SetPBNB(QStringLiteral("CRDDL_AUTO_PROCESS"), true);
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        ScopedDialogRunner runner(AnswerJourneyKeyPassword);
        Trigger(window, "acReceiveDocs");
        deal = Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from rc_credi_deal where reference = '%1'")
                          .arg(kReference_CrediDealJourney))
                   .toInt();
        ASSERT_GT(deal, 0) << Texts().join(QLatin1Char('/')).toStdString();
        status = Column(QStringLiteral("select status_code from rc_credi_deal where doc_id = %1").arg(deal));
        dealRow = Column(QStringLiteral("select concat_ws('|', d.doc_id, d.debtor_code, d.creditor_code, (select "
                                        "string_agg(x.doc_id || ':' || x.doc_status, ',') from doc_doc dd join documents x "
                                        "on x.doc_id = dd.doc2_id where dd.doc1_id = d.doc_id)) from rc_credi_deal d"));
        orders = DealOrders(deal);

        // Each order as the program writes it keeps to the orders' schema.
        const QStringList linked =
            Column(QStringLiteral("select string_agg(dd.doc2_id::text, ',' order by dd.doc2_id) from doc_doc dd "
                                  "join orders o on o.doc_id = dd.doc2_id where dd.doc1_id = %1 "
                                  "and dd.relation_type = 'CRDL_DOC'")
                       .arg(deal))
                .split(QLatin1Char(','), Qt::SkipEmptyParts);
        const int first = linked.isEmpty() ? 0 : linked.first().toInt();
        for (const QString& order : linked) {
            const QString file = m_exchange.file(QStringLiteral("order%1.xml").arg(order));
            DocToXMLFile(order.toInt(), file, false, QStringLiteral("XML"));
            const QString fault = FaultOf(file);
            if (!fault.isEmpty())
                writtenFaults << order + QStringLiteral(": ") + fault;
        }
        ASSERT_GT(first, 0) << Texts().join(QLatin1Char('/')).toStdString();

        // "Отправить" from the list sends what stands signed.
        const QString out = m_exchange.file(QStringLiteral("out"));
        const QStringList before = QDir(out).entryList(QDir::Files);
        const int category = ListingCategory(first);
        ASSERT_TRUE(ShowInList(window, first, category)) << "category " << category;
        JourneyModalScript send;
        send.Then([&](QWidget& modal) {
            auto* form = qobject_cast<TSendDocsForm*>(&modal);
            ASSERT_NE(form, nullptr) << modal.metaObject()->className();
            form->btnSend->click();
            QApplication::processEvents();
            form->accept();
        });
        Trigger(window, "acSendDoc");
        EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(out).entryList(QDir::Files).size() > before.size(); }));
        for (const QString& package : QDir(out).entryList(QDir::Files)) {
            if (before.contains(package))
                continue;
            sent << package;
            const QMap<QString, QByteArray> opened = OpenPackage(out + QLatin1Char('/') + package);
            for (auto it = opened.cbegin(); it != opened.cend(); ++it) {
                const QString content = m_exchange.file(QStringLiteral("content.xml"));
                QByteArray xml;
                ReadSignedXml(it.value(), m_exchange.file(QStringLiteral("signed.p7")), content, xml);
                if (!xml.contains("<Batch>"))
                    continue;
                ++packagedOrders;
                const QString fault = FaultOf(content);
                if (!fault.isEmpty())
                    packageFaults << package + QStringLiteral(": ") + fault;
            }
        }
        sentOrders = DealOrders(deal);

        // The depository's reports of both orders executed, taken by the next
        // run: the deal completes its first part and makes the second's orders.
        int report = 9100;
        for (const QString& order : linked) {
            const QStringList row =
                Column(QStringLiteral("select od.order_type_id || '|' || o.contr_d_id || '|' || "
                                      "to_char(o.createdate, 'YYYY-MM-DD') from orders o join order_descriptors od "
                                      "on od.order_desc_id = o.order_desc_id where o.doc_id = %1")
                           .arg(order))
                    .split(QLatin1Char('|'));
            ASSERT_EQ(row.size(), 3);
            ++report;
            WriteExecutionReport(QStringLiteral("R%1.CRY").arg(report), report, row[0], row[1],
                                 QDate::fromString(row[2], Qt::ISODate));
        }
        Trigger(window, "acReceiveDocs");
        secondStatus = Column(QStringLiteral("select status_code from rc_credi_deal where doc_id = %1").arg(deal));
        secondOrders = DealOrders(deal);

        // The debtor defaults on the second part: the depository's letter, taken by a third run.
        WriteDepositoryPackage(
            m_exchange.file(QStringLiteral("in/L0001.CRY")),
            {{QStringLiteral("i_repo.htm"),
              UnicodeToAnsi(QStringLiteral("<html><head><meta name=\"KVB_DOCTYPE\" content=\"REPO\">"
                                           "<meta name=\"DOC_CODE\" content=\"RK10\"><meta name=\"DEAL_REFERENCE\" "
                                           "content=\"%1\"></head><body>Неисполнение обязательств по 2 части"
                                           "</body></html>")
                                .arg(kReference_CrediDealJourney))}});
        Trigger(window, "acReceiveDocs");
        defaultStatus = Column(QStringLiteral("select status_code from rc_credi_deal where doc_id = %1").arg(deal));

        // The cancelling order, made through the installed order making the
        // edit window's deal command calls.
        CrediDealOrders().MakeCrediDealOrders(deal, 2);
        cancelling = Column(QStringLiteral("select coalesce(string_agg(concat_ws(' ', od.order_type_id, d.doc_status, "
                                           "g.undo_type), ','), '-') from doc_doc dd join documents d on "
                                           "d.doc_id = dd.doc2_id join orders o on o.doc_id = d.doc_id join "
                                           "order_descriptors od on od.order_desc_id = o.order_desc_id join order70 g "
                                           "on g.doc_id = o.doc_id where dd.doc1_id = %1")
                                .arg(deal));
    });
    EXPECT_EQ(status, QStringLiteral("FRM")) << Texts().join(QLatin1Char('/')).toStdString() << "\n"
                                             << dealRow.toStdString();
    // signed through the document manager, linked to the deal
    EXPECT_EQ(orders, QStringLiteral("16/1 SEND, 16/2 SEND")) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(writtenFaults.isEmpty()) << writtenFaults.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(sent.isEmpty());
    EXPECT_EQ(packagedOrders, 2) << sent.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(packageFaults.isEmpty()) << packageFaults.join(QLatin1Char('\n')).toStdString();
    // sent, waiting for the depository's confirmation
    EXPECT_EQ(sentOrders, QStringLiteral("16/1 WCONF, 16/2 WCONF"));
    EXPECT_EQ(secondStatus, QStringLiteral("CT1")) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(secondOrders, QStringLiteral("16/1 EXECUTE, 16/2 EXECUTE, 16/1 SEND, 16 SEND"))
        << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(defaultStatus, QStringLiteral("DFL")) << Texts().join(QLatin1Char('/')).toStdString();
    // signed, linked to the deal, naming the creditor's transfer of the second part
    EXPECT_EQ(cancelling, QStringLiteral("70 SEND 16/1")) << Texts().join(QLatin1Char('/')).toStdString();
}

} // namespace
