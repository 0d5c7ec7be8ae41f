// The main window's "Авто экспорт/импорт" as the program installs it: the
// command opens the automatic export/import window over the main window,
// with the window's flag set while it is shown.
#include "ProgramWalkSupport.h"

#include "documents/ports/DocExporters.h"
#include "exchange/windows/AutoExportImportForm.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace {

class AutoExportImportInProgramTest : public ProgramWalk
{
};

TEST_F(AutoExportImportInProgramTest, TheMenuCommandOpensTheWindow)
{
    Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname = 'OPERMODE';"
                        "insert into control (systemid, varname, varvalue) values ('SYS', 'OPERMODE', 'AUTOIE')"));
    QString title;
    bool flagWhileShown = false;
    bool ownedByMain = false;
    Walk([&](TfrmMain& window) {
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TAutoExportImportForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            title = form->windowTitle();
            flagWhileShown = AutoExportImportRunning();
            ownedByMain = form->parentWidget() == &window;
            form->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
        });
        Trigger(window, "acAutoExportImport");
    });
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('/').toStdString();
    EXPECT_EQ(title, QStringLiteral("Автоматический импорт / экспорт"));
    EXPECT_TRUE(flagWhileShown);
    EXPECT_TRUE(ownedByMain);
    EXPECT_FALSE(AutoExportImportRunning());
}

} // namespace
