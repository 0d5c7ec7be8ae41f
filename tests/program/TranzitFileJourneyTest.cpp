// An untyped transit document's way through InstallProgram(): "Нетипизированный
// документ" of the create menu opens the new transit document dialog, which
// makes the document; two files are added on its "trz_stnd" page and saved;
// the document is signed with the test PKI and sent over the exchange
// folders, and the covering letter of the package keeps to its schema. The
// depository's receipt taken by the receive run shows on the page's delivery
// frame, and a file opened from the page is a copy gone with the document.
#include "OrderJourney.h"

#include "../import/CoveringLetter.h"
#include "documents/ports/DesktopOpener.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/transit/TrztFileInfoFrame.h"

#include <QRegularExpression>

#include "editing/window/OrderEditorFactory.h"
#include "import/dialogs/NewTranzitDialog.h"
#include "pages/transit/TranzitFileList.h"
#include "pages/transit/TranzitFilePage.h"
#include "pages/transit/TranzitFileTable.h"
#include "transit/CoveringLetterSchema.h"

namespace {

// Notes the copy it is given to show.
class TNotingOpener final : public IDesktopOpener
{
public:
    // Only the last path is kept and no outside program is started, so the test can later ask
    // whether that copy is still on disk.
    void Open(const QString& fileName) override { opened = fileName; }
    QString opened;
};

class TranzitFileJourney : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        // A skip or a fatal failure in the base SetUp() returns only from that function, so it has
        // to be asked for here; otherwise the two calls below would run on a fixture that was not
        // set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The users may make untyped documents.
        GrantTransitType(QStringLiteral("KVB0STND"));
        // The files page of transit documents is one this build lacks.
        LeaveOutUnbuiltPages(QStringLiteral("KVB0STND"));
    }

    // The text the check against COVERING_LETTER gives; empty when the letter conforms.
    QString LetterFault(const QByteArray& letter)
    {
        // The check takes file paths, so the schema and the letter are both written out first. It
        // reports a fault by throwing, and the catch turns that into text the final assertion can
        // print beside the letter.
        const QString xsd = m_exchange.write(QStringLiteral("COVERING_LETTER.xsd"), CoveringLetterSchema());
        const QString file = m_exchange.write(QStringLiteral("WINF.XML"), letter);
        try {
            CheckXMLFileAgainstXSD(file, xsd);
        } catch (const Exception& e) {
            return e.message();
        }
        return QString();
    }
};

