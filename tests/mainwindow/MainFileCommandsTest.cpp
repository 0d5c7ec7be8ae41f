// The main window's commands that open, save and relate documents, on the
// current database.
#include "core/data/DBLib.h"
#include "core/settings/ParamStores.h"
#include "documents/files/StoredFiles.h"
#include "mainwindow/actions/ActionList.h"
#include "mainwindow/actions/ActionTable.h"
#include "mainwindow/actions/DocumentFileSteps.h"
#include "mainwindow/actions/DocumentSteps.h"
#include "mainwindow/actions/MainCommands.h"

#include "MainWindowTestSupport.h"
#include "fakes/FakeCommandHost.h"
#include "fakes/FakeDocumentSteps.h"
#include "../documents/fakes/FakeFileDialogs.h"

#include <QDir>

namespace {

class MainFileCommands : public MainWindowDbTest
{
protected:
    void SetUp() override
    {
        MainWindowDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only ends that function, so it has to be asked
        // about here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The program's TempDir setting points into the test's own directory, and the folder is
        // created at once so that it exists before a command runs.
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_dir.file(QStringLiteral("work")));
        QDir().mkpath(m_dir.file(QStringLiteral("work")));
        commands.SetFileSteps(&fileSteps);
    }

    void Run(const char* name, int currentDoc)
    {
        steps.SetCurrentDocID(currentDoc);
        commands.Execute(*FindActionDef(name));
    }

    // Reads the status from the documents row itself, so a test sees what a command wrote and not
    // what some object remembers.
    QString Status(int docId)
    {
        return Scalar(QStringLiteral("select doc_status from documents where doc_id = %1").arg(docId)).toString();
    }

    // Parent of the action list, declared before it so that it is destroyed after it.
    QObject owner;
    TActionList actions{&owner};
    FakeCommandHost host;
    FakeDocumentSteps steps;
    TDocumentModelFileSteps fileSteps;
    TMainCommands commands{actions, host, steps};
    // Answers the file dialogs: saveName is the name the user would pick, and an empty one stands
    // for a cancelled save.
    FakeFileDialogs dialogs;
};

// A linked report asks the edit window for its order: here, without the
// program's window, the stand-in names that order (the window opening it is
// walked through the program, tests/program/OpeningDocumentsInProgramTest.cpp).
TEST_F(MainFileCommands, AReportWithoutALinkedOrderSaysSoAndALinkedOneOpensTheOrder)
{
    const int report = AddDocument(QStringLiteral("REPORT"), QStringLiteral("RCVD"));
    Exec(QStringLiteral("insert into reports (doc_id, out_form) values (%1, 'XX001')").arg(report));
    Run("acReportToOrder", report);
    // The whole list is compared, so this also proves that no second message appeared.
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Отчет не связан ни с одним поручением.")});
    const int order = AddDocument(QStringLiteral("ORDER"), QStringLiteral("RCVD"));
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, %2)")
             .arg(order)
             .arg(ActiveDescriptor(QStringLiteral("26"))));
    // The link is nothing but order_doc_id in the report's row. The same report run again now
    // takes the other path.
    Exec(QStringLiteral("update reports set order_doc_id = %1 where doc_id = %2").arg(order).arg(report));
    Run("acReportToOrder", report);
    // Messages pile up over the test, so the second run's text is the last one.
    EXPECT_EQ(MessageTexts().last(), QStringLiteral("Поручение № %1:\rОкно редактирования документов "
                                                    "(TEditOrderRuler) не подключено к программе")
                                         .arg(order));
}

