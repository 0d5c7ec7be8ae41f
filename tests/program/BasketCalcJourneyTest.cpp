// Exchange REPO liabilities covered from one window, through InstallProgram():
// "Обязательства по сделкам" of the create menu makes the deals information,
// whose two liabilities are entered on its page and saved; its basket command
// makes the basket calculation, whose balances the web service (the tests'
// SOAP peer over loopback HTTPS) gives; the baskets are filled and saved, and
// "Поручения по корзинам" makes the collateral orders, signed with the test
// PKI, listed on the calculation's orders page and sent, the package's order
// one the depository's schema takes.
#include "OrderJourney.h"
#include "SoapPeerControl.h"

#include "crypto/CryptoManager.h"
#include "directories/requisites/CustomList.h"
#include "editing/window/OrderEditorFactory.h"
#include "exchange/web/SoapHTTPRIO.h"
#include "import/dialogs/NewTranzitDialog.h"
#include "pages/transit/basket/BsktCalcBodyPage.h"
#include "pages/transit/basket/BsktCalcPages.h"
#include "pages/transit/dealsinfo/DealsInfoPage.h"
#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/DocToXML.h"

#include <QPushButton>
#include <QUuid>

namespace {

class BasketCalcJourney : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The users may make deals informations, basket calculations and the orders of type 20.
        Exec(QStringLiteral(
            "insert into order_codes (order_type_id, order_name, period, doc_type, in_use) values "
            "('20', 'Поручение на перевод ценных бумаг между разделами', 0, 'ORDER', 'Y') on conflict do nothing;"
            "insert into doc_type_code_reference (doc_type, order_type_id, name) values ('ORDER', '20', null) "
            "on conflict do nothing;"
            "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
            "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' "
            "and (r.doc_type, r.order_type_id) in (('TRANZIT', '2001'), ('SPVBREPO', 'BSKTCALC'), ('ORDER', '20')) "
            "and not exists (select 1 from s_users_doc_rights x where x.group_id = g.group_id "
            "and x.doc_type_code_rec_id = r.rec_id);"
            // The participant's own account with two sections of type "36".
            "insert into accounts (account_code, person_code, account_type) values ('MC0000000072', '%1', 'S');"
            "insert into sections (person_code, account_code, section_code) values "
            "('%1', 'MC0000000072', '36000000000000017'), ('%1', 'MC0000000072', '36000000000000018');"
            // The collateral orders are of order 20's third format, which the
            // chain's database does not make active by itself.
            "update order_descriptors set isactive = case when order_desc_id = 184 then 'Y' else 'N' end "
            "where order_type_id = '20'")
                 .arg(kJourneyOwnCode));
        // The deals information's pages that this build does not have yet
        // would fail every check: the walk goes through the pages the program has.
        const QStringList views = Column(QStringLiteral("select string_agg(distinct editor_uid, ',') from order_views "
                                                        "where order_desc_id in (321, 322)"))
                                      .split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& view : views)
            if (!OrderEditorFactoryRegistry().FindEditor(view))
                Exec(QStringLiteral("delete from order_views where editor_uid = '%1' and order_desc_id in (321, 322)")
                         .arg(view));
    }

    // The balances the web service gives for the account and section type "36".
    static QByteArray Rests()
    {
        return QStringLiteral("<rests><rest><security_code>RU000A0JX0J2</security_code><security_reg_num>4-01-O'K"
                              "</security_reg_num><depo_acc_num>MC0000000072</depo_acc_num><section_num>"
                              "36000000000000099</section_num><value>1000</value><price>10,5</price></rest><rest>"
                              "<security_code>RU0009029540</security_code><security_reg_num>1-02-B</security_reg_num>"
                              "<depo_acc_num>MC0000000072</depo_acc_num><section_num>36000000000000099</section_num>"
                              "<value>500</value><price>100</price></rest></rests>")
            .toUtf8();
    }

    // The document opened in its edit window from the list of its category;
    // the handler runs in the window and may script the windows it opens after it.
    void OpenFromList(TfrmMain& window, int docId,
                      const std::function<void(TfrmEditOrder&, JourneyModalScript&)>& inWindow)
    {
        const int category = ListingCategory(docId);
        ASSERT_TRUE(ShowInList(window, docId, category)) << "category " << category;
        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1200, 900);
            inWindow(*edit, script);
        });
        Trigger(window, "acOpenDoc");
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 20000)) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
    }

    // A liability typed into the list as its editor leaves it.
    static void AddLiability(TFrameDealsInfo& page, const char* sum, const char* section)
    {
        page.frmLiabilities->AddRecordWithKeys();
        TKVBBatchQuery& rows = page.Liabilities();
        rows.FieldByName(QStringLiteral("pay_sum")).SetText(QString::fromUtf8(sum));
        rows.FieldByName(QStringLiteral("depo_acc_code")).SetAsString(QStringLiteral("MC0000000072"));
        rows.FieldByName(QStringLiteral("section_code")).SetAsString(QString::fromLatin1(section));
        rows.Post();
        page.frmLiabilities->SetModified(true);
    }
};

