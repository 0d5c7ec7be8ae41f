// The beneficiary disclosure instruction's whole way through InstallProgram():
// the depository's CA313 request comes in by the receive run, "Распоряжение
// по налогообложению" makes the instruction, the request's number fills its
// page, two beneficiaries and the chain of the first are entered, the check
// finds nothing, the instruction is signed with the test PKI and sent over
// the exchange folders in a package whose XML keeps to the schema of the
// corporate-action instructions, and its print form shows both beneficiaries.
#include "OrderJourney.h"

#include "core/files/ZipUtils.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/corporate-actions/beneficiary/Order653BeneficiariesFrame.h"
#include "pages/corporate-actions/beneficiary/Order653BeneficiaryForm.h"
#include "pages/corporate-actions/beneficiary/Order653IntermediariesFrame.h"
#include "pages/corporate-actions/beneficiary/Order653Page.h"

#include <tuple>

namespace {

// Used for the choice of schema alone. The order itself is made through the dialog by its code
// 65/3.
constexpr int kCA332_Order653Journey = 247;

// The depository's CA313 request to the participant about its account.
QByteArray CA313Request(const QString& messageId)
{
    // The first argument fills both the opening and the closing tag, so one template serves the
    // sender and the receiver.
    const QString party = QStringLiteral("<%1><OrgId><Id><OrgId><Othr><Id>%2</Id></Othr></OrgId></Id></OrgId></%1>");
    // The three values go in with a single arg() call, so a percent sign inside one of them is not
    // taken for a mark. The data here is what the page should bring over:
    // MS0000000653/01/00000000000000653 gives the account and, from its last part, the section,
    // EUROCLEAR-77 the Euroclear account, TREC the action type and REF-313 the reference.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Message>"
               "<AppHdr xmlns=\"urn:iso:std:iso:20022:tech:xsd:head.001.001.01\">%1%2<BizMsgIdr>%3</BizMsgIdr>"
               "<MsgDefIdr>seev.031.002.07</MsgDefIdr><BizSvc>CA313</BizSvc><CreDt>2026-12-01T10:15:00</CreDt>"
               "</AppHdr><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:seev.031.002.06\"><CorpActnNtfctn>"
               "<CorpActnGnlInf><CorpActnEvtId>REF-313</CorpActnEvtId><EvtTp><Cd>TREC</Cd></EvtTp>"
               "<UndrlygScty><FinInstrmId><ISIN>US0378331005</ISIN><OthrId><Id>037833100</Id></OthrId></FinInstrmId>"
               "</UndrlygScty></CorpActnGnlInf>"
               "<AcctDtls><AcctsListAndBalDtls><SfkpgAcct>MS0000000653/01/00000000000000653</SfkpgAcct>"
               "<AcctOwnr><PrtryId><Id>EUROCLEAR-77</Id></PrtryId></AcctOwnr></AcctsListAndBalDtls></AcctDtls>"
               "<CorpActnDtls><DtDtls><RcrdDt><Dt><Dt>2026-11-30</Dt></Dt></RcrdDt></DtDtls></CorpActnDtls>"
               "<CorpActnOptnDtls><OptnNb>001</OptnNb><OptnTp><Cd>CASH</Cd></OptnTp></CorpActnOptnDtls>"
               "</CorpActnNtfctn></Document></Message>")
        .arg(party.arg(QStringLiteral("Fr"), QStringLiteral("KVB000000000")),
             party.arg(QStringLiteral("To"), kJourneyOwnCode), messageId)
        .toUtf8();
}

