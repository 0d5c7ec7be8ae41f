// A FATCA questionnaire's way through InstallProgram(): "Анкета FATCA/CRS"
// of the create menu makes it through the new transit document dialog; its
// archive is added on the questionnaire's page, the document checked and
// saved with its registration row, signed with the test PKI and sent over
// the exchange folders, the package holding the archive. The depository's
// ticket for it, taken by the receive run, shows on the tickets page and is
// viewed from a copy that is gone afterwards.
#include "OrderJourney.h"

#include "import/dialogs/NewTranzitDialog.h"
#include "pages/transit/TranzitFileList.h"
#include "pages/transit/TranzitFileTable.h"
#include "pages/transit/fatca/FatcaAnketaPage.h"
#include "pages/transit/fatca/FatcaTicketsPage.h"
#include "documents/files/StoredFiles.h"
#include "xml/preview/HTMLPreview.h"

namespace {

// The fixture prepares the transit type before the test body runs. The test then drives the
// program inside Journey's lambda, leaves its findings in locals captured by reference, and judges
// most of them after the window's walk has ended. Modal windows are answered by steps queued in a
// JourneyModalScript, so each step has to be queued before the command that opens its window.
class FatcaQuestionnaireJourney : public OrderJourney
{
protected:
    // The base goes first, and its outcome is looked at before anything is added. A skip or fatal
    // failure inside the base's SetUp returns from that function alone, so without the test below
    // this one would carry on with an unprepared program.
    void SetUp() override
    {
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        GrantTransitType(QStringLiteral("FATCA"));
        LeaveOutUnbuiltPages(QStringLiteral("FATCA"));
    }
};

TEST_F(FatcaQuestionnaireJourney, AQuestionnaireIsMadeFromTheMenuWithItsArchiveSignedAndSent)
{
    // The array's length is found from the terminating zero of the literal, so the text must hold
    // no zero byte. One added after the PK bytes would cut the archive short there.
    const QByteArray archive("PK\x03\x04 the questionnaire's archive");
    // The file's name is expected again unchanged in three places: the page's file list, the
    // stored file's row and the entry inside the signed content. A new name here means changing
    // those expectations too.
    const QString chosen = m_exchange.write(QStringLiteral("chosen/MC0001200000_FATCA_16_12_2026_10_30.zip"), archive);
    int docId = 0;
    QStringList pages;
    QStringList added;
    QStringList checked;
    QStringList statuses;
    QStringList sent;
    QStringList entries;
    int registrationRows = 0;
    bool archiveSent = false;
    QString sendName;
    QString tickets;
    QString viewed;
    QString viewedText;
    // Starts as true so that a walk ending before the preview fails the expectation at the end
    // instead of passing unnoticed. The zero, false and empty starting values of the other
    // findings work the same way.
    bool viewedCopyLeft = true;
    // A failed ASSERT inside this lambda leaves the lambda only. The expectations after Journey
    // still run and report what had been gathered by then.
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        SetExchangeFolders(m_exchange);
        ScopedDialogRunner runner(AnswerJourneyKeyPassword);

        const int before = LastDocId();
        JourneyModalScript script;
        // First step, for the dialog that asks for the new document's details. An ASSERT here ends
        // this step alone, not the test.
        script.Then([&](QWidget& modal) {
            auto* dialog = dynamic_cast<TfrmNewTranzit*>(&modal);
            ASSERT_NE(dialog, nullptr) << modal.metaObject()->className();
            // A recipient the dialog already proposes is kept; the code is typed only into a blank
            // field.
            if (dialog->ceRecipientCode->Text().trimmed().isEmpty())
                dialog->ceRecipientCode->SetText(QStringLiteral("T10DEP1"));
            dialog->btOk->click();
            // A dialog still visible after OK has refused its input. The failure is recorded
            // without returning, so that reject() still runs and the modal window does not hold up
            // the walk.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog stays open: " << Texts().join(QLatin1Char('/')).toStdString();
                dialog->reject();
            }
        });
        // Second step, for the edit window that follows the dialog: it notes the tab titles, adds
        // the archive, then checks and saves.
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, 900);
            auto* tabs = edit->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            ASSERT_NE(tabs, nullptr);
            for (int i = 0; i < tabs->count(); ++i)
                pages << tabs->tabText(i);
            auto* page = edit->findChild<TTranzitAnketaFATCA*>();
            ASSERT_NE(page, nullptr);
            // The answer to the file dialog has to be in place before the click that asks for it.
            dialogs.openFiles = {chosen};
            page->frmFiles->btAddFile->click();
            added = page->Files().Names();
            QApplication::processEvents();
            Picture(*edit, QStringLiteral("fatca-journey-page.png"));
            checked = CheckAndSave(*edit);
        });
        Trigger(window, "acCreateAnketaFATCA");
        // Read straight after the command: both steps must have run by the time Trigger returns.
        EXPECT_TRUE(script.Done()) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
        docId = LastDocId();
        // A last id no higher than the one noted before the command means that no document was
        // made, and the rest would work on an older one.
        ASSERT_GT(docId, before);
        // Counts through the current version of the document, so a registration row left on a
        // superseded version would not make up the expected 1.
        registrationRows = Scalar(QStringLiteral("select count(*) from tranzit_fatca_anketa a join tranzit_docs t on "
                                                 "t.tranzit_doc_id = a.tranzit_doc_id where t.doc_id = %1 and "
                                                 "t.is_current = 'Y'")
                                      .arg(docId))
                               .toInt();

        const int category = ListingCategory(docId);
        ASSERT_TRUE(ShowInList(window, docId, category)) << "category " << category;
        // SignedAndSent also fills sent with the package names, which the steps below depend on.
        statuses << SignedAndSent(window, docId, script, sent);
        // One "stored name>send name" pair for each file. Only the part up to ">" is compared at
        // the end, so the send name itself is left open.
        sendName = Column(QStringLiteral("select string_agg(f.file_name || '>' || d.sendfilename, ',') from "
                                         "tranzit_files_dtl d join files f on f.file_id = d.file_id join tranzit_docs t on "
                                         "t.tranzit_doc_id = d.tranzit_doc_id where t.doc_id = %1 and t.is_current = 'Y'")
                              .arg(docId));
        // Guards sent[0]; with no package or several, the size assertion further down ends the
        // walk.
        if (sent.size() == 1) {
            const QMap<QString, QByteArray> opened = OpenPackage(m_exchange.file(QStringLiteral("out/")) + sent[0]);
            entries = opened.keys();
            // entries already holds the outer names and now gains "outer/inner" ones. For an outer
            // file a.p7 the archive adds "a.p7/MC0001200000_FATCA_16_12_2026_10_30.zip", and the
            // final check looks at the end of the joined list, so the order matters.
            for (auto it = opened.cbegin(); it != opened.cend(); ++it) {
                // Each file of the package is signed by the participant's key.
                const QString signedFile = m_exchange.write(QStringLiteral("inner/signed.p7"), it.value());
                const QString content = m_exchange.file(QStringLiteral("inner/content.zip"));
                // Checks the signature against the test root and writes the signed content to
                // content.zip. The participant's certificate is passed along for a signature that
                // does not carry it, and -purpose any lifts the demand for a particular
                // certificate use. Both work files are overwritten on each pass.
                TestPki::openssl({QStringLiteral("cms"), QStringLiteral("-verify"), QStringLiteral("-binary"),
                                  QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"), signedFile,
                                  QStringLiteral("-CAfile"), TestPki::instance().cert(QStringLiteral("root2001")),
                                  QStringLiteral("-certfile"), TestPki::instance().cert(QStringLiteral("p2001")),
                                  QStringLiteral("-purpose"), QStringLiteral("any"), QStringLiteral("-out"), content});
                const QMap<QString, QByteArray> files = UnzippedEntries(content);
                for (auto f = files.cbegin(); f != files.cend(); ++f)
                {
                    entries << it.key() + QLatin1Char('/') + f.key();
                    // Compared by bytes, not by name, so a renamed or damaged archive is told
                    // apart from one sent intact.
                    if (f.value() == archive)
                        archiveSent = true;
                }
            }
        }

        // The depository's ticket for the package comes in.
        ASSERT_EQ(sent.size(), 1);
        // The ticket names the package just sent, so it can be built only after sending. The text
        // is encoded as UTF-8 to agree with its own declaration.
        const QByteArray receipt =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Batch_FATCA><receipt><package_name>%1"
                           "</package_name><create_date>2026-12-17 09:15:00</create_date><FATCA_reg_no>FR-77"
                           "</FATCA_reg_no><FATCA_reg_date>2026-12-17 00:00:00</FATCA_reg_date><FATCA_status>PFFI"
                           "</FATCA_status><CRS_status>FI</CRS_status><FATCA_response><response_code>DSGN</response_code>"
                           "<response_name>Присвоен статус</response_name><response_date>2026-12-17 09:00:00"
                           "</response_date><reason/><comment/></FATCA_response></receipt></Batch_FATCA>")
                .arg(sent[0])
                .toUtf8();
        // The package must lie in the incoming folder before the receive command runs.
        WriteDepositoryPackage(m_exchange.file(QStringLiteral("in/R0001.CRY")), {{QStringLiteral("ticket.xml"), receipt}});
        Trigger(window, "acReceiveDocs");
        // Looks at every version of the document, unlike the registration count. The ticket above
        // gives "Присвоен статус|PFFI"; a second ticket row would add a comma and another pair,
        // and the comparison would fail.
        tickets = Column(QStringLiteral("select string_agg(t.fatca_response_name || '|' || t.fatca_status, ',') from "
                                        "tranzit_fatca_ticket t join tranzit_docs d on d.tranzit_doc_id = t.tranzit_doc_id "
                                        "where d.doc_id = %1")
                             .arg(docId));

        // Opened again, the tickets page lists it and shows it.
        ASSERT_TRUE(ShowInList(window, docId, ListingCategory(docId)));
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, 700);
            auto* page = edit->findChild<TTranzitTicketFATCA*>();
            ASSERT_NE(page, nullptr);
            auto* tabs = edit->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            // The tickets page may be the tab itself or sit deeper inside it, so both cases select
            // the tab.
            for (int i = 0; tabs && i < tabs->count(); ++i)
                if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                    tabs->setCurrentIndex(i);
            QApplication::processEvents();
            Picture(*edit, QStringLiteral("fatca-journey-tickets.png"));
            // The preview is answered from its own loop.
            bool shown = false;
            // The click on btView does not return until the preview is closed, so the timer has to
            // be started first; it then fires within the preview's own event loop.
            QTimer watch;
            watch.setInterval(20);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                auto* preview = dynamic_cast<TfrmHTMLPreview*>(QApplication::activeModalWidget());
                // Ticks that come before the preview is visible, or after it was answered, do
                // nothing. Until it opens, the active modal widget is another window and the cast
                // gives null.
                if (shown || !preview || !preview->isVisible())
                    return;
                shown = true;
                viewed = QString::fromLatin1(preview->metaObject()->className());
                // The text is taken while the preview is still open, before reject() ends its
                // loop.
                viewedText = preview->Browser->toPlainText();
                preview->reject();
            });
            watch.start();
            page->frmTickets->btView->click();
            watch.stop();
            EXPECT_TRUE(shown);
            // Looked up once the preview has closed, since the viewed copy's folder is expected to
            // last no longer than the viewing.
            viewedCopyLeft = !QDir(StoreTempDir()).entryList({QStringLiteral("fatcaticket-*")}, QDir::Dirs).isEmpty();
            edit->reject();
        });
        Trigger(window, "acOpenDoc");
        // Waits up to 20 seconds for the step, so the check holds even if the command returns
        // before the window has been answered.
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 20000)) << Texts().join(QLatin1Char('/')).toStdString();
    });
    EXPECT_EQ(tickets, QStringLiteral("Присвоен статус|PFFI")) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_FALSE(viewed.isEmpty());
    EXPECT_TRUE(viewedText.contains(QStringLiteral("FR-77"))) << viewedText.toStdString();
    EXPECT_FALSE(viewedCopyLeft) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(pages.contains(QStringLiteral("Рег.форма"))) << pages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(added, QStringList{QStringLiteral("MC0001200000_FATCA_16_12_2026_10_30.zip")});
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(registrationRows, 1);
    // Signing must leave the document in SEND, with the send command next in the list; the status
    // after sending is not compared.
    EXPECT_TRUE(statuses.join(QLatin1Char(' ')).contains(QStringLiteral("acSignDoc:SEND acSendDoc:")))
        << statuses.join(QLatin1Char(' ')).toStdString() << "\n" << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(sent.size(), 1) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(archiveSent) << entries.join(QLatin1Char('/')).toStdString();
    // The signed file of the package holds the archive under its own name.
    EXPECT_TRUE(entries.join(QLatin1Char(' ')).endsWith(QStringLiteral("/MC0001200000_FATCA_16_12_2026_10_30.zip")))
        << entries.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(sendName.startsWith(QStringLiteral("MC0001200000_FATCA_16_12_2026_10_30.zip>"))) << sendName.toStdString();
}

} // namespace
