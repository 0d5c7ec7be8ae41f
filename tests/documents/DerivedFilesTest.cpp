// The extra attachment of an order and the new file document, on the database.
#include "documents/files/StoredFiles.h"
#include "documents/manager/DocManager.h"
#include "documents/ports/EditOrderRuler.h"

#include "DocManagerTestSupport.h"
#include "ErrorOf.h"
#include "fakes/FakeFileDialogs.h"
#include "fakes/FakeNewDocDialogs.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kXmlRefused = QStringLiteral("Вложение не может иметь расширение '.xml'");

class DerivedFilesTest : public CreatingDocManagerTest
{
protected:
    int NewOrder() { return AddOrder(QStringLiteral("EDIT"), ActiveDescriptor(QStringLiteral("26"))); }

    // The order's attachments: "name|type|packed" each, by file id.
    QString Attachments(int docId)
    {
        // The order's own XML hangs on the same relation ORDER_XML, so the file type XML_ADD is
        // what separates the attachment from it.
        return Column(QStringLiteral("select f.file_name || '|' || f.file_type || '|' || f.compressed from doc_file df "
                                     "join files f on f.file_id = df.file_id where df.doc_id = %1 "
                                     "and df.relation_type = 'ORDER_XML' and f.file_type = 'XML_ADD' order by f.file_id")
                          .arg(docId));
    }