TEST_F(TranzitFileJourney, AnUntypedDocumentIsMadeFromTheMenuGetsTwoFilesIsSignedAndSent)
{
    // The files lie in a "chosen" subfolder, while the page is expected to list them by bare name:
    // "chosen/письмо.txt" must show as "письмо.txt".
    const QString first = m_exchange.write(QStringLiteral("chosen/письмо.txt"), "текст письма");
    const QString second = m_exchange.write(QStringLiteral("chosen/приложение.pdf"), "%PDF-1.4 приложение");
    int docId = 0;
    int category = 0;
    QStringList pages;
    QStringList added;
    QStringList checked;
    QStringList statuses;
    QStringList sent;
    QStringList entries;
    // Starts as a text that is not empty: if no letter is ever read, the final check for an empty
    // fault fails instead of passing unnoticed.
    QString letterFault = QStringLiteral("(no letter)");
    QByteArray letter;
    QString delivery;
    QString shownDelivery;
    QStringList reopened;
    // Both flags start at the opposite of what is expected at the end, so a journey that stops
    // early fails on them.
    bool copyWhileOpen = false;
    bool copyAfterClose = true;
    // An ASSERT inside this lambda leaves only the lambda. The results are therefore collected in
    // the variables above, and the checks after Journey() still run on whatever was gathered.
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        SetExchangeFolders(m_exchange);
        int passwords = 0;
        // Answers the key password and turns down other dialogs it is handed. The count lets the
        // callback given to SignedAndSent() below check that the password was asked for exactly
        // once.
        ScopedDialogRunner runner([&](QDialog& dialog) {
            if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
                ++passwords;
                password->setText(kJourneyPassword);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });

        // Taken before the menu command, so that a larger id afterwards shows a document was
        // really made.
        const int before = LastDocId();
        JourneyModalScript script;
        // The steps are laid down before the command is triggered, because the command does not
        // return while its modal windows are open. They are answered in order: first the new
        // document dialog, then the edit window that follows it.
        script.Then([&](QWidget& modal) {
            auto* dialog = dynamic_cast<TfrmNewTranzit*>(&modal);
            ASSERT_NE(dialog, nullptr) << modal.metaObject()->className();
            Picture(*dialog, QStringLiteral("tranzit-journey-dialog.png"));
            dialog->ceRecipientCode->SetText(QStringLiteral("T10DEP1"));
            dialog->btOk->click();
            // A dialog that refuses OK would keep its modal loop running and hang the test, so the
            // failure is recorded with the messages shown and the dialog is closed by force.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog stays open: " << Texts().join(QLatin1Char('/')).toStdString();
                dialog->reject();
            }
        });
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, 900);
            auto* tabs = edit->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            ASSERT_NE(tabs, nullptr);
            for (int i = 0; i < tabs->count(); ++i)
                pages << tabs->tabText(i);
            auto* page = edit->findChild<TfrmTranzitFilePage*>();
            ASSERT_NE(page, nullptr);
            // The click asks for the files at once, so the answer must be in place before it.
            dialogs.openFiles = {first, second};
            page->frmFiles->btAddFile->click();
            added = page->Files().Names();
            QApplication::processEvents();
            Picture(*edit, QStringLiteral("tranzit-journey-page.png"));
            checked = CheckAndSave(*edit);
        });
        Trigger(window, "acCreateNewTranzitFile");
        EXPECT_TRUE(script.Done()) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
        docId = LastDocId();
        // Without a new id the steps below would sign and send some older document.
        ASSERT_GT(docId, before);

        category = ListingCategory(docId);
        ASSERT_TRUE(ShowInList(window, docId, category)) << "category " << category;
        statuses << SignedAndSent(window, docId, script, sent, [&] { EXPECT_EQ(passwords, 1); });
        // Only a single package is opened. With none or several, the letter stays empty and the
        // ASSERT on its identifier below ends the journey; the count itself is checked at the end.
        if (sent.size() == 1) {
            const QMap<QString, QByteArray> opened = OpenPackage(m_exchange.file(QStringLiteral("out/")) + sent[0]);
            entries = opened.keys();
            // The entry name is compared without regard to case, so "WINF.XML" and "winf.xml" are
            // both taken for the covering letter.
            for (auto it = opened.cbegin(); it != opened.cend(); ++it)
                if (it.key().compare(QLatin1String("WINF.XML"), Qt::CaseInsensitive) == 0) {
                    // Signed by the participant's key, as every file of the package.
                    ReadSignedXml(it.value(), m_exchange.file(QStringLiteral("winf.p7")),
                                  m_exchange.file(QStringLiteral("winf-content.xml")), letter);
                    letterFault = LetterFault(letter);
                }
        }

        // The depository's receipt for the letter comes in.
        const QString letterId = QRegularExpression(QStringLiteral("<LETTER_ID>([^<]+)</LETTER_ID>"))
                                     .match(QString::fromUtf8(letter))
                                     .captured(1);
        // Empty when no letter was read or it has no LETTER_ID; the receipt would then have
        // nothing to refer to.
        ASSERT_FALSE(letterId.isEmpty());
        // The receipt names the sent letter by its identifier and keeps that letter's direction:
        // the own code stays the sender and T10DEP1, entered in the dialog above, the recipient.
        // In the forwarded document of the next test the two stand the other way round.
        TLetter receipt;
        receipt.State = QStringLiteral("KVB_TO_ORIG");
        receipt.LetterId = letterId;
        receipt.Sender = kJourneyOwnCode;
        receipt.Recipient = QStringLiteral("T10DEP1");
        WriteDepositoryPackage(m_exchange.file(QStringLiteral("in/R0001.CRY")),
                               {{QStringLiteral("winf.xml"), receipt.Xml()}});
        Trigger(window, "acReceiveDocs");
        // Joins the receipt's number and day into one value such as "555|04.12.2026". concat_ws
        // skips nulls, so a missing time would leave "555" without the bar and fail the
        // comparison.
        delivery = Column(QStringLiteral("select concat_ws('|', kvb_letter_id, to_char(kvb_recept_time, 'DD.MM.YYYY')) "
                                         "from tranzit_docs where doc_id = %1 and is_current = 'Y'")
                              .arg(docId));

        // Opened again, the page shows the receipt; a file opens as a copy of its own.
        TNotingOpener opener;
        IDesktopOpener* previous = SetDesktopOpener(&opener);
        ASSERT_TRUE(ShowInList(window, docId, category));
        // The same script goes on with a third step, its first two being used up by the creation.
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            auto* page = edit->findChild<TfrmTranzitFilePage*>();
            ASSERT_NE(page, nullptr);
            // Joined with the same bar as the value read from the database. It is compared by its
            // beginning only, so the field may show more after the day.
            shownDelivery = page->frmKVB->edLetterId->text() + QLatin1Char('|') + page->frmKVB->edDelivTime->text();
            reopened = page->Files().Names();
            page->frmFiles->Select({0});
            page->frmFiles->btOpenFile->click();
            // Looked at while the edit window is still open, and again after it has closed. Both
            // are needed: had no file been opened, the path would be empty and the later "gone"
            // check would pass by itself.
            copyWhileOpen = QFile::exists(opener.opened);
            edit->reject();
        });
        // The open command works on the list's current document, which changes only once the
        // cursor has rested.
        QTest::qWait(400);
        Trigger(window, "acOpenDoc");
        EXPECT_TRUE(script.Done()) << Texts().join(QLatin1Char('/')).toStdString();
        copyAfterClose = QFile::exists(opener.opened);
        SetDesktopOpener(previous);
    });
    // value(0) gives an empty string for an empty list, so a window that never opened fails here
    // without an out-of-range access.
    EXPECT_EQ(pages.value(0), QStringLiteral("Рег.форма")) << pages.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(added, (QStringList{QStringLiteral("письмо.txt"), QStringLiteral("приложение.pdf")}));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    // Sorted by name, so the order of the rows does not matter: "письмо.txt" comes before
    // "приложение.pdf", as "и" precedes "р".
    EXPECT_EQ(Column(QStringLiteral("select string_agg(f.file_name, ',' order by f.file_name) from doc_file df join files f "
                                    "on f.file_id = df.file_id where df.relation_type = 'TRNZT_FILE' and df.doc_id = %1")
                         .arg(docId)),
              QStringLiteral("письмо.txt,приложение.pdf"));
    // Signing must have led to SEND before sending began; the status after sending is left open
    // here.
    EXPECT_TRUE(statuses.join(QLatin1Char(' ')).contains(QStringLiteral("acSignDoc:SEND acSendDoc:")))
        << statuses.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(sent.size(), 1) << sent.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(letterFault.toStdString(), std::string()) << entries.join(QLatin1Char('/')).toStdString() << "\n" << letter.toStdString();
    EXPECT_EQ(delivery, QStringLiteral("555|04.12.2026")) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(shownDelivery.startsWith(QStringLiteral("555|04.12.2026"))) << shownDelivery.toStdString();
    EXPECT_EQ(reopened, added);
    EXPECT_TRUE(copyWhileOpen);
    EXPECT_FALSE(copyAfterClose);
}