TEST_F(MainFileCommands, SavingAnEditDocumentMovesItToExportOnlyWhileTheSettingSaysYes)
{
    const QString source = m_dir.write(QStringLiteral("file.txt"), "content");
    dialogs.saveName = m_dir.file(QStringLiteral("saved.txt"));
    struct Case
    {
        const char* setting;
        const char* status;
        const char* after;
    };
    // Both conditions are needed for the move. YES with EDIT gives EXPORT, NO with EDIT stays
    // EDIT, and YES with CHECK stays CHECK because only a document in EDIT is moved.
    for (const Case& c : {Case{"YES", "EDIT", "EXPORT"}, Case{"NO", "EDIT", "EDIT"}, Case{"YES", "CHECK", "CHECK"}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.setting), QLatin1String(c.status)).toStdString());
        // The setting lives in the database and would carry over from the case before, so each
        // case writes its own.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("USEEXPORT"), QString::fromLatin1(c.setting));
        const int docId = AddDocument(QStringLiteral("FILES"), QString::fromLatin1(c.status));
        // Every case stores the file anew and ties it to its own new document through doc_file, so
        // no case sees a status left by another.
        const int fileId = AddToFiles(source, QStringLiteral("FILES"), false, false);
        Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'FILES')").arg(docId).arg(fileId));
        Run("acSaveToFile", docId);
        EXPECT_EQ(Status(docId), QString::fromLatin1(c.after));
    }
    // A cancelled save leaves the status alone.
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("USEEXPORT"), QStringLiteral("YES"));
    dialogs.saveName.clear();
    // The setting is YES and the status EDIT, the very pair that led to EXPORT above, so only the
    // cancelled dialog can explain an unchanged status.
    const int cancelled = AddDocument(QStringLiteral("FILES"), QStringLiteral("EDIT"));
    const int fileId = AddToFiles(source, QStringLiteral("FILES"), false, false);
    Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'FILES')").arg(cancelled).arg(fileId));
    Run("acSaveToFile", cancelled);
    EXPECT_EQ(Status(cancelled), QStringLiteral("EDIT"));
}

// The program without its edit window: opening an order says so, naming the
// order, and the command still ends with its after-step.
TEST_F(MainFileCommands, OpeningAnOrderWithoutTheEditWindowSaysSoNamingTheOrder)
{
    const int order = AddDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"));
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, %2)")
             .arg(order)
             .arg(ActiveDescriptor(QStringLiteral("26"))));
    Run("acOpenDoc", order);
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Поручение № %1:\rОкно редактирования документов "
                                                         "(TEditOrderRuler) не подключено к программе")
                                              .arg(order)});
    // Looks for one entry among the host's recorded calls, so other calls before or after it do
    // not matter.
    EXPECT_TRUE(host.calls.contains(QStringLiteral("Timer on")));
}

// The model's title of a document: its kind as doc_types describes it and its
// number; its id when it cannot be read.
TEST_F(MainFileCommands, ADocumentIsTitledByItsKindAndNumber)
{
    TDocumentModelSteps model;
    // The ORDER row may already be there, so the insert turns into an update of its description.
    // The FILES row is removed to force the general word for a kind that has no description.
    Exec(QStringLiteral("insert into doc_types (doc_type, description, filtered) values ('ORDER', 'Поручение', 1) "
                        "on conflict (doc_type) do update set description = excluded.description;"
                        "delete from doc_types where doc_type = 'FILES'"));
    const int order = AddDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"), QStringLiteral("WORK"),
                                  QStringLiteral("N-15"));
    const int file = AddDocument(QStringLiteral("FILES"), QStringLiteral("EDIT"), QStringLiteral("WORK"),
                                 QStringLiteral("F-2"));
    EXPECT_EQ(model.DocumentTitle(order), QStringLiteral("Поручение № N-15"));
    EXPECT_EQ(model.DocumentTitle(file), QStringLiteral("Документ № F-2")) << "a kind without its description";
    // An id far beyond the two documents just added, so no row answers to it.
    EXPECT_EQ(model.DocumentTitle(order + 1000), QStringLiteral("Документ (doc_id = %1)").arg(order + 1000));
}

TEST_F(MainFileCommands, LoadingAndErasingNeedTheirRights)
{
    for (const char* name : {"acLoadFromFile", "acEraseDoc"}) {
        SCOPED_TRACE(name);
        // No document is current (id 0) and the test grants no rights, yet the answer is about
        // rights: that check comes ahead of anything that needs a document.
        Run(name, 0);
        EXPECT_EQ(MessageTexts().last(), QStringLiteral("У Вас нет прав для совершения этой операции."));
    }
    // The refusal has to come before a file dialog opens, otherwise the user would choose a file
    // for nothing.
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

} // namespace
