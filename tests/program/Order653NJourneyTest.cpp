// The tax deduction change instruction's whole way through InstallProgram():
// "Распоряжение по налогообложению" makes a CA334 of the operation 65/3N, its
// page is filled with the deponent's nominee account, the security, the new
// beneficiary (one of the deponent's clients the web service lists over two
// pages; a second page that fails, by an HTTP error and by broken XML, keeps
// yesterday's list whole), two documents the change rests on and the new
// beneficiary's intermediary, the check finds nothing, the instruction is signed with the
// test PKI and sent over the exchange folders, and its print form shows the
// new beneficiary.
#include "OrderJourney.h"

#include "core/files/ZipUtils.h"
#include "xml/XMLDocHelper.h"
#include "xml/docs/OrderLoader.h"
#include "SoapPeerControl.h"

#include "core/data/KvbTable.h"
#include "exchange/web/SoapHTTPRIO.h"
#include "pages/corporate-actions/beneficiary/ChooseDeponentClientDialog.h"
#include "pages/corporate-actions/beneficiary/Order653IntermediariesFrame.h"
#include "pages/corporate-actions/beneficiary/Order653NPage.h"
#include "pages/corporate-actions/beneficiary/Order653NReferencedDocumentsFrame.h"

#include <QUuid>

#include <tuple>

namespace {

// Seeds the reference data one order type needs, then drives its single order through the
// application in one callback run by Journey(). Inside it a test SOAP peer feeds the client list,
// a dialog runner answers modal dialogs in the user's place, and the order is filled, saved,
// signed, sent, read back from its package and printed. Each stage leaves its findings in locals
// declared outside the callback, and most are compared once Journey() has returned. The exchange
// method setting is shared by the stages: folders at first, web for the client request, folders
// again before sending.
class Order653NJourney : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        // A skip or fatal failure inside the base SetUp() returns from that function alone, so it
        // has to be looked for here; otherwise the inserts below would run without the base's
        // preparation having finished.
        if (IsSkipped() || HasFatalFailure())
            return;
        // What an installation holds and the chain does not bring: the
        // instruction's operation in use with the users' right to it, the
        // participant's nominee account with a sub-account section, the new
        // beneficiary among the clients and the security.
        Exec(QStringLiteral(
            "update order_codes set in_use = 'Y' where order_type_id = '65/3N';"
            "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
            "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' and r.doc_type = 'ORDER' "
            "and r.order_type_id = '65/3N' and not exists "
            "(select from s_users_doc_rights x where x.group_id = g.group_id and x.doc_type_code_rec_id = r.rec_id);"
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('T653NCLI', 'Клиент с W8TX', 'N', 'Y', 'N');"
            "insert into account_types (account_type, description, in_use) values ('LQ', 'Номинальный', 'Y') "
            "on conflict do nothing;"
            "insert into account_type_groups (code, item_name) select 'LORO', 'Номинальные' "
            "where not exists (select 1 from account_type_groups where code = 'LORO');"
            "insert into rmm_depo_acc_type_group (type_code, type_group_code) values ('LQ', 'LORO') "
            "on conflict do nothing;"
            "insert into section_types (section_type, description) values ('LP', 'Субсчет') on conflict do nothing;"
            "insert into section_type_groups (code, item_name) select 'LACPSUB', 'Субсчета' "
            "where not exists (select 1 from section_type_groups where code = 'LACPSUB');"
            "insert into rmm_sec_type_group (type_group_code, type_code) values ('LACPSUB', 'LP') "
            "on conflict do nothing;"
            "insert into accounts (account_code, person_code, account_type) values ('LQ0000000653', '%1', 'LQ');"
            "insert into sections (person_code, account_code, section_code, section_type) values "
            "('%1', 'LQ0000000653', '00000000000000653', 'LP');"
            "insert into intermediaries (intm_code, intm_name) values ('TINT1', 'Брокер один');"
            "insert into securities (security_c, short_name, isin_code, dc, isactive) values "
            "('037833100', 'Apple Inc', 'US0378331005', 'KVB', 'Y') on conflict do nothing")
                 .arg(kJourneyOwnCode));
    }

    // Flattens the order's body, documents and intermediaries into one line. concat_ws leaves out
    // null columns together with their separator, so a row without a deponent starts at its
    // account. Documents are sorted by number to keep the text stable. The coalesce turns a
    // missing beneficiary id into 0, as in "1TINT1:0"; without it the null would swallow the whole
    // intermediary entry.
    QString Stored(int docId)
    {
        return Column(QStringLiteral(
                          "select concat_ws('|', b.deponent, b.account, b.section, b.action_type, b.reference, "
                          "b.security_code, b.isin, b.option_number, b.option_type, b.securities_quantity, "
                          "b.old_withholding_tax_rate, b.new_beneficiary_code, (select string_agg(d.doc_name || '/' || "
                          "d.doc_number, ',' order by d.doc_number) from tax_deduction_change_order_docs d where "
                          "d.doc_id = b.doc_id), (select string_agg(i.intermediary_number || i.intermediary_code || ':' "
                          "|| coalesce(i.beneficiary_order_beneficiaries_id, 0), ',') from beneficiary_order_intermediaries i where "
                          "i.doc_id = b.doc_id)) from tax_deduction_change_order b where b.doc_id = %1")
                          .arg(docId));
    }
};

