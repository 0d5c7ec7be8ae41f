// A voting instruction's way through InstallProgram(): the new-order dialog
// does not offer it, and the edit window opens an ISO instruction read-only,
// so the document of the current format set is kept as a loaded one is (its
// rows and its source XML). The program's edit window shows it on the ISO
// registration page and the set's instruction page, its meeting's bulletin
// found and its instruction listed; the check finds nothing; it is written to
// a file its set's schema takes, signed with the test PKI and sent over the
// exchange folders in a package whose XML keeps to that schema and carries the
// votes; its print form shows them, and "Открыть" in the list shows that form
// too, as for every ISO message.
#include "OrderJourney.h"

#include "documents/files/MeetingInstructionSourceFile.h"
#include "documents/ports/EditOrderRuler.h"
#include "pages/orders-accounts/ISOOrderRegViewFrame.h"

#include "core/data/KVBBatchQuery.h"
#include "documents/iso/ISONotificationManager.h"
#include "documents/iso/ISONotifications.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/corporate-actions/meetings/ISOInstructionEditors.h"
#include "pages/corporate-actions/meetings/ISOInstructionFrames.h"
#include "pages/corporate-actions/meetings/MeetingInstructionPage.h"
#include "xml/XSDContainer.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

constexpr int kCA041_MeetingInstructionJourney = 163;
const QString kJourneyMeeting = QStringLiteral("MTG-J-41");
const QString kJourneyIsin = QStringLiteral("RU000A0JX0J2");

class MeetingInstructionJourney : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The meeting's bulletin: its security and two ordinary questions,
        // bound to no security (so each admits every one).
        const int bulletin = Report(QStringLiteral("CA014-J"));
        Exec(QStringLiteral(
                 "insert into iso_meeting_bulletin_info (doc_id, meeting_ident) values (%1, '%2');"
                 "insert into iso_bulletin_securities (bulletin_sec_id, doc_id, isin) values ((select coalesce(max("
                 "bulletin_sec_id), 0) + 1 from iso_bulletin_securities), %1, '%3');"
                 "insert into iso_bulletin_questions (bulletin_questions_id, doc_id, issuer_label, description, "
                 "cumulative) select coalesce((select max(bulletin_questions_id) from iso_bulletin_questions), 0) + n, "
                 "%1, n::text, 'Вопрос ' || n, 'N' from generate_series(1, 2) n")
                 .arg(bulletin)
                 .arg(kJourneyMeeting, kJourneyIsin));
        // The owner list of the meeting's corporate action: one registered
        // owner with 100 securities and two codes (two rights holders).
        const int advice = Report(QStringLiteral("ADV-J"));
        const int list = Report(QStringLiteral("OL-J"));
        Exec(QStringLiteral(
                 "insert into ol_corp_actions (doc_id, corp_action_id) values (%1, (select coalesce(max(corp_action_id), "
                 "0) + 1 from ol_corp_actions));"
                 "insert into ol_advice (doc_id, corp_action_id) select %2, corp_action_id from ol_corp_actions where "
                 "doc_id = %1;"
                 "insert into ol_advice_detl (doc_id, ol_detl_id, ca_ref_ln) values (%2, (select coalesce(max("
                 "ol_detl_id), 0) + 1 from ol_advice_detl), '%3');"
                 "insert into ol_register_list (doc_id, ol_register_id) values (%1, (select coalesce(max("
                 "ol_register_id), 0) + 1 from ol_register_list));"
                 "insert into ol_shareholders (ol_register_id, ol_shareholder_id, account_code, account_type, name, "
                 "country, \"index\", address) select ol_register_id, (select coalesce(max(ol_shareholder_id), 0) + 1 "
                 "from ol_shareholders), 'ACC-J-1', '01', 'Владелец счета', 'RU', '119034', 'Москва' from "
                 "ol_register_list where doc_id = %1;"
                 "insert into ol_sec_balances (ol_shareholder_id, ol_sec_balance_id, isin_identifier, total_quantity) "
                 "select max(ol_shareholder_id), (select coalesce(max(ol_sec_balance_id), 0) + 1 from "
                 "ol_sec_balances), '%4', 100 from ol_shareholders;"
                 "insert into ol_codes (ol_codes_id, person_id, person_type, id, issuer) select (select coalesce(max("
                 "ol_codes_id), 0) + n from ol_codes), (select max(ol_shareholder_id) from ol_shareholders), 'O2', "
                 "'LEI-J-' || n, 'LEI' from generate_series(1, 2) n;"
                 // The instructing party: the participant's own account.
                 "insert into accounts (account_code, person_code, account_type) values ('MS0000000041', '%5', 'S')")
                 .arg(list)
                 .arg(advice)
                 .arg(kJourneyMeeting, kJourneyIsin, kJourneyOwnCode));
    }

    int Report(const QString& number)
    {
        return Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                     "doc_read, user_created) values (current_date, 'REPORT', '%1', 'RCVD', 'WORK', "
                                     "'N', 'N') returning doc_id")
                          .arg(number))
            .toInt();
    }

    // The voting instruction of the current set's version as a loaded one
    // is kept: its order row, its body and one instruction on the owner's
    // account with its two rights holders and its votes ("За" on the first
    // question, "Против" on the second), and its source XML.
    int AddInstruction()
    {
        const int doc = AddOrder(kCA041_MeetingInstructionJourney, QStringLiteral("CA041-J"));
        const IISONotificationType* type = TISONotificationManager::GetInstance().GetTypeByID(QStringLiteral("CA041"));
        const int version = type ? type->GetVersionBySchemaID(24)->GetID() : 0;
        Exec(QStringLiteral("update orders set doc_version_id = %1 where doc_id = %2;"
                            "insert into iso_voting_instructions (doc_id, iso_notify_type, notify_ident, notify_date, "
                            "reference, action_ident, action_date, action_type, instructing_party, isin) values (%2, "
                            "'seev.004.001.05', 'CA041-J', date_trunc('second', localtimestamp), '%3', '%3', current_date + 20, "
                            "'GMET', 'MS0000000041', '%4');"
                            "insert into iso_instructions (instructions_id, doc_id, instruction_ident, account_ident, "
                            "security_count, storage_code) values (94101, %2, 'INSTR-J-1', 'ACC-J-1', 100, 'CUST');"
                            "insert into iso_rights_holder (rights_holder_id, instructions_id, doc_id, holder_ident, "
                            "org_issuer) values (94111, 94101, %2, 'LEI-J-1', 'LEI'), (94112, 94101, %2, 'LEI-J-2', 'LEI');"
                            "insert into iso_voting_details (voting_details_id, instructions_id, doc_id, issuer_label, "
                            "for_count, against_count) values (94121, 94101, %2, '1', 100, null), "
                            "(94122, 94101, %2, '2', null, 100)")
                 .arg(version)
                 .arg(doc)
                 .arg(kJourneyMeeting, kJourneyIsin));
        StoreMeetingInstructionSource(doc);
        return doc;
    }

    QString Instructions(int docId)
    {
        return Column(QStringLiteral("select concat_ws('|', i.instruction_ident, i.account_ident, i.security_count::text, "
                                     "(select string_agg(h.holder_ident, ',' order by h.holder_ident) from "
                                     "iso_rights_holder h where h.instructions_id = i.instructions_id), (select "
                                     "string_agg(d.issuer_label || ':' || coalesce(d.for_count::text, '') || '/' || "
                                     "coalesce(d.against_count::text, ''), ',' order by d.issuer_label) from "
                                     "iso_voting_details d where d.instructions_id = i.instructions_id)) from "
                                     "iso_instructions i where i.doc_id = %1")
                          .arg(docId));
    }
};