    // The content of the order's attachment, unpacked.
    QByteArray AttachedBody(int docId)
    {
        // Unpacking goes through the working folder.
        QDir().mkpath(m_dir.file(QStringLiteral("work")));
        const QString target = m_dir.file(QStringLiteral("attached"));
        SaveDocFile(docId, QStringLiteral("ORDER_XML"), target, QStringLiteral("XML_ADD"), true, false);
        QFile file(target);
        // A file that cannot be opened reads as empty, which fails the comparison because the
        // tests attach only non-empty bodies.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Picks the file (written with the content) in the dialog and attaches it.
    void Attach(int docId, const QString& name, const QByteArray& content)
    {
        // The assignment replaces the previous choice, so one call stands for picking exactly one
        // file.
        fileDialogs.openFiles = {m_dir.write(QStringLiteral("in/") + name, content)};
        manager.AddND004Attach(docId);
    }

    FakeFileDialogs fileDialogs;
};

TEST_F(DerivedFilesTest, AnOrderKeepsOnePackedAttachmentBesideItsOwnXml)
{
    const int order = NewOrder();
    const int other = NewOrder();
    // The order's own XML, under the same relation.
    Exec(QStringLiteral("with f as (insert into files (file_name, file_type, file_body, compressed) "
                        "values ('order.xml', 'XML', 'x', 'N') returning file_id) "
                        "insert into doc_file (doc_id, relation_type, file_id) select %1, 'ORDER_XML', file_id from f")
             .arg(order));

    // An empty list of chosen files is how the dialog reports that it was cancelled.
    fileDialogs.openFiles.clear();
    manager.AddND004Attach(order);
    EXPECT_EQ(Attachments(order), QString()) << "cancelled";

    // The name holds .xml in the middle, but its last extension is zip, so it is accepted.
    Attach(order, QStringLiteral("scan.xml.zip"), "first");
    EXPECT_EQ(Attachments(order), QStringLiteral("scan.xml.zip|XML_ADD|Y"));
    EXPECT_EQ(AttachedBody(order), QByteArray("first"));

    Attach(order, QStringLiteral("letter.pdf"), "second");
    EXPECT_EQ(Attachments(order), QStringLiteral("letter.pdf|XML_ADD|Y"));
    EXPECT_EQ(AttachedBody(order), QByteArray("second"));
    // Counts the table files itself rather than the links, so a body that lost its link to the
    // order would still be counted. Two attachments in turn must leave a count of 1.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files where file_type = 'XML_ADD'")).toInt(), 1)
        << "the first attachment's row is reused, not left behind";

    EXPECT_EQ(Attachments(other), QString());
    // Replacing the attachment must not touch the order's own file, which differs from it only by
    // file type.
    EXPECT_EQ(Column(QStringLiteral("select f.file_name from doc_file df join files f on f.file_id = df.file_id "
                                    "where df.doc_id = %1 and f.file_type = 'XML'")
                         .arg(order)),
              QStringLiteral("order.xml"));
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(QLatin1Char('/')).toStdString();
}

TEST_F(DerivedFilesTest, AnXmlFileIsNoAttachmentWhateverTheCaseOfItsExtension)
{
    const struct
    {
        const char* name;
        bool refused;
    } cases[] = {{"order.XML", true}, {"order.xml", true}, {"order.Xml", true}, {"scan.xml.zip", false},
                 {"xml", false},      {"notes.txt", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int order = NewOrder();
        // The messages pile up over the cases, so each case is measured against the number shown
        // before it.
        const std::size_t shown = messages.Messages().size();
        Attach(order, QString::fromLatin1(c.name), "body");
        // A refused file must leave no trace on its new order, and an accepted one must be there.
        EXPECT_EQ(Attachments(order).isEmpty(), c.refused);
        if (c.refused) {
            // Stops the test when no message came, since the next lines read the last one.
            ASSERT_EQ(messages.Messages().size(), shown + 1);
            EXPECT_EQ(messages.Messages().back().text, kXmlRefused);
            EXPECT_EQ(messages.Messages().back().kind, TMessageKind::Warning);
        } else {
            EXPECT_EQ(messages.Messages().size(), shown);
        }
    }
    // Three of the six names are accepted: scan.xml.zip, xml, which has no dot and so no
    // extension, and notes.txt. Each went to an order of its own, so nothing was reused.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files where file_type = 'XML_ADD'")).toInt(), 3);
}

// A file document stays only when its window keeps it; otherwise the dialog
// undoes what it made (the row tying it to its type first) and the current
// document is the one before.
TEST_F(DerivedFilesTest, AFileDocumentStaysOnlyWhenItsWindowKeepsIt)
{
    // The ways the creation can end: kept, given up in the dialog, given up in the edit window, or
    // no edit window connected at all.
    enum class TWindow { Saved, DialogCancelled, WindowCancelled, Missing };
    const QString missing = QStringLiteral("Окно редактирования документов (TEditOrderRuler) не подключено к программе");
    const int type = ActiveDescriptor(QStringLiteral("EXT_FILE"));
    FakeNewDocDialogs dialogs;
    int created = -1;
    // Writes the same two rows a real file document has here, so that the rollback has something
    // to undo and the checks can look in the database.
    dialogs.create = [&] {
        created = AddDocument(QStringLiteral("FILES"));
        Exec(QStringLiteral("insert into document_file (doc_id, order_desc_id) values (%1, %2)").arg(created).arg(type));
        return created;
    };
    dialogs.rollback = [&](int docId) {
        Exec(QStringLiteral("delete from document_file where doc_id = %1").arg(docId));
        Exec(QStringLiteral("delete from documents where doc_id = %1").arg(docId));
    };
    const struct
    {
        const char* name;
        TWindow window;
    } cases[] = {{"saved", TWindow::Saved},
                 {"dialog cancelled", TWindow::DialogCancelled},
                 {"window cancelled", TWindow::WindowCancelled},
                 {"no edit window", TWindow::Missing}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that an id from the case before cannot satisfy the checks of this one.
        created = -1;
        dialogs.calls.clear();
        dialogs.cancel = c.window == TWindow::DialogCancelled;
        editWindow.calls.clear();
        // The document id is known only once the window opens, so the cancellation is marked from
        // inside the call.
        editWindow.whileOpen = [&](int docId) {
            if (c.window == TWindow::WindowCancelled)
                editWindow.cancelled = {docId};
        };
        if (c.window == TWindow::Missing)
            SetEditOrderRuler(nullptr);
        // An arbitrary earlier document, which must be current again whenever the new one is not
        // kept.
        SetCurrentDocID(5);
        bool answer = false;
        const QString error = ErrorOf([&] { answer = manager.CreateNewDoc(dtFiles, ttNone, dteOrder); });
        // ErrorOf has caught any exception by now, so the window is put back for the next case
        // even after a failure.
        SetEditOrderRuler(&editWindow);

        QStringList calls{QStringLiteral("NewFileDoc"), QStringLiteral("Execute")};
        // A missing window is treated like a cancelled one: the dialog had already made its rows,
        // so they are rolled back before the error reaches the caller.
        if (c.window == TWindow::WindowCancelled || c.window == TWindow::Missing)
            calls << QStringLiteral("Rollback %1").arg(created);
        EXPECT_EQ(dialogs.calls, calls);
        EXPECT_EQ(error, c.window == TWindow::Missing ? missing : QStringLiteral("(no error)"));
        // With no window the call throws and the answer is never assigned, so it is checked in the
        // other cases only.
        if (c.window != TWindow::Missing)
            EXPECT_TRUE(answer) << "whatever the dialog's outcome";
        const bool kept = c.window == TWindow::Saved;
        EXPECT_EQ(CurrentDocID(), kept ? created : 5);
        if (c.window == TWindow::DialogCancelled) {
            EXPECT_TRUE(editWindow.calls.isEmpty());
            // The checks below look at a document that reached the edit window, which did not
            // happen here.
            continue;
        }
        if (c.window != TWindow::Missing)
            EXPECT_EQ(editWindow.calls, QStringList{QStringLiteral("ViewOrderForm %1").arg(created)});
        // Looks at the row itself, since the recorded call alone would not prove that the document
        // is gone.
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents where doc_id = %1").arg(created)).toInt(), kept ? 1 : 0);
        if (kept)
            EXPECT_EQ(Scalar(QStringLiteral("select count(*) from s_change_log where doc_id = %1 and event_id = 'CREATEDOC'")
                                 .arg(created))
                          .toInt(),
                      1);
    }
}

} // namespace
