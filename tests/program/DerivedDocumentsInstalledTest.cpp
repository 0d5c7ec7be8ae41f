// The documents made from others, through the program as InstallProgram()
// installs it and the main window open offscreen.
#include "ProgramWalkSupport.h"

#include "mainwindow/neworder/NewFileDocDialog.h"
#include "pages/transit/FileDocView.h"

#include "EditWindowAnswers.h"

#include <QPushButton>
#include <QToolButton>
#include <QTimer>

namespace {

class DerivedDocumentsInstalled : public ProgramWalk
{
protected:

    // Makes the document the list's current one in the category; True when it is.
    static bool Select(TfrmMain& window, int docId, int categoryId)
    {
        TfrmMainView* view = window.ActiveListView();
        if (!view)
            return false;
        view->SetPosition(docId, categoryId);
        QTest::qWait(400); // the cursor rests: the document's commands follow it
        return view->CurrentDocID() == docId;
    }
};

// Answers the new file document dialog with OK as soon as it is shown; one
// that stays open (its OK refused) is cancelled, its warning already recorded.
void AnswerNewFileDoc(QString& caption, int attempts = 500)
{
    QTimer::singleShot(10, [&caption, attempts] {
        auto* dialog = dynamic_cast<TfrmNewFileDoc*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (attempts > 0)
                AnswerNewFileDoc(caption, attempts - 1);
            return;
        }
        caption = dialog->windowTitle();
        dialog->btOk->click();
        if (dialog->isVisible())
            dialog->btCancel->click();
    });
}

TEST_F(DerivedDocumentsInstalled, FileDocumentsAndAttachmentsThroughTheMainWindow)
{
    // The program's edit window opens each new document; OK keeps it.
    EditWindowAnswers editWindow;

    // An order that carries an attachment: an ISO order of type ND004 in editing.
    const int nd004 = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                            "doc_read, user_created) values (current_date, 'ORDER', 'A-1', 'EDIT', "
                                            "'WORK', 'N', 'Y') returning doc_id"))
                          .toInt();
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, contr_d_id, createdate) select %1, min(order_desc_id), "
                        "'A-1', current_date from order_descriptors where order_type_id = 'ND004' and isactive = 'Y'")
             .arg(nd004));
    const QString attachment = Write(QStringLiteral("scan.pdf"), "%PDF attachment");
    // A file document is saved only with its file: the user adds one on its page.
    const QString scanned = Write(QStringLiteral("letter.txt"), "scanned letter");
    editWindow.whileOpen = [&](TfrmEditOrder& edit) {
        if (auto* page = edit.findChild<TfrmFileDocView*>()) {
            dialogs.openFiles = {scanned};
            page->btAddFile->click();
        }
    };
    const int before = LastDocId();
    QString caption;
    int fileDoc = 0;
    bool fileDocListed = false;
    bool orderSelected = false;
    int beforeCurrency = 0;
    Walk([&](TfrmMain& window) {
        AnswerNewFileDoc(caption);
        Trigger(window, "acCreateNewFile");
        fileDoc = LastDocId() > before ? LastDocId() : 0;
        if (fileDoc) {
            const QString type = Scalar(QStringLiteral("select od.order_type_id from document_file f join "
                                                       "order_descriptors od on od.order_desc_id = f.order_desc_id "
                                                       "where f.doc_id = %1")
                                            .arg(fileDoc))
                                     .toString();
            fileDocListed = Select(window, fileDoc, CategoryOf(QStringLiteral("FILES"), type));
        }

        orderSelected = Select(window, nd004, CategoryOf(QStringLiteral("ORDER"), QStringLiteral("ND004")));
        dialogs.openFiles = {attachment};
        Trigger(window, "acAddAttachment");

        // Hidden from the menu, the command still runs as the automation calls it.
        beforeCurrency = LastDocId();
        Trigger(window, "acCreateCurrencyControl");
    });
    EXPECT_EQ(caption, QStringLiteral("Подготовка прочего документа"));
    ASSERT_GT(fileDoc, 0) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select d.doc_type || ' ' || d.doc_status || ' ' || (select count(*) from "
                                    "document_file f where f.doc_id = d.doc_id) || ' ' || (select count(*) from "
                                    "s_change_log l where l.doc_id = d.doc_id and l.event_id = 'CREATEDOC') "
                                    "from documents d where d.doc_id = %1")
                         .arg(fileDoc))
                  .toString(),
              QStringLiteral("FILES EDIT 1 1"));
    EXPECT_EQ(editWindow.calls.value(0), QStringLiteral("ViewOrderForm %1").arg(fileDoc));
    EXPECT_TRUE(fileDocListed);

    EXPECT_TRUE(orderSelected);
    EXPECT_EQ(Column(QStringLiteral("select f.file_name || ' ' || df.relation_type from doc_file df join files f on "
                                    "f.file_id = df.file_id where df.doc_id = %1 and f.file_type = 'XML_ADD'")
                         .arg(nd004)),
              QStringLiteral("scan.pdf ORDER_XML"));

    // The currency-control document: a KVB0STND transit document to the
    // depository's currency controller, opened for editing.
    const int currencyDoc = LastDocId();
    ASSERT_GT(currencyDoc, beforeCurrency) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select d.doc_type || ' ' || d.doc_status || ' ' || od.order_type_id || ' ' || "
                                    "t.recipient_code || ' ' || t.currency_control from documents d join tranzit_docs t "
                                    "on t.doc_id = d.doc_id and t.is_current = 'Y' join order_descriptors od on "
                                    "od.order_desc_id = t.order_desc_id where d.doc_id = %1")
                         .arg(currencyDoc))
                  .toString(),
              QStringLiteral("TRANZIT EDIT KVB0STND KVB000MOS000 Y"));
    EXPECT_EQ(editWindow.calls.value(1), QStringLiteral("ViewOrderForm %1").arg(currencyDoc));
    // The file document, given its file, and the transit document were saved
    // by OK without a word.
    EXPECT_EQ(MessageTexts(), QStringList{});
    EXPECT_TRUE(editWindow.leftOpen.isEmpty());
}

} // namespace