// Adds to the common journey the reference rows this instruction needs and a way to read the saved
// instruction back as one line of text.
class Order653Journey : public OrderJourney
{
protected:
    // The order of the statements matters. The rights are selected from doc_type_code_reference,
    // so both document kinds have to be there first, and the not exists clause keeps a right that
    // is already granted from being added twice. The account and its section belong to the
    // participant's own code and match the account string in the request.
    void SetUp() override
    {
        OrderJourney::SetUp();
        // A skip or fatal failure in the base SetUp does not leave this function by itself.
        // Without the check the inserts would run with no database prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // What an installation holds and the chain does not bring: the
        // instruction's operation in use with the users' right to it, the
        // request's kind of report, the participant's own account the request
        // names, its clients, the intermediaries and the security.
        Exec(QStringLiteral(
            "update order_codes set in_use = 'Y' where order_type_id = '65/3';"
            "insert into doc_type_code_reference (doc_type, order_type_id, name) values ('ORDER', '65/3', null) "
            "on conflict do nothing;"
            "insert into doc_type_code_reference (doc_type, order_type_id) values ('REPORT', '67') on conflict do nothing;"
            "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
            "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' and ((r.doc_type = 'ORDER' "
            "and r.order_type_id = '65/3') or (r.doc_type = 'REPORT' and r.order_type_id = '67')) and not exists "
            "(select from s_users_doc_rights x where x.group_id = g.group_id and x.doc_type_code_rec_id = r.rec_id);"
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('T653CLI1', 'Клиент один', 'N', 'Y', 'N'), ('T653CLI2', 'Клиент два', 'N', 'Y', 'N');"
            "insert into accounts (account_code, person_code) values ('MS0000000653', '%1');"
            "insert into sections (person_code, account_code, section_code) values "
            "('%1', 'MS0000000653', '00000000000000653');"
            "insert into intermediaries (intm_code, intm_name) values ('TINT1', 'Брокер один'), ('TINT2', 'Брокер два');"
            "insert into securities (security_c, short_name, isin_code, dc, isactive) values "
            "('037833100', 'Apple Inc', 'US0378331005', 'KVB', 'Y')")
                 .arg(kJourneyOwnCode));
    }

    QString Stored(int docId)
    {
        // Document ids are left out, as they differ between databases. Null fields are skipped by
        // concat_ws, so a field that was not filled shortens the text and the comparison fails.
        // The coalesce keeps a beneficiary without intermediaries in the list, as in
        // "T653CLI2:45:".
        return Column(QStringLiteral(
                          "select concat_ws('|', b.outgoing_number, b.deponent, b.account, b.section, "
                          "b.account_euroclear, b.total_quantity, b.action_type, b.reference, "
                          "to_char(b.fixation_date, 'YYYY-MM-DD'), b.security_code, b.isin, b.option_number, "
                          "b.option_type, (select string_agg(o.beneficiary_code || ':' || o.quantity || ':' || "
                          "coalesce((select string_agg(i.intermediary_number || i.intermediary_code, '>' order by "
                          "i.intermediary_number) from beneficiary_order_intermediaries i where i.doc_id = o.doc_id "
                          "and i.beneficiary_order_beneficiaries_id = o.beneficiary_order_beneficiaries_id), ''), ',' "
                          "order by o.beneficiary_code) from beneficiary_order_beneficiaries o where o.doc_id = "
                          "b.doc_id)) from beneficiary_order b where b.doc_id = %1")
                          .arg(docId));
    }
};

