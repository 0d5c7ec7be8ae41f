// The tax disclosure through InstallProgram(), offscreen: the depository's
// notice (GS642) comes from "dep1" through the receive run and opens from the
// document list in its view; "Создать распоряжение" opens the answering order
// on its page, where it is filled, checked and saved; the order is signed with
// the participant's key and sent over the exchange folders, its XML keeping to
// its schema, and its print form shows the tax rates. A meeting bulletin made
// by the test, linked to its meeting notification, opens its view from the
// document list. Pictures of the two views and the page go where
// ZELT_SCREENSHOT_DIR names.
#include "OrderJourney.h"

#include "core/files/ZipComponent.h"

#include "pages/corporate-actions/reports/ReportCA014View.h"
#include "pages/corporate-actions/reports/ReportGS642View.h"
#include "pages/corporate-actions/tax/GF652Page.h"
#include "pages/corporate-actions/tax/TaxDisclosureFrame.h"
#include "xml/docs/OrderLoader.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSqlQuery>
#include <QTreeWidget>

namespace {

// The descriptor of the tax disclosure order that writes it in its ISO format.
constexpr int kGF652Descriptor = 214;

// The notice as the depository writes it: one account of a deponent with its section.
QByteArray GS642Notice()
{
    // The values come back in the checks at the end: GS642-J-0001 in the view's caption and the
    // order's notification_doc_num, REF-J642 as internal_reference, TXJ642 as security_code. The
    // safekeeping account "MS0000000011/01/00000000000000001" shows up as an account and a
    // section, with the balance of 100 beside them. The one placeholder takes the participant's
    // own code as the recipient. The text is converted to UTF-8 to agree with its XML declaration.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Message>"
               "<AppHdr xmlns=\"urn:iso:std:iso:20022:tech:xsd:head.001.001.01\">"
               "<Fr><OrgId><Id><OrgId><Othr><Id>NDC000000000</Id></Othr></OrgId></Id></OrgId></Fr>"
               "<To><OrgId><Id><OrgId><Othr><Id>%1</Id></Othr></OrgId></Id></OrgId></To>"
               "<BizMsgIdr>GS642-J-0001</BizMsgIdr><MsgDefIdr>seev.031.002.06</MsgDefIdr><BizSvc>GS642</BizSvc>"
               "<CreDt>2026-12-10T10:20:30Z</CreDt></AppHdr>"
               "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:seev.031.002.06\"><GS642>"
               "<CorpActnGnlInf><CorpActnEvtId>REF-J642</CorpActnEvtId><OffclCorpActnEvtId>EXT-J642</OffclCorpActnEvtId>"
               "<EvtTp><Cd>INTR</Cd><Desc>Выплата купонного дохода</Desc></EvtTp>"
               "<UndrlygScty><FinInstrmId><ISIN>US0378331005</ISIN><Desc>TXJ642#X2#X3#APPLE INC#Акция</Desc>"
               "</FinInstrmId></UndrlygScty></CorpActnGnlInf>"
               "<AcctDtls><AcctsListAndBalDtls><SfkpgAcct>MS0000000011/01/00000000000000001</SfkpgAcct>"
               "<Bal><TtlElgblBal>100</TtlElgblBal></Bal></AcctsListAndBalDtls></AcctDtls>"
               "<CorpActnDtls><DtDtls><RcrdDt><Dt>2026-12-01</Dt></RcrdDt></DtDtls>"
               "<CertfctnTp><Cd>W8BEN</Cd><Desc>Форма W-8BEN</Desc></CertfctnTp><IncmTp><Desc>Купон</Desc></IncmTp>"
               "</CorpActnDtls>"
               "<CorpActnOptnDtls><CcyOptn>USD</CcyOptn><DtDtls><RspnDdln><DtTm>2026-12-20T18:00:00+03:00</DtTm>"
               "</RspnDdln></DtDtls></CorpActnOptnDtls>"
               "<EvtsLkg><EvtId><LkdCorpActnId>LNK-J</LkdCorpActnId></EvtId><EvtTp><Cd>INTR</Cd><Desc>Купон</Desc>"
               "</EvtTp><CorpActnDtls><DtDtls><PmtDt><Dt>2026-12-25</Dt></PmtDt></DtDtls></CorpActnDtls></EvtsLkg>"
               "</GS642></Document></Message>")
        .arg(kJourneyOwnCode)
        .toUtf8();
}