// A participant's untyped document forwarded by the depository: the receive
// run makes it, and it opens on its page with the file it came with.
TEST_F(TranzitFileJourney, AReceivedUntypedDocumentOpensOnItsPageWithItsFile)
{
    QDir().mkpath(m_exchange.file(QStringLiteral("in")));
    QDir().mkpath(m_exchange.file(QStringLiteral("out")));
    TLetter forwarded;
    forwarded.Sender = QStringLiteral("T10DEP1");
    forwarded.Recipient = kJourneyOwnCode;
    // "data.txt" is the entry's name inside the package and must match the one written below;
    // "отчет.txt" is the name the document's file is expected to carry on the page.
    forwarded.Docs = {TLetterDoc{QStringLiteral("data.txt"), QStringLiteral("TRZT"), QString(), QString(),
                                 QStringLiteral("отчет.txt")}};
    WriteDepositoryPackage(m_exchange.file(QStringLiteral("in/P0001.CRY")),
                           {{QStringLiteral("winf.xml"), forwarded.Xml()}, {QStringLiteral("data.txt"), "текст"}});
    int received = 0;
    QString pageId;
    QStringList files;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        // Sets the exchange up by single parameters: packages go out to "out" and are taken from
        // "in", where the forwarded one already waits.
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        ScopedDialogRunner runner(AnswerJourneyKeyPassword);
        const int before = LastDocId();
        Trigger(window, "acReceiveDocs");
        // Stays 0 when the highest id has not grown, so that an older document is not taken for
        // the received one.
        received = LastDocId() > before ? LastDocId() : 0;
        ASSERT_GT(received, 0) << Texts().join(QLatin1Char('/')).toStdString();
        ASSERT_TRUE(ShowInList(window, received, ListingCategory(received)));
        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            auto* page = edit->findChild<TfrmTranzitFilePage*>();
            ASSERT_NE(page, nullptr);
            // The identifier is read from the page that was found and compared after the walk, to
            // show that the received type led to the page meant for it.
            pageId = page->UID;
            files = page->Files().Names();
            edit->reject();
        });
        QTest::qWait(400);
        Trigger(window, "acOpenDoc");
        EXPECT_TRUE(script.Done()) << Texts().join(QLatin1Char('/')).toStdString();
    });
    EXPECT_EQ(pageId, QStringLiteral("trz_stnd"));
    EXPECT_EQ(files, QStringList{QStringLiteral("отчет.txt")});
}

} // namespace
