// A file document through InstallProgram(): made from the create menu, its
// one file attached on its page, checked and saved, finished, signed and
// sent over the exchange folders; the package carries the file.
#include "OrderJourney.h"

#include "mainwindow/neworder/NewFileDocDialog.h"
#include "pages/transit/FileDocList.h"
#include "pages/transit/FileDocView.h"

#include <QListWidget>

namespace {

// One Journey() run takes the document from the menu action to the exchange folder and collects
// what it sees in locals of the test, which are mostly compared after the run. Modal windows are
// answered by steps queued in a JourneyModalScript, so each step is queued before the action that
// opens its window. The fixture adds nothing to OrderJourney but a name of its own for the test.
class FileDocJourney : public OrderJourney
{
};

TEST_F(FileDocJourney, AFileDocumentTakesOneFileIsSavedSignedAndSent)
{
    const QString scan = Write(QStringLiteral("scan.txt"), "отсканированный документ");
    int docId = 0;
    QStringList pages;
    QStringList checked;
    QStringList statuses;
    QStringList sent;
    QStringList entries;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        SetExchangeFolders(m_exchange);
        ScopedDialogRunner runner(AnswerJourneyKeyPassword);
        // The highest id before the run; without it an older document could pass for the one made
        // here.
        const int before = LastDocId();
        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* dialog = dynamic_cast<TfrmNewFileDoc*>(&modal);
            ASSERT_NE(dialog, nullptr) << modal.metaObject()->className();
            dialog->ed_ORDER_T_ID->SetText(QStringLiteral("EXT_FILE"));
            // The text is set from code, so nobody leaves the field; the signal of leaving it is
            // emitted by hand.
            emit dialog->ed_ORDER_T_ID->CodeExit();
            dialog->btOk->click();
            // A refused OK leaves the dialog modal; Cancel ends it, so the run goes on to its
            // expectations instead of waiting.
            if (dialog->isVisible())
                dialog->btCancel->click();
        });
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            auto* tabs = edit->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            ASSERT_NE(tabs, nullptr);
            edit->resize(900, 600);
            for (int i = 0; i < tabs->count(); ++i)
                pages << tabs->tabText(i);
            auto* page = edit->findChild<TfrmFileDocView*>();
            ASSERT_NE(page, nullptr);
            // The page may be the tab's own widget or lie deeper inside it, so both cases are
            // looked for.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                    tabs->setCurrentIndex(i);
            QApplication::processEvents();
            // The answer to the file dialog has to be in place before the click that asks for it.
            dialogs.openFiles = {scan};
            page->btAddFile->click();
            QApplication::processEvents();
            // After one file the button is off: the page takes no second one.
            EXPECT_FALSE(page->btAddFile->isEnabled());
            Picture(*edit, QStringLiteral("file-doc-journey-filled.png"));
            checked = CheckAndSave(*edit);
        });
        Trigger(window, "acCreateNewFile");
        EXPECT_TRUE(script.Done()) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
        docId = LastDocId();
        // An ASSERT here leaves only the lambda; the expectations after Journey() still run.
        ASSERT_GT(docId, before);

        const int category = ListingCategory(docId);
        ASSERT_TRUE(ShowInList(window, docId, category)) << "category " << category;
        statuses << SignedAndSent(window, docId, script, sent);
        // sent[0] is read only when exactly one package went out; otherwise entries stays empty
        // and the last expectations report it.
        if (sent.size() == 1) {
            const QMap<QString, QByteArray> opened = OpenPackage(m_exchange.file(QStringLiteral("out/")) + sent[0]);
            entries = opened.keys();
        }
    });
    EXPECT_TRUE(pages.contains(QStringLiteral("Рег.форма"))) << pages.join(QLatin1Char('|')).toStdString();
    // The check of a file document finds nothing to tell; the window closed on OK (CheckAndSave).
    EXPECT_TRUE(checked.isEmpty() || checked == QStringList{QStringLiteral("Ошибок не обнаружено.")})
        << checked.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(QStringLiteral("select f.file_name || ' ' || f.compressed from doc_file df join files f on "
                                    "f.file_id = df.file_id where df.doc_id = %1 and df.relation_type = 'FILES'")
                         .arg(docId)),
              QStringLiteral("scan.txt Y"));
    // Each item is an action and the status after it, so the order of the whole chain is checked
    // too.
    EXPECT_EQ(statuses.join(QLatin1Char(' ')),
              QStringLiteral("acEditDone:CHECK acCheckDone:SIGN acSignDoc:SEND acSendDoc:SENT"));
    EXPECT_EQ(sent.size(), 1) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_FALSE(entries.isEmpty()) << statuses.join(QLatin1Char(' ')).toStdString();
}

} // namespace