// MTG-J also stands as the reference in the meeting_notifications row that Bulletin() inserts, so
// the two must be changed together. The issuer code the view shows, ISS-J, comes from that row and
// not from here, where the issuer is NSD.
const char kBulletinJourneyXml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><MeetingNotification>"
    "<AppHdr xmlns=\"urn:iso:std:iso:20022:tech:xsd:head.001.001.01\"><MsgDefIdr>seev.001.001.06</MsgDefIdr></AppHdr>"
    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:seev.001.001.06\"><MtgNtfctn><Mtg><MtgId>MTG-J</MtgId></Mtg>"
    "<Issr><Id><PrtryId><Issr>NSD</Issr></PrtryId></Id></Issr>"
    "<Scty><Id><Id><ISIN>RU0009029540</ISIN></Id><Desc>1-02-01481-B Сбербанк ао</Desc></Id>"
    "<Pos><AcctId>MS0000000011</AcctId><HldgBal><Bal><Unit>150</Unit></Bal></HldgBal></Pos></Scty>"
    "<Rsltn><IssrLabl>1</IssrLabl><Desc>Утверждение годового отчёта</Desc><Tp>ORDI</Tp></Rsltn>"
    "<Vote><VoteDdln><Dt>2026-12-20T18:00:00</Dt></VoteDdln></Vote>"
    "<Xtnsn><XtnsnEnvlp><XtnsnDt><ShrDnomntr><FinInstrmId><Desc>1-02-01481-B</Desc></FinInstrmId>"
    "<Dnomntr>1000</Dnomntr></ShrDnomntr></XtnsnDt></XtnsnEnvlp></Xtnsn></MtgNtfctn></Document></MeetingNotification>";

// Adds the tax disclosure's data to the order journey. SetUp puts in the reference rows before the
// journey starts; the other helpers are called from inside it, to grant rights, to build what the
// depository sends, to insert the bulletin and to open what the program sent out.
class TaxDisclosureJourney : public OrderJourney
{
protected:
    // Besides the inserts, the last statement leaves descriptor 214 as the only active one of
    // order type '65/2', so the order is written in the format the schema checks below expect. The
    // security's ISIN and code are the ones named in GS642Notice().
    void SetUp() override
    {
        OrderJourney::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that function, and this one would
        // go on to run SQL without a prepared environment.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tax disclosure order in use with the users' right to it, in the
        // orders' list; the notice's security and currency.
        Exec(QStringLiteral(
            "update order_codes set in_use = 'Y' where order_type_id = '65/2';"
            "insert into doc_type_code_reference (doc_type, order_type_id, name) values ('ORDER', '65/2', null) "
            "on conflict do nothing;"
            "insert into doc_type_code_reference (doc_type, order_type_id) values ('REPORT', '64/2') "
            "on conflict do nothing;"
            "insert into securities (security_c, short_name, isin_code, dc, isactive) values "
            "('TXJ642', 'APPLE INC', 'US0378331005', 'KVB', 'Y');"
            "insert into countries (country_code, russian_name) select 'CY', 'Кипр' where not exists "
            "(select from countries where country_code = 'CY');"
            "update order_descriptors set isactive = case when order_desc_id = %1 then 'Y' else 'N' end "
            "where order_type_id = '65/2'")
                 .arg(kGF652Descriptor));
    }