TEST_F(BasketCalcJourney, LiabilitiesAreEnteredTheBasketsFilledFromTheServiceAndTheOrdersMadeAndSigned)
{
    const QString soapUrl = qEnvironmentVariable("ZELT_TEST_SOAP_URL");
    const QString soapCa = qEnvironmentVariable("ZELT_TEST_SOAP_CA");
    if (soapUrl.isEmpty()) {
        if (qEnvironmentVariableIntValue("ZELT_TEST_REQUIRE_SOAP") == 1)
            FAIL() << "no SOAP peer: run the suite through ./test";
        GTEST_SKIP() << "no SOAP peer (run the suite through ./test)";
    }
    const QString soapSession = QStringLiteral("basket-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    ControlSoapPeer(soapUrl, soapCa, soapSession, {{QStringLiteral("data"), Rests()}});

    int dealsInfo = 0;
    int basket = 0;
    QStringList dealsChecked;
    int order = 0;
    QString ordersStatus;
    QString packageXml;
    QString packageFault = QStringLiteral("(no package)");
    QString dealsWritten;
    QStringList basketChecked;
    QString bodyTab;
    int restRows = -1;
    QStringList afterOrders;
    int listedOrders = -1;
    bool commandsDisabled = false;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("web"));
        ParamStore()->SetPBNS(QStringLiteral("WS_URL"), soapUrl + QStringLiteral("/s/") + soapSession);
        THTTPRIO::SetTrustedCertificates(soapCa);
        // The web service's calls are signed: the participant's key is opened as the program opens it.
        TCryptoManager::Instance().Initialize(false, false);
        ScopedDialogRunner runner([&](QDialog& dialog) {
            if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
                password->setText(kJourneyPassword);
                return int(QDialog::Accepted);
            }
            // Any other window runs as the program runs it.
            return dialog.exec();
        });

        // The deals information, made from the create menu through the new transit document dialog.
        const int before = LastDocId();
        {
        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* dialog = dynamic_cast<TfrmNewTranzit*>(&modal);
            ASSERT_NE(dialog, nullptr) << modal.metaObject()->className();
            dialog->ceRecipientCode->SetText(QStringLiteral("T10DEP1"));
            dialog->btOk->click();
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog stays open: " << Texts().join(QLatin1Char('/')).toStdString();
                dialog->reject();
            }
        });
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, 900);
            auto* page = ShownPage<TFrameDealsInfo>(*edit);
            ASSERT_NE(page, nullptr);
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("edParticipantCode")), kJourneyOwnCode);
            AddLiability(*page, "1 000 000", "36000000000000017");
            AddLiability(*page, "20000,5", "36000000000000018");
            QApplication::processEvents();
            Picture(*edit, QStringLiteral("basket-journey-deals.png"));
            dealsChecked = CheckAndSave(*edit);
        });
        Trigger(window, "acCreateDealsInfo");
        EXPECT_TRUE(script.Done()) << Texts().join(QLatin1Char('/')).toStdString();
        }
        dealsInfo = LastDocId();
        ASSERT_GT(dealsInfo, before);
        // Its exchange file, as the program writes it, is one its version's schema takes.
        const QString written = m_exchange.file(QStringLiteral("deals-info.xml"));
        try {
            DocToXMLFile(dealsInfo, written, false, QStringLiteral("XML"));
            CheckXMLFileAgainstXSD(written, GetXSDContainer().Get(11, true));
            dealsWritten = QStringLiteral("(valid)");
        } catch (const EValidateErorr& e) {
            dealsWritten = e.Reason;
        } catch (const Exception& e) {
            dealsWritten = e.message();
        }

        // Its basket command makes the calculation, which opens once the window has closed.
        OpenFromList(window, dealsInfo, [&](TfrmEditOrder& edit, JourneyModalScript& next) {
            next.Then([&](QWidget& modal) {
                auto* calc = qobject_cast<TfrmEditOrder*>(&modal);
                ASSERT_NE(calc, nullptr) << modal.metaObject()->className();
                calc->resize(1200, 900);
                basket = calc->DocumentID();
                auto* body = ShownPage<TFrameBsktCalcBody>(*calc);
                ASSERT_NE(body, nullptr);
                bodyTab = body->TabName;
                body->btnGetRepoRest->click();
                for (const char* section : {"36000000000000017", "36000000000000018"}) {
                    body->qLiability().Locate(QStringLiteral("section_code"), QString::fromLatin1(section));
                    body->btnFillBasket->click();
                }
                restRows = body->qRest().RecordCount();
                QApplication::processEvents();
                Picture(*calc, QStringLiteral("basket-journey-body.png"));
                basketChecked = CheckAndSave(*calc);
            });
            auto* button = edit.findChild<QAbstractButton*>(QStringLiteral("btnCreateBasketCalc"));
            ASSERT_NE(button, nullptr);
            QTimer::singleShot(0, button, [button] { button->click(); });
        });
        ASSERT_GT(basket, dealsInfo) << Texts().join(QLatin1Char('/')).toStdString();

        // The orders, made from the stored baskets; the calculation opens again, processed.
        const int shownBefore = int(Texts().size());
        OpenFromList(window, basket, [&](TfrmEditOrder& edit, JourneyModalScript& next) {
            next.Then([&](QWidget& modal) {
                auto* calc = qobject_cast<TfrmEditOrder*>(&modal);
                ASSERT_NE(calc, nullptr) << modal.metaObject()->className();
                calc->resize(1200, 900);
                auto* body = ShownPage<TFrameBsktCalcBody>(*calc);
                ASSERT_NE(body, nullptr);
                commandsDisabled = !body->btnCreateOrder->isEnabled() && !body->btnGetRepoRest->isEnabled();
                auto* orders = ShownPage<TFrameBsktCalcOrders>(*calc);
                ASSERT_NE(orders, nullptr);
                listedOrders = orders->qOrders().RecordCount();
                QApplication::processEvents();
                Picture(*calc, QStringLiteral("basket-journey-orders.png"));
                calc->reject();
            });
            auto* body = ShownPage<TFrameBsktCalcBody>(edit);
            ASSERT_NE(body, nullptr);
            // The second liability finds no balance left: the orders are made of the filled basket.
            journeyMessages.Answer(IDYES);
            QTimer::singleShot(0, body->btnCreateOrder, [body] { body->btnCreateOrder->click(); });
        });
        afterOrders = Texts().mid(shownBefore);

        // The order is sent over the exchange folders as the user sends it from the list.
        order = Column(QStringLiteral("select min(doc2_id) from doc_doc where doc1_id = %1 and relation_type = 'BSKT_ORD'")
                           .arg(basket))
                    .toInt();
        ASSERT_GT(order, 0);
        ordersStatus = Column(QStringLiteral("select string_agg(d.doc_status, ',') from doc_doc dd join documents d on "
                                             "d.doc_id = dd.doc2_id where dd.doc1_id = %1 and dd.relation_type = 'BSKT_ORD'")
                                  .arg(basket));
        QDir().mkpath(m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        const int category = ListingCategory(order);
        ASSERT_TRUE(ShowInList(window, order, category)) << "category " << category;
        JourneyModalScript send;
        send.Then([&](QWidget& modal) {
            auto* form = qobject_cast<TSendDocsForm*>(&modal);
            ASSERT_NE(form, nullptr) << modal.metaObject()->className();
            form->btnSend->click();
            QApplication::processEvents();
            form->accept();
        });
        Trigger(window, "acSendDoc");
        const QString out = m_exchange.file(QStringLiteral("out"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QDir(out).isEmpty(QDir::Files); }));
        const QStringList sent = QDir(out).entryList(QDir::Files);
        ASSERT_EQ(sent.size(), 1) << Texts().join(QLatin1Char('/')).toStdString();
        const QMap<QString, QByteArray> opened = OpenPackage(out + QLatin1Char('/') + sent[0]);
        for (auto it = opened.cbegin(); it != opened.cend(); ++it) {
            const QString content = m_exchange.file(QStringLiteral("content.xml"));
            QByteArray xml;
            ReadSignedXml(it.value(), m_exchange.file(QStringLiteral("signed.p7")), content, xml);
            packageXml = QString::fromUtf8(xml);
            try {
                CheckXMLFileAgainstXSD(content, GetXSDContainer().Get(1, true));
                packageFault.clear();
            } catch (const EValidateErorr& e) {
                packageFault = e.Reason;
            }
        }
    });
    EXPECT_EQ(dealsChecked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join('/').toStdString();
    EXPECT_EQ(Column(QStringLiteral("select string_agg(l.section_code || ':' || f_dec_to_str(l.pay_sum), ',' order by "
                                    "l.section_code) from clc_di_liability l join tranzit_docs t on t.tranzit_doc_id = "
                                    "l.tranzit_doc_id and t.is_current = 'Y' where t.doc_id = %1")
                         .arg(dealsInfo)),
              QStringLiteral("36000000000000017:1000000,36000000000000018:20000.5"));
    EXPECT_EQ(dealsWritten, QStringLiteral("(valid)"));
    EXPECT_EQ(bodyTab, QStringLiteral("Обязательства и корзина"));
    EXPECT_EQ(restRows, 2);
    // the calculation has no check of its own: the window's check stays closed and OK saves it
    EXPECT_TRUE(basketChecked.isEmpty()) << basketChecked.join('/').toStdString();
    // 1 000 000 takes all 1000 of the cheaper security (10 500), then all 500
    // of the dearer one; 20 000,5 finds nothing left.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(security_code || ':' || f_dec_to_str(quantity), ',' order by "
                                    "security_code) from clc_rmm_basket_liability where doc_id = %1")
                         .arg(basket)),
              QStringLiteral("RU0009029540:500,RU000A0JX0J2:1000"));
    EXPECT_TRUE(afterOrders.contains(QStringLiteral("Поручения сформированы! Текущий документ будет переоткрыт.")))
        << afterOrders.join(QLatin1Char('/')).toStdString();
    // signed through the document manager: ready to be sent
    EXPECT_EQ(ordersStatus, QStringLiteral("SEND"));
    EXPECT_EQ(Column(QStringLiteral("select doc_status from documents where doc_id = %1").arg(basket)),
              QStringLiteral("PRCSD"));
    EXPECT_EQ(listedOrders, 1);
    EXPECT_EQ(packageFault, QString()) << packageXml.toStdString();
    EXPECT_TRUE(packageXml.contains(QStringLiteral("<corr_sec_c>36000000000000017</corr_sec_c>"))) << packageXml.toStdString();
    EXPECT_TRUE(commandsDisabled);
}

} // namespace
