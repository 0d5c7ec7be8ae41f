// A transit document signed from the main window's list as the program
// installs it: the document manager hands it to the transit processor, which
// signs its file with the participant's key, and the document reaches SEND;
// taken back, it returns to EDIT with its file unsigned.
#include "KeyedProgramWalk.h"

#include "coreui/DialogRunner.h"
#include "documents/files/StoredFiles.h"
#include "documents/rows/ChangeLog.h"
#include "documents/transit/TranzitCreation.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace {

// Goes both into the control table as OWN_CODE and into the document as its originator, so the
// participant and the document's sender are the same.
const QString kOwnCode_TranzitSigningInProgramTest = QStringLiteral("MC0001200000");
// The key profile is made with this password and the dialog is answered with it; the two must
// agree or the key does not open.
const QString kPassword_TranzitSigningInProgramTest = QStringLiteral("ключ-1");

class TranzitSigningInProgramTest : public KeyedProgramWalk
{
protected:
    void SetUp() override
    {
        KeyedProgramWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MakeKeyProfile(m_keys, kPassword_TranzitSigningInProgramTest,
                       {QStringLiteral("root2001"), QStringLiteral("ca2012"), QStringLiteral("p2001")},
                       {QStringLiteral("ca2012"), QStringLiteral("root2001")});
        // The two settings are deleted first, so each is left with just the value given here. The
        // right is added only if the group lacks it, so a database that already grants it gets no
        // second row. If the group or the document type is not found, the select yields no row and
        // nothing is granted, without an error.
        Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname in ('OWN_CODE', 'CRL_UPDATE_MODE');"
                            "insert into control (systemid, varname, varvalue) values ('SYS', 'OWN_CODE', '%1'), "
                            "('SYS', 'CRL_UPDATE_MODE', '0');"
                            "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
                            "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' "
                            "and r.doc_type = 'TRANZIT' and r.order_type_id = 'KVB0STND' and not exists (select 1 from "
                            "s_users_doc_rights x where x.group_id = g.group_id and x.doc_type_code_rec_id = r.rec_id)")
                 .arg(kOwnCode_TranzitSigningInProgramTest));
    }

    // Gives the lowest category that holds this document type, or 0 when none does; the test stops
    // on 0, since the list could not be positioned on the document.
    int Category()
    {
        return Scalar(QStringLiteral("select coalesce(min(cc.doc_category_id), 0) from doc_category_doc_type_codes cc "
                                     "join doc_type_code_reference r on r.rec_id = cc.doc_type_code_rec_id "
                                     "where r.doc_type = 'TRANZIT' and r.order_type_id = 'KVB0STND'"))
            .toInt();
    }

    TempDir m_files;
};

TEST_F(TranzitSigningInProgramTest, SigningFromTheListReachesSendWithTheFileSigned)
{
    const int category = Category();
    ASSERT_GT(category, 0);
    int docId = 0;
    int fileId = 0;
    QStringList statuses;
    Walk([&](TfrmMain& window) {
        // The document is made by direct calls, without the dialog, so the test starts at signing
        // and does not depend on the creation windows.
        TNewTranzitDoc doc;
        doc.RecipientCode = QStringLiteral("MC0002300000");
        doc.OriginatorCode = kOwnCode_TranzitSigningInProgramTest;
        doc.OrderType = QStringLiteral("KVB0STND");
        doc.Envelope = etOpen;
        doc.DateText = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        doc.Number = QStringLiteral("T-1");
        docId = CreateTranzitDoc(doc).DocId;
        // The history page, which the descriptor is switched to below, reads the document's
        // creator from this entry.
        AddChangeLog(docId, LoggedInUserId(), QLatin1String(ChangeLogEvent::CreateDoc));
        // The transit pages are not built yet, and a document with a page the
        // program lacks never passes its check: the descriptor shows one page
        // the program has, so that signing reaches the transit processor.
        Exec(QStringLiteral("delete from order_views where order_desc_id = (select order_desc_id from tranzit_docs where "
                            "doc_id = %1 and is_current = 'Y') and page_number > (select min(v.page_number) from "
                            "order_views v where v.order_desc_id = order_views.order_desc_id);"
                            "update order_views set editor_uid = 'history' where order_desc_id = (select order_desc_id "
                            "from tranzit_docs where doc_id = %1 and is_current = 'Y')")
                 .arg(docId));
        const QString path = m_files.write(QStringLiteral("письмо.txt"), "текст письма");
        fileId = AddToFiles(path, QStringLiteral("TRZT"), false, true);
        // Ties the file to the document under the relation its attached files are stored with, and
        // puts the document straight into SIGN, so that no separate check has to be run before the
        // signing command.
        Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'TRNZT_FILE');"
                            "update documents set doc_status = 'SIGN' where doc_id = %1")
                 .arg(docId)
                 .arg(fileId));
        TfrmMainView* view = window.ActiveListView();
        ASSERT_NE(view, nullptr);
        view->SetPosition(docId, category);
        QTest::qWait(400); // the cursor rests: the document becomes current
        // The commands act on the current document, so it is made sure of first; otherwise the
        // signing could hit another one or none.
        ASSERT_EQ(view->CurrentDocID(), docId);

        // Must be in place before the command, which asks for the password while it runs. Another
        // dialog is rejected, so an unexpected question shows up as a wrong status rather than as
        // a test that hangs.
        ScopedDialogRunner runner([](QDialog& dialog) {
            if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
                password->setText(kPassword_TranzitSigningInProgramTest);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        Trigger(window, "acSignDoc");
        // Read before the rollback, as the status is overwritten by it. The document began in
        // SIGN, yet taking it back must lead to EDIT, not to the status it was signed from.
        statuses << Column(QStringLiteral("select doc_status from documents where doc_id = %1").arg(docId));
        QTest::qWait(400);
        Trigger(window, "acRollback");
        statuses << Column(QStringLiteral("select doc_status from documents where doc_id = %1").arg(docId));
    });

    // Compared as a whole list, so a walk that stopped before either status was read fails here
    // too, with the messages shown.
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("SEND"), QStringLiteral("EDIT")}))
        << MessageTexts().join(QLatin1Char('/')).toStdString();
    // The signature was stored with the file and is gone again after taking back.
    EXPECT_EQ(Column(QStringLiteral("select count(*) from s_change_log where doc_id = %1 and event_id = 'SIGN'").arg(docId)),
              QStringLiteral("1"));
    // A null signature alone would also fit a file that was never signed. Together with the one
    // SIGN entry counted above, which the rollback leaves in the log, it shows that the signature
    // was taken off.
    EXPECT_EQ(Column(QStringLiteral("select (file_sign is null) from files where file_id = %1").arg(fileId)),
              QStringLiteral("true"));
    // Taking the document back must also leave no detail row for the file.
    EXPECT_EQ(Column(QStringLiteral("select count(*) from tranzit_files_dtl where file_id = %1").arg(fileId)),
              QStringLiteral("0"));
}

} // namespace