    // The rights on the notices, the bulletins and their lists, as an
    // administrator grants them once the program has started.
    void GrantRights()
    {
        // The order of statements matters: the reference rows come first, because the rights are
        // then given for each row found in doc_type_code_reference. The rows with a null order
        // type are guarded by "not exists" and not by "on conflict", since PostgreSQL by default
        // treats nulls in a unique key as different from each other. The doubled percent sign in
        // the pattern matches just as a single one does.
        Exec(QStringLiteral(
            "insert into doc_type_code_reference (doc_type, order_type_id) select t, null from "
            "(values ('TAX_DISC'), ('BULLETIN')) v(t) where not exists (select from doc_type_code_reference r "
            "where r.doc_type = v.t and r.order_type_id is null);"
            "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
            "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' "
            "on conflict do nothing;"
            "insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id) select c.doc_category_id, "
            "r.rec_id from doc_categories c, doc_type_code_reference r where c.code = 'kvbOrders' "
            "and r.doc_type = 'ORDER' and r.order_type_id = '65/2' on conflict do nothing;"
            "insert into s_users_doc_categories_rights (group_id, doc_category_id) select g.group_id, "
            "c.doc_category_id from s_groups g, doc_categories c where g.group_name = 'Все разрешения' and "
            "(c.code ilike 'kvbCorpTax%%' or c.code = 'kvbMeetingBulletinInfo') and not exists (select from "
            "s_users_doc_categories_rights x where x.group_id = g.group_id and x.doc_category_id = c.doc_category_id)"));
    }

    // The depository's package holding the report archive of the XML.
    void WriteReportPackage(const QString& package, const QByteArray& repxml)
    {
        // Two layers: the XML is zipped as repxml.xml, and that archive goes into the package as
        // report.zip.
        TZipComponent zip;
        WriteDepositoryPackage(package, {{QStringLiteral("report.zip"), zip.ZipBytes(repxml, QStringLiteral("repxml.xml"))}});
    }

    // The bulletin made by the test with its archive, linked to its meeting notification; its id.
    int Bulletin()
    {
        // The meeting notification is a document of type REPORT. Its id is needed first, because
        // the notification's details and the link to the bulletin hang on it.
        const int report = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                 "keep_status, doc_read, user_created) values (current_date, 'REPORT', "
                                                 "'CA014-J', 'RCVD', 'WORK', 'N', 'N') returning doc_id"))
                               .toInt();
        // The bulletin is a document of its own, and this id is the one the test later opens from
        // the list.
        const int bulletin = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                   "keep_status, doc_read, user_created) values (current_date, "
                                                   "'BULLETIN', 'B-J', 'RCVD', 'WORK', 'N', 'N') returning doc_id"))
                                 .toInt();
        TZipComponent zip;
        QSqlQuery file(db());
        file.prepare(QStringLiteral("insert into files (file_name, file_type, file_body, compressed) values "
                                    "('bulletin.zip', 'ZIP', ?, 'N') returning file_id"));
        // The archive is bound as a parameter because its raw bytes can't be spliced into the SQL
        // text.
        file.addBindValue(zip.ZipBytes(QByteArray(kBulletinJourneyXml), QStringLiteral("repxml.xml")));
        // The call to next() is part of the work: it moves to the returned row, without which
        // file.value(0) below would have no file id to give.
        EXPECT_TRUE(file.exec() && file.next());
        // Ties the three ids together: %1 is the notification, %2 the bulletin, %3 the archive.
        // The doc_doc row links notification to bulletin as 'DOC_REP', and the archive is attached
        // to the bulletin, not to the notification.
        Exec(QStringLiteral("insert into reports (doc_id, report_id, out_form, order_t_id) values (%1, 9701, 'CA014', "
                            "'CA012');"
                            "insert into meeting_notifications (doc_id, iso_notify_type, notify_id, reference, "
                            "action_date, action_type, action_class, issuer_code, isin) values (%1, 'seev.001.001.06', "
                            "'N-J', 'MTG-J', '2026-12-22 11:00', 'GMET', 'AMET', 'ISS-J', 'RU0009029540');"
                            "insert into iso_meeting_bulletin_info (doc_id) values (%2);"
                            "insert into doc_doc (doc1_id, doc2_id, relation_type) values (%1, %2, 'DOC_REP');"
                            "insert into doc_file (doc_id, file_id, relation_type) values (%2, %3, 'BULLETIN')")
                 .arg(report)
                 .arg(bulletin)
                 .arg(file.value(0).toInt()));
        return bulletin;
    }

    // The documents of the package, each verified against the test PKI, unpacked.
    QMap<QString, QByteArray> Verified(const QMap<QString, QByteArray>& opened)
    {
        // Keeps the names of the package's entries as keys, with the signed content replaced by
        // the plain XML.
        QMap<QString, QByteArray> contents;
        for (auto it = opened.cbegin(); it != opened.cend(); ++it) {
            // The same two file names serve every document, so the content must be read back
            // before the next pass.
            const QString signedFile = m_exchange.write(QStringLiteral("signed.p7"), it.value());
            const QString content = m_exchange.file(QStringLiteral("content"));
            // The message is DER, and "-binary" keeps openssl from translating line ends as it
            // would for text. The chain is checked up to the test root, "-certfile" offers the
            // signer's certificate in case the message does not carry it, and "-purpose any" lifts
            // the demand for a certificate meant for mail signing.
            TestPki::openssl({QStringLiteral("cms"), QStringLiteral("-verify"), QStringLiteral("-binary"),
                              QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"), signedFile,
                              QStringLiteral("-CAfile"), TestPki::instance().cert(QStringLiteral("root2001")),
                              QStringLiteral("-certfile"), TestPki::instance().cert(QStringLiteral("p2001")),
                              QStringLiteral("-purpose"), QStringLiteral("any"), QStringLiteral("-out"), content});
            QFile in(content);
            EXPECT_TRUE(in.open(QIODevice::ReadOnly));
            QByteArray xml = in.readAll();
            // ZIP data begins with the letters "PK", while XML does not, so this tells a packed
            // document from a plain one. An archive without entries becomes an empty array,
            // because first() must not be called on an empty map.
            if (xml.startsWith("PK")) {
                const QMap<QString, QByteArray> inner = UnzippedEntries(content);
                xml = inner.isEmpty() ? QByteArray() : inner.first();
            }
            contents.insert(it.key(), xml);
        }
        return contents;
    }
};