TEST_F(MeetingInstructionJourney, TheKeptInstructionIsShownOnItsPagesCheckedWrittenSignedSentAndPrinted)
{
    int docId = 0;
    bool offered = true;
    QStringList pages;
    QString pageId;
    QString writtenFault = QStringLiteral("(not written)");
    QString openedPrint;
    int bulletinFound = 0;
    bool readOnly = false;
    int shownInstructions = 0;
    bool checkOffered = true;
    QStringList statuses;
    QStringList sent;
    QString packageFault = QStringLiteral("(no package)");
    QString orderXml;
    QString printed;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        QDir().mkpath(m_exchange.file(QStringLiteral("out")));
        int passwords = 0;
        ScopedDialogRunner runner([&](QDialog& dialog) {
            if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
                ++passwords;
                password->setText(kJourneyPassword);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        // The new-order dialog does not offer the instruction.
        {
            JourneyModalScript offer;
            offer.Then([&](QWidget& modal) {
                auto* dialog = dynamic_cast<TfrmNewOrder*>(&modal);
                ASSERT_NE(dialog, nullptr) << modal.metaObject()->className();
                dialog->ed_ORDER_T_ID->SetText(QStringLiteral("CA041"));
                offered = dialog->ed_ORDER_T_ID->Find();
                dialog->reject();
            });
            Trigger(window, "acCreateNewOrder");
            EXPECT_TRUE(offer.Done());
        }
        docId = AddInstruction();
        const int category = ListingCategory(docId);
        ASSERT_TRUE(ShowInList(window, docId, category)) << "category " << category;
        // The instruction in the program's edit window.
        {
            JourneyModalScript script;
            script.Then([&](QWidget& modal) {
                auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
                ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
                // A step that fails leaves the window: it is closed, the walk goes on.
                struct TClose
                {
                    TfrmEditOrder* window;
                    ~TClose()
                    {
                        if (window->isVisible())
                            window->reject();
                    }
                } close{edit};
                edit->resize(1100, 1000);
                auto* tabs = edit->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
                ASSERT_NE(tabs, nullptr);
                for (int i = 0; i < tabs->count(); ++i)
                    pages << tabs->tabText(i);
                EXPECT_NE(edit->findChild<TISOOrderRegViewFrame*>(), nullptr);
                auto* page = ShownPage<TfrmMeetingInstructionPage>(*edit);
                ASSERT_NE(page, nullptr);
                pageId = page->Description().id;
                // An ISO instruction opens read-only: its page shows what it holds.
                bulletinFound = page->BulletinDocId();
                readOnly = !page->BeginEditBody();
                shownInstructions = page->InstructionsQuery() ? page->InstructionsQuery()->RecordCount() : -1;
                Picture(*edit, QStringLiteral("ca041-journey-page.png"));
                // Nothing to check or save in a read-only window: the list's "Закончить ввод" checks it.
                checkOffered = edit->btnSyntaxCheck->isEnabled();
                edit->btnOk->click();
                QApplication::processEvents();
            });
            EditOrderRuler().ViewOrderForm(docId, false);
            EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << Texts().join(QLatin1Char('/')).toStdString();
            EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
        }

        // "Выгрузить": the saved instruction's file keeps to its set's schema.
        const QString file = m_exchange.file(QStringLiteral("ca041.xml"));
        ASSERT_TRUE(ShowInList(window, docId, category));
        dialogs.saveName = file;
        Trigger(window, "acSaveToFile");
        try {
            CheckXMLFileAgainstXSD(file, GetXSDContainer().Get(24, true));
            writtenFault.clear();
        } catch (const Exception& e) {
            writtenFault = e.message();
        }

        // Input and check finished, the instruction is signed and sent.
        ASSERT_TRUE(ShowInList(window, docId, category));
        {
            JourneyModalScript sending;
            statuses << SignedAndSent(window, docId, sending, sent, [&] { EXPECT_EQ(passwords, 1); });
        }
        const QMap<QString, QByteArray> opened =
            sent.size() == 1 ? OpenPackage(m_exchange.file(QStringLiteral("out/")) + sent[0]) : QMap<QString, QByteArray>();
        for (auto it = opened.cbegin(); it != opened.cend(); ++it) {
            const QString content = m_exchange.file(QStringLiteral("content.xml"));
            QByteArray xml;
            ReadSignedXml(it.value(), m_exchange.file(QStringLiteral("signed.p7")), content, xml);
            orderXml = QString::fromUtf8(xml);
            try {
                ValidateXMLFileAgainstSchema(content, TDocumentDescId{dtOrder, false, kCA041_MeetingInstructionJourney});
                CheckXMLFileAgainstXSD(content, GetXSDContainer().Get(24, true));
                packageFault.clear();
            } catch (const Exception& e) {
                packageFault = e.message();
            }
        }

        // The print form in its preview, rendered to PDF; "Открыть" shows it too.
        ASSERT_TRUE(ShowInList(window, docId, category));
        {
            JourneyModalScript preview;
            printed = PreviewedPdf(window, preview, QStringLiteral("ca041-journey.pdf"));
        }
        ASSERT_TRUE(ShowInList(window, docId, category));
        {
            JourneyModalScript opening;
            openedPrint = PdfOfPreview(opening, QStringLiteral("ca041-journey-opened.pdf"),
                                       [&] { Trigger(window, "acOpenDoc"); });
        }
    });
    EXPECT_FALSE(offered);
    // The registration page and the current set's page; the first version's page is not shown.
    EXPECT_EQ(pages.join(QLatin1Char('|')).toStdString(),
              "Рег. форма|Инструкция по голосованию|Отчеты|Свойства");
    EXPECT_EQ(pageId, QStringLiteral("CA041_2"));
    EXPECT_EQ(writtenFault, QString()) << writtenFault.toStdString();
    EXPECT_EQ(bulletinFound > 0, true);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(shownInstructions, 1);
    EXPECT_FALSE(checkOffered);
    EXPECT_EQ(Instructions(docId).toStdString(),
              QStringLiteral("INSTR-J-1|ACC-J-1|100|LEI-J-1,LEI-J-2|1:100/,2:/100").toStdString());
    EXPECT_TRUE(statuses.join(QLatin1Char(' '))
                    .contains(QStringLiteral("acEditDone:CHECK acCheckDone:SIGN acSignDoc:SEND acSendDoc:WCONF")))
        << statuses.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(packageFault, QString()) << orderXml.toStdString();
    for (const char* part : {"<MtgId>MTG-J-41</MtgId>", "<InstrId>INSTR-J-1</InstrId>", "<For>100</For>",
                             "<Agnst>100</Agnst>", "<Id>LEI-J-2</Id>"})
        EXPECT_TRUE(orderXml.contains(QLatin1String(part))) << part << "\n" << orderXml.toStdString();
    for (const char* part : {"MTG-J-41", "INSTR-J-1", "Agnst", "100"}) {
        EXPECT_TRUE(printed.contains(QLatin1String(part))) << part << "\n" << printed.toStdString();
        EXPECT_TRUE(openedPrint.contains(QLatin1String(part))) << part << "\n" << openedPrint.toStdString();
    }
}

} // namespace