// The work is done inside the Journey callback, which leaves its findings in the variables
// declared before it, and most of them are compared after it returns. An ASSERT inside the
// callback leaves that callback alone, so the comparisons at the end still run, on starting values
// where a step was not reached.
TEST_F(Order653Journey, TheRequestIsAnsweredOnThePageCheckedSignedSentAndPrinted)
{
    // The request in the depository's package, waiting in the import folder.
    {
        // The working folder goes at the end of the block, so the archive is read into memory and
        // put in the package before that. The request lies two layers deep: repxml.xml in
        // report.zip, and that in P0653.CRY.
        const TempDir work;
        const QString archive = work.file(QStringLiteral("report.zip"));
        ZipFiles({work.write(QStringLiteral("repxml.xml"), CA313Request(QStringLiteral("US-653")))}, archive);
        QFile zipped(archive);
        ASSERT_TRUE(zipped.open(QIODevice::ReadOnly));
        // The import folder may not exist yet, and mkpath also succeeds when it does.
        QDir().mkpath(m_exchange.file(QStringLiteral("in")));
        WriteDepositoryPackage(m_exchange.file(QStringLiteral("in/P0653.CRY")),
                               {{QStringLiteral("report.zip"), zipped.readAll()}});
    }
    int request = 0;
    int docId = 0;
    QString pageId;
    QStringList pages;
    QStringList checked;
    QStringList statuses;
    QStringList sent;
    // Starts as a fault, so a run in which no package is opened cannot pass. It is cleared when
    // the XML has passed the schema.
    QString packageFault = QStringLiteral("(no package)");
    QString orderXml;
    QString printed;
    Journey([&](TfrmMain& window) {
        // These settings have to precede the receive run. The own code is the receiver named in
        // the request, and the import folder is the one where the package was laid above.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        // Only the export folder is made here, as the import folder was made along with the
        // package.
        QDir().mkpath(m_exchange.file(QStringLiteral("out")));
        int passwords = 0;
        // Answers the dialogs of the whole journey. One with a password field gets the password
        // and is accepted, and another kind is rejected, so an unexpected question is declined and
        // does not block the run. The count of passwords is checked after signing.
        ScopedDialogRunner runner([&](QDialog& dialog) {
            if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
                ++passwords;
                password->setText(kJourneyPassword);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        Trigger(window, "acReceiveDocs");
        // The join asks for the request's detail row as well as its document, so a report that was
        // stored but not taken apart does not count. With no match the coalesce gives 0, and the
        // next line stops with the messages shown so far.
        request = Scalar(QStringLiteral("select coalesce(max(d.doc_id), 0) from documents d join tax_disclosure_reports t "
                                        "on t.doc_id = d.doc_id where d.doc_num = 'US-653'"))
                      .toInt();
        ASSERT_GT(request, 0) << Texts().join(QLatin1Char('/')).toStdString();

        // Taken before the instruction is made, so that a higher last id afterwards proves a new
        // document.
        const int before = LastDocId();
        // The callback fills the order while its edit window is open. A failed ASSERT in it ends
        // the callback alone, and the journey goes on to the check of the new id.
        MadeFromNewOrderDialog(window, QStringLiteral("65/3"), [&](TfrmEditOrder& edit) {
            auto* tabs = edit.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            ASSERT_NE(tabs, nullptr);
            for (int i = 0; i < tabs->count(); ++i)
                pages << tabs->tabText(i);
            auto* page = edit.findChild<TfrmOrder653View1*>();
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            // The page can be the tab's own widget or lie deeper inside it, so both cases are
            // tried. Its tab is brought to the front before the fields are used.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                    tabs->setCurrentIndex(i);
            QApplication::processEvents();
            // The request's number fills the page.
            QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
            // Setting text from code does not move the focus, so the events of entering and
            // leaving the field are sent by hand around the change.
            QCoreApplication::sendEvent(page->OutgoingNumberEdit, &in);
            page->OutgoingNumberEdit->setText(QStringLiteral("US-653"));
            // Has to come after setText, which clears the modified flag of a Qt line edit.
            // Otherwise the field would look untouched when it is left.
            page->OutgoingNumberEdit->setModified(true);
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            // sendEvent delivers the event at once. The processEvents call after it lets queued
            // work finish before beneficiaries are added.
            QCoreApplication::sendEvent(page->OutgoingNumberEdit, &out);
            QApplication::processEvents();
            // Two beneficiaries, as the list's add command starts each before its editor.
            TKVBBatchQuery& beneficiaries = page->BeneficiariesQuery();
            TKVBBatchQuery& intermediaries = page->IntermediariesQuery();
            // 300 and 45 are meant to give the total of 345 expected in the saved row, which is
            // not typed anywhere.
            for (const auto& [code, name, quantity] :
                 {std::tuple{"T653CLI1", "Клиент один", "300"}, std::tuple{"T653CLI2", "Клиент два", "45"}}) {
                page->BeneficiariesFrame->AddRecordWithKeys();
                beneficiaries.FieldByName(QStringLiteral("beneficiary_code")).SetAsString(QLatin1String(code));
                beneficiaries.FieldByName(QStringLiteral("beneficiary_name")).SetAsString(QString::fromUtf8(name));
                beneficiaries.FieldByName(QStringLiteral("quantity")).SetAsString(QLatin1String(quantity));
                beneficiaries.Post();
                // The record was posted directly to the query, so the steps that follow an insert
                // are called here by hand.
                page->BeneficiariesFrame->SetModified(true);
                page->BeneficiariesFrame->OnAfterInsert(page->BeneficiariesFrame);
                // The second beneficiary stays without intermediaries, so both a full and an empty
                // chain are sent and printed.
                if (QLatin1String(code) != QLatin1String("T653CLI1"))
                    continue;
                // The first one's chain, as its editor's list adds it.
                TOrder653BeneficiaryForm editor;
                // The editor works on the page's own queries, so the records it adds belong to the
                // page and remain when the editor is destroyed at the end of this pass.
                editor.SetIntermediariesDataSet(&intermediaries);
                editor.SetDataSet(&beneficiaries);
                for (const auto& [number, intermediary, intermediaryName] :
                     {std::tuple{"1", "TINT1", "Брокер один"}, std::tuple{"2", "TINT2", "Брокер два"}}) {
                    editor.IntermediariesFrame->AddRecordWithKeys();
                    // The number gives the place in the chain, and Stored sorts by it:
                    // 1TINT1>2TINT2.
                    intermediaries.FieldByName(QStringLiteral("intermediary_number")).SetAsString(QLatin1String(number));
                    intermediaries.FieldByName(QStringLiteral("intermediary_code"))
                        .SetAsString(QLatin1String(intermediary));
                    intermediaries.FieldByName(QStringLiteral("intermediary_name"))
                        .SetAsString(QString::fromUtf8(intermediaryName));
                    intermediaries.Post();
                }
                // Called once the chain is complete and while the first beneficiary is still the
                // current one, before the next pass adds another.
                page->FilterIntermediaries();
            }
            QApplication::processEvents();
            Picture(edit, QStringLiteral("order653-journey-filled.png"));
            // Keeps the messages of the check for the comparison after the journey, where a single
            // one saying that no errors were found is expected.
            checked = CheckAndSave(edit);
        }, 900, "caCreateTaxDisclosureOrder");
        docId = LastDocId();
        ASSERT_GT(docId, before);

        // Input and check finished, the instruction is signed and sent.
        const int category = ListingCategory(docId);
        // The document has to be found in the list before it can be signed and sent from there.
        ASSERT_TRUE(ShowInList(window, docId, category)) << "category " << category;
        JourneyModalScript script;
        // The callback expects one password prompt since the start of the journey, with the
        // receive run included.
        statuses << SignedAndSent(window, docId, script, sent, [&] { EXPECT_EQ(passwords, 1); });
        // The package is opened when exactly one file was sent. Otherwise the map is empty, the
        // loop below does nothing and packageFault keeps its starting text.
        const QMap<QString, QByteArray> opened =
            sent.size() == 1 ? OpenPackage(m_exchange.file(QStringLiteral("out/")) + sent[0]) : QMap<QString, QByteArray>();
        for (auto it = opened.cbegin(); it != opened.cend(); ++it) {
            const QString content = m_exchange.file(QStringLiteral("content.xml"));
            QByteArray xml;
            // The XML comes out twice: as the file content.xml for the schema check, and as bytes
            // for the search and the failure output below.
            ReadSignedXml(it.value(), m_exchange.file(QStringLiteral("signed.p7")), content, xml);
            orderXml = QString::fromUtf8(xml);
            try {
                ValidateXMLFileAgainstSchema(content, TDocumentDescId{dtOrder, false, kCA332_Order653Journey});
                packageFault.clear();
            } catch (const Exception& e) {
                // Catches the general Exception, so a failure other than a schema error is also
                // reported as a fault of the package.
                packageFault = e.message();
            }
        }

        // The print form in its preview, rendered to PDF.
        ASSERT_TRUE(ShowInList(window, docId, category));
        // The document is shown in the list again first, as signing and sending have changed its
        // status since it was last chosen. The text that comes back is searched at the end.
        printed = PreviewedPdf(window, script, QStringLiteral("order653.pdf"));
    });
    EXPECT_EQ(pageId, QStringLiteral("653_1"));
    // "GF652RegForm", "653_1", "reports", "history", "files".
    EXPECT_EQ(pages.join(QLatin1Char('/')), QStringLiteral("Рег. форма/Распоряжение/Отчеты/Свойства/Файлы"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    // 345 is 300 plus 45. The number, the clients and the chain were entered by the test, while
    // the account, section, security and option come from the request. The own code takes the
    // place of the deponent.
    EXPECT_EQ(Stored(docId),
              QStringLiteral("US-653|%1|MS0000000653|00000000000000653|EUROCLEAR-77|345|TREC|REF-313|2026-11-30|"
                             "037833100|US0378331005|001|CASH|T653CLI1:300:1TINT1>2TINT2,T653CLI2:45:")
                  .arg(kJourneyOwnCode));
    // The two entries have to stand side by side: the status is SEND after signing and WCONF after
    // sending, with no other step between them.
    EXPECT_EQ(statuses.join(QLatin1Char(' ')).contains(QStringLiteral("acSignDoc:SEND acSendDoc:WCONF")), true)
        << statuses.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(packageFault, QString()) << orderXml.toStdString();
    // Looks for the second beneficiary, as a file that carried just the first could still keep to
    // the schema.
    EXPECT_TRUE(orderXml.contains(QStringLiteral("<ClntId>T653CLI2</ClntId>"))) << orderXml.toStdString();
    // Covers the request's reference, the total, both clients by code and name, and TINT2 as the
    // last link of the chain. A missing part is named in the output along with the whole printed
    // text.
    for (const char* part : {"REF-313", "345", "T653CLI1", "Клиент один", "T653CLI2", "Клиент два", "TINT2"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

} // namespace