TEST_F(Order653NJourney, TheChangeIsFilledOnThePageCheckedSignedSentAndPrinted)
{
    int docId = 0;
    QString pageId;
    QStringList pages;
    QStringList checked;
    QStringList statuses;
    QStringList sent;
    // Starts non-empty so that a package that is never opened fails the comparison with an empty
    // string at the end; it is cleared when an opened document parses.
    QString packageFault = QStringLiteral("(no package)");
    QString orderXml;
    QString printed;
    int loaded = 0;
    QStringList offered;
    bool buttonEnabled = false;
    const QString soapUrl = qEnvironmentVariable("ZELT_TEST_SOAP_URL");
    const QString soapCa = qEnvironmentVariable("ZELT_TEST_SOAP_CA");
    if (soapUrl.isEmpty()) {
        // Without a peer the test is skipped, but where the environment demands one the absence is
        // a failure, so such a run cannot pass by skipping.
        if (qEnvironmentVariableIntValue("ZELT_TEST_REQUIRE_SOAP") == 1)
            FAIL() << "no SOAP peer: run the suite through ./test";
        GTEST_SKIP() << "no SOAP peer (run the suite through ./test)";
    }
    // Id128 prints the UUID as plain hex digits, so the first twelve can go straight into a URL
    // path. The same name is used when setting up the peer and in WS_URL, which is how the
    // application's requests meet the answers prepared here.
    const QString soapSession = QStringLiteral("clients653n-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    // Two pages of clients; the second fails with an HTTP error until the
    // dialog asks again.
    const QByteArray secondPage =
        QStringLiteral("<depoClntDtls><depoClntDtls><kvbCode>T653NP2</kvbCode><name>Со второй страницы</name>"
                       "<w8txRegDt>2026-03-01</w8txRegDt></depoClntDtls></depoClntDtls>")
            .toUtf8();
    // The first page holds one client with a person type and a form date and one with neither, and
    // its "N" for lastPage makes the application ask for a second page. The fault is tied to page
    // 2, so the first page arrives whole before the request fails.
    ControlSoapPeer(soapUrl, soapCa, soapSession,
                    {{QStringLiteral("data:1"),
                      QStringLiteral("<depoClntDtls><depoClntDtls><kvbCode>T653NCLI</kvbCode><name>Клиент с W8TX</name>"
                                     "<prsnTp>1</prsnTp><w8txRegDt>2026-01-10</w8txRegDt></depoClntDtls>"
                                     "<depoClntDtls><kvbCode>T653NNO</kvbCode><name>Без W8TX</name></depoClntDtls>"
                                     "</depoClntDtls>")
                          .toUtf8()},
                     {QStringLiteral("lastPage:1"), "N"},
                     {QStringLiteral("data:2"), secondPage},
                     {QStringLiteral("lastPage:2"), "Y"},
                     {QStringLiteral("faultOn"), "GetDepoClients:2"},
                     {QStringLiteral("fault"), "http"}});
    // Yesterday's list: a failed request must leave it as it is.
    Exec(QStringLiteral("delete from deponent_clients;"
                        "insert into deponent_clients (code, short_name, f_or_p, w8tx_reg_date, request_date) values "
                        "('T653NOLD', 'Вчерашний', 'LEGL', timestamp '2026-01-10', now() - interval '1 day')"));
    // Gives code:kind:has a form date:requested today for each client, sorted by code. Yesterday's
    // row reads "T653NOLD:LEGL:true:false"; a row stored by a successful request ends in "true".
    const auto storedClients = [this] {
        return Column(QStringLiteral("select string_agg(code || ':' || f_or_p || ':' || (w8tx_reg_date is not null) || "
                                     "':' || (request_date::date = current_date), ',' order by code) "
                                     "from deponent_clients"));
    };
    QStringList clientsAfter;
    QStringList warnings;
    int requestTimes = 0;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        // Folder exchange is the starting state. The method becomes web just before the clients
        // are requested and returns to folders after the save, because the signed package is
        // looked for in the "out" folder.
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        QDir().mkpath(m_exchange.file(QStringLiteral("out")));
        // Counts how often the key password is asked for; one prompt is expected by the time the
        // signing step's callback looks. It is declared before the runner, whose lambda holds a
        // reference to it.
        int passwords = 0;
        // The lambda's return value is the dialog's result. A dialog is recognised by its password
        // edit or by its class, and one that is neither is answered as cancelled.
        ScopedDialogRunner runner([&](QDialog& dialog) {
            if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
                ++passwords;
                password->setText(kJourneyPassword);
                return int(QDialog::Accepted);
            }
            // The request the button made failed on its second page: yesterday's
            // list is shown. Asked again, the second page is broken XML, then
            // whole; of both pages' clients the one with a W8TX form is chosen.
            if (auto* choose = dynamic_cast<TChooseDeponentClientDlg*>(&dialog)) {
                TKVBQuery& rows = choose->tblDeponentClients();
                // Walks the dialog's own query, so each call leaves the cursor behind the last row
                // and moves whatever row was current.
                const auto codes = [&rows] {
                    QStringList shown;
                    for (rows.First(); !rows.Eof(); rows.Next())
                        shown << rows.FieldByName(QStringLiteral("code")).AsString().trimmed();
                    return shown.join(QLatin1Char(','));
                };
                // The request that led to this dialog has already failed, so the state is recorded
                // before anything is clicked: both the table and the dialog's rows should still
                // hold T653NOLD alone.
                clientsAfter << QStringLiteral("http:") + storedClients() + QStringLiteral(" shown ") + codes();
                // An empty faultOn lifts the HTTP error, and the two opening tags without closing
                // ones take its place as the failure. Settings not named in a call are expected to
                // stay, since page 1 is never sent to the peer again yet its clients must appear
                // in the final list.
                ControlSoapPeer(soapUrl, soapCa, soapSession,
                                {{QStringLiteral("faultOn"), QByteArray()},
                                 {QStringLiteral("data:2"), "<depoClntDtls><depoClntDtls>"}});
                // The table is read straight after the click with no event processing between, so
                // the test relies on the request being finished when click() returns.
                choose->btnGetDeponentClients->click();
                clientsAfter << QStringLiteral("xml:") + storedClients() + QStringLiteral(" shown ") + codes();
                ControlSoapPeer(soapUrl, soapCa, soapSession, {{QStringLiteral("data:2"), secondPage}});
                choose->btnGetDeponentClients->click();
                clientsAfter << QStringLiteral("whole:") + storedClients();
                // One distinct time means that both pages share a stamp and that yesterday's row
                // is gone, as its older date would make the count two.
                requestTimes =
                    Column(QStringLiteral("select count(distinct request_date) from deponent_clients")).toInt();
                // The sequence matters as well as the content: T653NP2, with the later form date,
                // is expected ahead of T653NCLI.
                for (rows.First(); !rows.Eof(); rows.Next())
                    offered << rows.FieldByName(QStringLiteral("code")).AsString().trimmed();
                // The loop above ended past the last row, so the cursor is put back on the client
                // to be chosen before the dialog is accepted. The stored order is later expected
                // to name T653NCLI.
                choose->tblDeponentClients().Locate(QStringLiteral("code"), QStringLiteral("T653NCLI"));
                choose->show();
                QApplication::processEvents();
                Picture(*choose, QStringLiteral("order653n-journey-clients.png"));
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        // Taken before the order is made, so that a higher id afterwards shows a document was
        // really created.
        const int before = LastDocId();
        MadeFromNewOrderDialog(window, QStringLiteral("65/3N"), [&](TfrmEditOrder& edit) {
            auto* tabs = edit.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            // A failed ASSERT in this lambda leaves only the lambda; the code after
            // MadeFromNewOrderDialog still runs.
            ASSERT_NE(tabs, nullptr);
            for (int i = 0; i < tabs->count(); ++i)
                pages << tabs->tabText(i);
            auto* page = edit.findChild<TfrmOrder653NView1*>();
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            // The page may be the tab's widget itself or lie deeper inside it, so both cases are
            // tested to find the tab to bring forward.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                    tabs->setCurrentIndex(i);
            QApplication::processEvents();
            // The body has to be in edit state before its fields are set through the query below.
            ASSERT_TRUE(page->BeginEditBody());
            TKVBBatchQuery& body = page->tblOrder();
            // Values go straight into the query, not through the page's edits. The deponent, OTHR
            // and CASH expected in the stored row are not set here, so the order has to supply
            // them itself. The rate typed as 30 comes back from the database as 30.0000000000.
            for (const auto& [column, value] :
                 {std::pair{"account", "LQ0000000653"}, std::pair{"section", "00000000000000653"},
                  std::pair{"reference", "REF-334"}, std::pair{"isin", "US0378331005"},
                  std::pair{"security_code", "037833100"}, std::pair{"option_number", "001"},
                  std::pair{"securities_quantity", "120"}, std::pair{"old_withholding_tax_rate", "30"}})
                body.FieldByName(QLatin1String(column)).SetAsString(QLatin1String(value));
            body.Post();
            page->DeclareAccountChecks();
            // The new beneficiary among the deponent's clients the web service lists.
            ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("web"));
            // The path ends in the session name given to the peer, so these requests get the
            // answers prepared above.
            ParamStore()->SetPBNS(QStringLiteral("WS_URL"), soapUrl + QStringLiteral("/s/") + soapSession);
            THTTPRIO::SetTrustedCertificates(soapCa);
            // The button's state is refreshed after the method and address have changed. It must
            // be enabled before the click, because click() on a disabled Qt button does nothing.
            page->UpdateDeponentClientsButton();
            buttonEnabled = page->btnDeponentClients->isEnabled();
            // Remembering the message count lets mid() cut out just the messages raised from here
            // on. The click covers the whole life of the client dialog, so the failure inside it
            // is counted along with the first one.
            const int shownBefore = int(Texts().size());
            page->btnDeponentClients->click();
            QApplication::processEvents();
            // A warning for each failed request.
            warnings = Texts().mid(shownBefore);
            // Two documents and the new beneficiary's intermediary, as the lists' add commands start them.
            TKVBBatchQuery& documents = page->ReferencedDocumentsQuery();
            // W-1 is added first, yet Stored() sorts by number and shows D-2 ahead of it. The
            // names are Cyrillic and need fromUtf8, while the plain ASCII numbers can use
            // QLatin1String.
            for (const auto& [name, number] : {std::pair{"Справка W8BEN", "W-1"}, std::pair{"Договор", "D-2"}}) {
                page->ReferencedDocumentsFrame->AddRecordWithKeys();
                documents.FieldByName(QStringLiteral("doc_name")).SetAsString(QString::fromUtf8(name));
                documents.FieldByName(QStringLiteral("doc_number")).SetAsString(QLatin1String(number));
                documents.FieldByName(QStringLiteral("doc_date"))
                    .SetAsDateTime(QDateTime(QDate(2026, 11, 2), QTime(0, 0)));
                documents.Post();
                // The row was posted directly to the query, so the frame is told explicitly that
                // it holds changes.
                page->ReferencedDocumentsFrame->SetModified(true);
            }
            TKVBBatchQuery& intermediaries = page->IntermediariesQuery();
            // No beneficiary row is linked to the intermediary, which is why its stored entry ends
            // in ":0".
            page->IntermediariesFrame->AddRecordWithKeys();
            intermediaries.FieldByName(QStringLiteral("intermediary_number")).SetAsString(QStringLiteral("1"));
            intermediaries.FieldByName(QStringLiteral("intermediary_code")).SetAsString(QStringLiteral("TINT1"));
            intermediaries.FieldByName(QStringLiteral("intermediary_name")).SetAsString(QStringLiteral("Брокер один"));
            intermediaries.Post();
            page->IntermediariesFrame->SetModified(true);
            QApplication::processEvents();
            Picture(edit, QStringLiteral("order653n-journey-filled.png"));
            // The check and save happen while the exchange method is still web; sending comes
            // later and needs folders. Any syntax errors left in the checker are appended to this
            // list, so the later comparison with a single "no errors" line fails with their texts.
            checked = CheckAndSave(edit);
            // The package goes over the exchange folders.
            ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
            for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
                checked << info.Description;
        }, 900, "caCreateTaxDisclosureOrder");
        docId = LastDocId();
        ASSERT_GT(docId, before);

        // Input and check finished, the instruction is signed and sent.
        const int category = ListingCategory(docId);
        ASSERT_TRUE(ShowInList(window, docId, category)) << "category " << category;
        JourneyModalScript script;
        statuses << SignedAndSent(window, docId, script, sent, [&] { EXPECT_EQ(passwords, 1); });
        // The package is opened only when exactly one file was sent. Otherwise the map stays
        // empty, the loop is passed over, and the initial packageFault and the zero in loaded make
        // the checks at the end fail.
        const QMap<QString, QByteArray> opened =
            sent.size() == 1 ? OpenPackage(m_exchange.file(QStringLiteral("out/")) + sent[0]) : QMap<QString, QByteArray>();
        for (auto it = opened.cbegin(); it != opened.cend(); ++it) {
            const QString content = m_exchange.file(QStringLiteral("content.xml"));
            QByteArray xml;
            ReadSignedXml(it.value(), m_exchange.file(QStringLiteral("signed.p7")), content, xml);
            orderXml = QString::fromUtf8(xml);
            TXMLDocHelper parsed;
            // With validation off, the parse tests only that the XML is well formed.
            parsed.SetValidateOnParse(false);
            parsed.LoadFromString(orderXml);
            if (parsed.LoadWithoutErrors())
                packageFault.clear();
            else
                packageFault = parsed.ParseError().Reason;
            // No schema is named for the change: the file is read back instead, into the same rows.
            Exec(QStringLiteral("update orders set contr_d_id = contr_d_id || '-old' where doc_id = %1").arg(docId));
            // During the load the sent order carries a changed contr_d_id, so the file's own one
            // no longer matches it and a second document can arise beside the first. The update
            // that follows cuts four characters, the length of "-old", to restore the value.
            loaded = LoadDocFromXMLFile(content, false, TDocStatus::dsUnknown, QString());
            Exec(QStringLiteral("update orders set contr_d_id = left(contr_d_id, length(contr_d_id) - 4) "
                                "where doc_id = %1")
                     .arg(docId));
        }

        // The print form in its preview, rendered to PDF.
        ASSERT_TRUE(ShowInList(window, docId, category));
        printed = PreviewedPdf(window, script, QStringLiteral("order653n.pdf"));
    });
    EXPECT_EQ(pageId, QStringLiteral("653N_1"));
    EXPECT_TRUE(buttonEnabled);
    // T653NCLI is LEGL because its person type was 1; the two clients sent without a type are
    // INDV. The last entry no longer has T653NOLD, so a complete answer replaces the list instead
    // of adding to it.
    EXPECT_EQ(clientsAfter, (QStringList{QStringLiteral("http:T653NOLD:LEGL:true:false shown T653NOLD"),
                                         QStringLiteral("xml:T653NOLD:LEGL:true:false shown T653NOLD"),
                                         QStringLiteral("whole:T653NCLI:LEGL:true:true,T653NNO:INDV:false:true,"
                                                        "T653NP2:INDV:true:true")}))
        << "a failing second page leaves yesterday's list whole";
    // Fatal on a wrong count, since the next checks index both entries.
    ASSERT_EQ(warnings.size(), 2) << warnings.join(QLatin1Char('/')).toStdString();
    // The service's failure in the channel's own words; the broken page in the parser's.
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Произошла ошибка при взаимодействии с КВБ"))) << warnings[0].toStdString();
    // The unclosed element's name in the text shows that the second warning comes from the
    // truncated page and not from a repeated HTTP error.
    EXPECT_TRUE(warnings[1].contains(QStringLiteral("depoClntDtls"))) << warnings[1].toStdString();
    // Both pages, one request time; the client without a W8TX form stored, not offered.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("T653NP2"), QStringLiteral("T653NCLI")}))
        << "only the clients with a W8TX form are offered";
    EXPECT_EQ(requestTimes, 1);
    // "GF652RegForm", "653N_1", "reports", "history", "files".
    EXPECT_EQ(pages.join(QLatin1Char('/')), QStringLiteral("Рег. форма/Распоряжение/Отчеты/Свойства/Файлы"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << checked.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Stored(docId),
              QStringLiteral("%1|LQ0000000653|00000000000000653|OTHR|REF-334|037833100|US0378331005|001|CASH|120|"
                             "30.0000000000|T653NCLI|Договор/D-2,Справка W8BEN/W-1|1TINT1:0")
                  .arg(kJourneyOwnCode));
    // A substring is compared, so other statuses may stand before or after, but signing must lead
    // to SEND and sending to WCONF directly one after the other.
    EXPECT_EQ(statuses.join(QLatin1Char(' ')).contains(QStringLiteral("acSignDoc:SEND acSendDoc:WCONF")), true)
        << statuses.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(packageFault, QString()) << orderXml.toStdString();
    EXPECT_TRUE(orderXml.contains(QStringLiteral("<ClntId>T653NCLI</ClntId>"))) << orderXml.toStdString();
    // Fatal, because with no loaded document there is no row to compare with the original.
    ASSERT_GT(loaded, 0);
    EXPECT_NE(loaded, docId);
    // The file names no deponent (the loaded row has none); an intermediary
    // the loader writes belongs to no beneficiary row, as the page's do.
    EXPECT_EQ(Stored(loaded), Stored(docId).section(QLatin1Char('|'), 1));
    const QString number = Column(QStringLiteral("select doc_num from documents where doc_id = %1").arg(docId));
    // Samples the document number, the body, the beneficiary and the list of documents, so a part
    // missing from the print form is named in the failure.
    for (const QString& part : {number, QStringLiteral("REF-334"), QStringLiteral("T653NCLI"), QStringLiteral("W-1")})
        EXPECT_TRUE(printed.contains(part)) << part.toStdString() << "\n" << printed.toStdString();
}

} // namespace
