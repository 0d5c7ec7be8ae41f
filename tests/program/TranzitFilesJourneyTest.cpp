// A transit document's covering letters through InstallProgram(): the
// document comes from the depository ("dep1") through the receive run with
// its covering letter, opens from the list, shows the letter on its files
// page, and the letter's view through its print form renders to a PDF that
// holds the letter's identifier.
#include "../import/CoveringLetter.h"
#include "OrderJourney.h"

#include "pages/transit/FileTranzitPage.h"

namespace {

class TranzitFilesJourney : public OrderJourney
{
};

TEST_F(TranzitFilesJourney, AReceivedDocumentShowsItsLetterWhoseViewPrintsItsIdentifier)
{
    TLetter letter;
    letter.LetterId = QStringLiteral("{7E1A-146-LETTER}");
    int doc = 0;
    QString shown;
    bool viewEnabled = false;
    QString printed;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        SetExchangeFolders(m_exchange);
        WriteDepositoryPackage(m_exchange.file(QStringLiteral("in/P0146.CRY")),
                               {{QStringLiteral("winf.xml"), letter.Xml()}, {QStringLiteral("data.txt"), "body"}});
        {
            ScopedDialogRunner runner([](QDialog& dialog) {
                if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
                    password->setText(kJourneyPassword);
                    return int(QDialog::Accepted);
                }
                return int(QDialog::Rejected);
            });
            Trigger(window, "acReceiveDocs");
        }
        doc = Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents where doc_type = 'TRANZIT'")).toInt();
        ASSERT_GT(doc, 0) << Texts().join(QLatin1Char('/')).toStdString();
        ASSERT_TRUE(ShowInList(window, doc, ListingCategory(doc)));
        QTest::qWait(400);

        const QString pdfFile = m_exchange.file(QStringLiteral("letter.pdf"));
        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1000, 700);
            auto* page = ShownPage<TfrmFileTranzit>(*edit);
            ASSERT_NE(page, nullptr);
            const int slot = static_cast<int>(TLetterSlot::Package);
            shown = page->edLetters[slot]->text();
            viewEnabled = page->btView[slot]->isEnabled();
            Picture(*edit, QStringLiteral("trzfiles-journey.png"));
            // The click runs from the edit window's own loop, as the user's
            // would, so its preview is answered from there.
            QTimer::singleShot(0, page->btView[slot], &QToolButton::click);
        });
        script.Then([&](QWidget& modal) {
            auto* preview = dynamic_cast<TfrmHTMLPreview*>(&modal);
            ASSERT_NE(preview, nullptr) << modal.metaObject()->className();
            THtml2Pdf pdf;
            pdf.Viewer = preview->Browser->document();
            pdf.Render(pdfFile);
            const QString keep = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
            if (!keep.isEmpty())
                QFile::copy(pdfFile, keep + QStringLiteral("/trzfiles-letter.pdf"));
            preview->reject();
        });
        // Back in the edit window, which the user leaves.
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->reject();
        });
        Trigger(window, "acOpenDoc");
        EXPECT_TRUE(script.Done()) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
        printed = PdfText(pdfFile);
    });
    EXPECT_EQ(shown, QStringLiteral("P0146"));
    EXPECT_TRUE(viewEnabled);
    EXPECT_TRUE(printed.contains(letter.LetterId)) << printed.toStdString();
}

} // namespace