// The order's body and owners as stored, without the keys.
QString StoredOrder(int docId)
{
    // Returns the query and not its result; callers pass it to Column(). The document ids are left
    // out so that an order and its loaded copy can compare equal, and the owners are sorted by
    // ident so that the order of insertion does not matter. concat_ws skips nulls, so a null
    // column leaves no empty place between the bars.
    return QStringLiteral("select concat_ws('|', internal_reference, external_reference, action_type, action_name, "
                          "to_char(fixation_date, 'YYYY-MM-DD'), format, deponent, account, section, isin, "
                          "security_code, security_unit, undisclosured_security_unit, notification_doc_num, (select "
                          "string_agg(concat_ws(':', ident, individual, tax_jurisdiction, unit, rate, owner, article), "
                          "',' order by ident) from tax_order_details d where d.doc_id = t.doc_id)) "
                          "from tax_orders t where doc_id = %1")
        .arg(docId);
}

// One text for each top-level row with the columns joined by bars, such as
// "MS0000000011|00000000000000001|100". Child items are not visited.
QStringList Cells(const QTreeWidget& list)
{
    QStringList rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c)
            cells << list.topLevelItem(i)->text(c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// One journey in which each stage needs what the one before it left in the database: the notice,
// then the order, then the sent package. Results go into the locals because the checks follow
// after the journey. An ASSERT inside the lambda leaves only the lambda, so the checks below still
// run and then meet the starting values of whatever was not reached.
TEST_F(TaxDisclosureJourney, TheNoticeOpensItsViewWhoseOrderIsFilledSignedSentAndPrintedAndTheBulletinOpensItsView)
{
    QString viewCaption;
    QStringList balances;
    QString pageId;
    QStringList pages;
    QStringList checked;
    QStringList statuses;
    QStringList sent;
    QMap<QString, QByteArray> documents;
    // Starts as a fault on purpose: only a sent document that passes its schema clears it, so a
    // journey that sends nothing can't look like a success.
    QString schemaFault = QStringLiteral("(not sent)");
    QString printed;
    QStringList bulletin;
    int notice = 0;
    int orderId = 0;
    int copy = 0;
    // The same guard for the file saved from the list: the text stays unless the validation is
    // reached.
    QString savedFault = QStringLiteral("(not written)");
    Journey([&](TfrmMain& window) {
        // The same code stands as the recipient in GS642Notice(), so the notice is addressed to
        // this participant.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        GrantRights();
        SetExchangeFolders(m_exchange);
        // Answers the dialogs of the receive run and of the signing: one with an edPassword field
        // gets the password and is accepted, any other is rejected.
        const auto passwords = [](QDialog& dialog) {
            if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
                password->setText(kJourneyPassword);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };

        // The notice comes from the depository through the receive run.
        WriteReportPackage(m_exchange.file(QStringLiteral("in/P0642.CRY")), GS642Notice());
        {
            // The braces limit the runner to the receive run; the windows opened later are
            // answered by the script's own steps.
            ScopedDialogRunner runner(passwords);
            Trigger(window, "acReceiveDocs");
        }
        // With no notice received the maximum is null, which becomes 0 and stops the journey at
        // the next line.
        notice = Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents where doc_type = 'TAX_DISC'")).toInt();
        ASSERT_GT(notice, 0) << Texts().join(QLatin1Char('/')).toStdString();
        const int noticeCategory = ListingCategory(notice);
        // On failure the message carries the category, the rights found for the two document types
        // and the tax categories with the length of their SQL, which tells a missing right from a
        // missing list.
        ASSERT_TRUE(ShowInList(window, notice, noticeCategory))
            << noticeCategory << " "
            << Column(QStringLiteral("select concat_ws('|', (select string_agg(r.doc_type || ':' || "
                                     "coalesce(r.order_type_id, '-'), ',') from v_users_doc_rights r where r.doc_type "
                                     "in ('TAX_DISC', 'BULLETIN')), (select string_agg(code || '=' || "
                                     "coalesce(length(sql_str)::text, 'null'), ',') from doc_categories where "
                                     "code ilike '%%tax%%'))"))
                   .toStdString();

        // Its view; "Создать распоряжение" opens the order on its page.
        JourneyModalScript script;
        // Steps are queued before the command that opens the windows and are taken in turn, one
        // for each modal: the view, the order window opened from it, and the view once more.
        script.Then([&](QWidget& modal) {
            auto* view = qobject_cast<TfrmReportGS642View*>(&modal);
            ASSERT_NE(view, nullptr) << modal.metaObject()->className();
            viewCaption = view->windowTitle();
            // Copied to plain text now, since the list belongs to the view and the comparison
            // happens after the view is gone.
            balances = Cells(*view->Balances);
            // The events are processed after each change of page so that the page is laid out and
            // painted before its picture is taken.
            view->PageControl->setCurrentIndex(1);
            QApplication::processEvents();
            Picture(*view, QStringLiteral("gs642-view.png"));
            view->PageControl->setCurrentIndex(0);
            QApplication::processEvents();
            Picture(*view, QStringLiteral("gs642-view-notice.png"));
            // The command runs from the view's own loop, as the user's click would.
            QTimer::singleShot(0, view->acCreateTaxOrder, &QAction::trigger);
        });
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            // Stops this step only. The message names the class of the window that came up
            // instead.
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, 900);
            auto* tabs = edit->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            ASSERT_NE(tabs, nullptr);
            auto* page = edit->findChild<TfrmOrderGF652View1*>();
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            for (int i = 0; i < tabs->count(); ++i) {
                pages << tabs->tabText(i);
                // Both tests are needed: the page may be the tab's own widget or sit deeper inside
                // it, and isAncestorOf() is false for a widget and itself.
                if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                    tabs->setCurrentIndex(i);
            }
            QApplication::processEvents();
            Type(*page->DeponentEdit, QStringLiteral("T10DEP1"));
            Type(*page->AccountEdit, QStringLiteral("MS0000000011"));
            Type(*page->SectionEdit, QStringLiteral("00000000000000001"));
            auto* undisclosed = page->findChild<QLineEdit*>(QStringLiteral("UndisclosuredSecurityUnitEdit"));
            ASSERT_NE(undisclosed, nullptr);
            // The field is entered and left through hand-made focus events, so that whatever it
            // does on gaining and losing focus runs as it would for a user moving by Tab.
            QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
            QCoreApplication::sendEvent(undisclosed, &in);
            undisclosed->setText(QStringLiteral("10"));
            // QLineEdit::setText() clears the modified flag, so it has to be set again after the
            // text for the edit to count as typed.
            undisclosed->setModified(true);
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(undisclosed, &out);
            // Three beneficial owners adding up with the undisclosed ten to the notice's balance.
            TKVBBatchQuery& rows = page->Details();
            // The units are 60 + 20 + 10 = 90, and with the undisclosed 10 they reach the 100 of
            // the notice. Changing one unit here breaks that sum and the expected texts at the
            // end.
            const struct
            {
                const char* ident;
                const char* kind;
                const char* unit;
                const char* rate;
                const char* owner;
            } owners[] = {{"1", "310", "60", "10", "ООО Владелец"}, {"2", "214", "20", "15", "Иванов И.И."},
                          {"3", "214", "10", "30", "Петров П.П."}};
            for (const auto& owner : owners) {
                // A new row with its keys has to exist before its fields are filled, and Post()
                // below closes it before the next owner is added.
                page->TaxDisclosureFrame->AddRecordWithKeys();
                rows.FieldByName(QStringLiteral("ident")).SetAsString(QLatin1String(owner.ident));
                rows.FieldByName(QStringLiteral("individual")).SetAsString(QLatin1String(owner.kind));
                rows.FieldByName(QStringLiteral("tax_jurisdiction")).SetAsString(QStringLiteral("CY"));
                rows.FieldByName(QStringLiteral("tax_jurisdiction_desc")).SetAsString(QStringLiteral("Кипр"));
                rows.FieldByName(QStringLiteral("unit")).SetAsString(QLatin1String(owner.unit));
                rows.FieldByName(QStringLiteral("rate")).SetAsString(QLatin1String(owner.rate));
                // Owner names are Cyrillic and must be read as UTF-8; the other values in the
                // table are digits, for which Latin-1 is enough.
                rows.FieldByName(QStringLiteral("owner")).SetAsString(QString::fromUtf8(owner.owner));
                rows.FieldByName(QStringLiteral("article")).SetAsString(QStringLiteral("10"));
                rows.Post();
            }
            // The rows were filled through the query and not through the frame's controls, so the
            // frame is told that its data changed before the order is checked and saved.
            page->TaxDisclosureFrame->SetModified(true);
            QApplication::processEvents();
            Picture(*edit, QStringLiteral("gf652-page.png"));
            checked = CheckAndSave(*edit);
        });
        // Back in the view, which the user closes.
        script.Then([&](QWidget& modal) {
            // Closing the order window brings the view back as the active modal, so the script
            // meets the same class a second time. Accepting it ends the outer loop and lets the
            // command below return.
            auto* view = qobject_cast<TfrmReportGS642View*>(&modal);
            ASSERT_NE(view, nullptr) << modal.metaObject()->className();
            view->accept();
        });
        // Returns only after all three steps have run and the windows are closed, so the order can
        // be looked for right after it.
        Trigger(window, "acOpenDoc");
        // Together the two checks cover both kinds of mismatch: a scripted window that did not
        // come, and a window the script had no step for.
        EXPECT_TRUE(script.Done()) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
        // The maximum picks the order just saved; 0 means nothing was stored, and the journey
        // stops before later stages work with a document that does not exist.
        orderId = Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from tax_orders")).toInt();
        ASSERT_GT(orderId, 0) << Texts().join(QLatin1Char('/')).toStdString();

        // "Выгрузить" writes the order's file, which keeps to its schema and
        // loads back, as the automatic import loads it, into the same rows.
        const int orderCategory = ListingCategory(orderId);
        // The commands act on the document chosen in the list, so the order has to be shown there
        // before each group of them.
        ASSERT_TRUE(ShowInList(window, orderId, orderCategory));
        // Set before the command runs, as the name the save dialog answers with; the same path is
        // then validated and loaded.
        dialogs.saveName = m_exchange.file(QStringLiteral("gf652-saved.xml"));
        Trigger(window, "acSaveToFile");
        try {
            // A violation arrives as an exception, so the fault is cleared only when the call
            // returns normally.
            ValidateXMLFileAgainstSchema(dialogs.saveName, TDocumentDescId{dtOrder, false, kGF652Descriptor});
            savedFault.clear();
        } catch (const Exception& e) {
            savedFault = e.message();
        }
        // Remembered so that the operating mode can be put back after the load; the signing and
        // sending below run in the original one.
        const QString mode = Column(QStringLiteral("select varvalue from control where systemid = 'SYS' and varname = 'OPERMODE'"));
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OPERMODE"), QStringLiteral("AUTOIE"));
        // For the length of the load the original carries a changed contr_d_id, such as "X-old"
        // for "X", so the copy does not meet an order with the same one.
        Exec(QStringLiteral("update orders set contr_d_id = contr_d_id || '-old' where doc_id = %1").arg(orderId));
        copy = LoadDocFromXMLFile(dialogs.saveName, false, TDocStatus::dsUnknown, QString());
        // Turns "X-old" back into "X" before the order is signed and sent. The replacement removes
        // every "-old" in the value, so the original must not contain one of its own.
        Exec(QStringLiteral("update orders set contr_d_id = replace(contr_d_id, '-old', '') where doc_id = %1").arg(orderId));
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OPERMODE"), mode);

        // Signed with the participant's key and sent over the exchange folders.
        ASSERT_TRUE(ShowInList(window, orderId, orderCategory));
        {
            ScopedDialogRunner runner(passwords);
            // The order is fixed, since each command takes the document on from the status the one
            // before it set: CHECK, then SIGN, then SEND. The status is read from the database
            // after each step, so a failure shows where the chain stopped.
            for (const char* step : {"acEditDone", "acCheckDone", "acSignDoc"}) {
                QTest::qWait(400); // the list shows the new state: the commands follow it
                Trigger(window, step);
                statuses << QString::fromLatin1(step) + QLatin1Char(':') +
                                Column(QStringLiteral("select doc_status from documents where doc_id = %1").arg(orderId));
            }
        }
        // The same script object serves again: its earlier steps are used up, and this one waits
        // for the sending window.
        script.Then([&](QWidget& modal) {
            auto* form = qobject_cast<TSendDocsForm*>(&modal);
            ASSERT_NE(form, nullptr) << modal.metaObject()->className();
            // Sending is started by the button, and the window is closed separately once the
            // pending events have run.
            form->btnSend->click();
            QApplication::processEvents();
            form->accept();
        });
        Trigger(window, "acSendDoc");
        // The package may reach the folder after the command has returned, so the folder is polled
        // until a file is there or the default time of qWaitFor runs out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QDir(m_exchange.file(QStringLiteral("out"))).isEmpty(QDir::Files); }));
        sent = QDir(m_exchange.file(QStringLiteral("out"))).entryList(QDir::Files);
        // With none or several files the documents stay empty, the loop below does nothing and
        // schemaFault keeps its starting text, so the checks at the end report it.
        if (sent.size() == 1)
            documents = Verified(OpenPackage(m_exchange.file(QStringLiteral("out/")) + sent[0]));
        for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
            // The validator takes a file name, so the verified XML is written out again before it
            // is checked against the same descriptor as the saved file.
            const QString content = m_exchange.write(QStringLiteral("gf652.xml"), it.value());
            try {
                ValidateXMLFileAgainstSchema(content, TDocumentDescId{dtOrder, false, kGF652Descriptor});
                schemaFault.clear();
            } catch (const Exception& e) {
                schemaFault = e.message();
            }
        }

        // The print form in its preview, rendered to PDF.
        ASSERT_TRUE(ShowInList(window, orderId, ListingCategory(orderId)));
        // Yields the text of the rendered form, in which the rates and the owners' names are
        // looked for at the end.
        printed = PreviewedPdf(window, script, QStringLiteral("gf652.pdf"));

        // The bulletin opens its view from the document list.
        const int bulletinId = Bulletin();
        ASSERT_TRUE(ShowInList(window, bulletinId, ListingCategory(bulletinId)));
        script.Then([&](QWidget& modal) {
            auto* view = qobject_cast<TfrmReportCA014View*>(&modal);
            ASSERT_NE(view, nullptr) << modal.metaObject()->className();
            // The text of the securities browser is brought to single spaces, since its line
            // breaks depend on the layout, and is cut before the first " Счет", which leaves the
            // account's part out of the comparison.
            bulletin << view->windowTitle() << view->MeetingIdent->text() << view->IssuerCode->text()
                     << view->VotingDeadline->text()
                     << view->SecuritiesBrowser->toPlainText().simplified().section(QStringLiteral(" Счет"), 0, 0);
            Picture(*view, QStringLiteral("ca014-view.png"));
            // The second page is photographed separately; the view has to stay open until then, so
            // accepting it comes last.
            view->PageControl->setCurrentIndex(1);
            QApplication::processEvents();
            Picture(*view, QStringLiteral("ca014-view-vote.png"));
            view->accept();
        });
        Trigger(window, "acOpenDoc");
        EXPECT_TRUE(script.Done()) << Texts().join(QLatin1Char('/')).toStdString();
    });
    EXPECT_EQ(viewCaption, QStringLiteral("Налоговое раскрытие. Номер уведомления GS642-J-0001"));
    // The notice names "MS0000000011/01/00000000000000001", and the view lists the outer parts as
    // account and section; the middle "01" is not shown.
    EXPECT_EQ(balances, QStringList{QStringLiteral("MS0000000011|00000000000000001|100")});
    EXPECT_EQ(pageId, QStringLiteral("GF652_1"));
    EXPECT_EQ(pages.size(), 5) << pages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    // Checks what the page took over by itself next to what the test entered. The reference, the
    // notice's number, the security and its 100 units were not entered by the test; deponent,
    // account, section and the undisclosed 10 were. Sorting by tax_order_detail_id gives the
    // owners in the order they were added.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', internal_reference, notification_doc_num, deponent, account, "
                                    "section, security_code, security_unit, undisclosured_security_unit, (select "
                                    "string_agg(individual || ':' || unit || ':' || rate, ',' order by "
                                    "tax_order_detail_id) from tax_order_details d where d.doc_id = t.doc_id)) from "
                                    "tax_orders t where doc_id = %1")
                         .arg(orderId)),
              QStringLiteral("REF-J642|GS642-J-0001|T10DEP1|MS0000000011|00000000000000001|TXJ642|100|10|"
                             "310:60:10,214:20:15,214:10:30"));
    EXPECT_EQ(savedFault, QString());
    // The copy is stored after the order, so its id must be the higher one; a 0 would mean it was
    // not loaded, and comparing the rows would make no sense.
    ASSERT_GT(copy, orderId) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(StoredOrder(copy)), Column(StoredOrder(orderId)));
    // Equality alone would also hold for two orders that both lost their owners, so the tail is
    // compared with fixed text. An owner reads ident, kind, country, units, rate, name and
    // article: "1:310:CY:60:10:ООО Владелец:10".
    EXPECT_TRUE(Column(StoredOrder(copy)).endsWith(QStringLiteral("1:310:CY:60:10:ООО Владелец:10,2:214:CY:20:15:Иванов И.И.:10,"
                                                                  "3:214:CY:10:30:Петров П.П.:10")))
        << Column(StoredOrder(copy)).toStdString();
    EXPECT_EQ(statuses.join(QLatin1Char(' ')).toStdString(), "acEditDone:CHECK acCheckDone:SIGN acSignDoc:SEND")
        << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(sent.size(), 1) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(schemaFault, QString());
    // The 15 and 30 are the rates of the second and third owner. The texts are only searched for,
    // so the layout of the form may change without breaking this.
    for (const char* part : {"ставка", "ООО Владелец", "Иванов И.И.", "15", "30"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
    // The deadline "2026-12-20T18:00:00" of the bulletin's XML is expected in the day-first form,
    // while ISS-J proves that the view also reads the linked notification, because the XML does
    // not contain it.
    EXPECT_EQ(bulletin, (QStringList{QStringLiteral("Информация из бюллетеня"), QStringLiteral("MTG-J"),
                                     QStringLiteral("ISS-J"), QStringLiteral("20.12.2026 18:00:00"),
                                     QStringLiteral("Код ценной бумаги: RU0009029540 Депозитарный код ценной бумаги: "
                                                    "1-02-01481-B Знаменатель: 1000")}));
}
