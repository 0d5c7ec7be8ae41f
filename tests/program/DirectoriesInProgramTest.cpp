// The directory windows through InstallProgram(): the main window's port
// names the directory rights and opens the directory window.
#include "../mainwindow/MainWindowTestSupport.h"

#include "core/data/DataSet.h"
#include "coreui/DialogRunner.h"
#include "directories/editors/DirectoryItemDeponent.h"
#include "directories/window/DirectoryForm.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "mainwindow/ports/Directories.h"
#include "mainwindow/settings/GlobalPropsForm.h"
#include "mainwindow/settings/GlobalPropsRules.h"
#include "program/InstallProgram.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class DirectoriesInProgram : public MainWindowDbTest
{
};

TEST_F(DirectoriesInProgram, TheMainWindowsPortOpensTheDirectoryWindow)
{
    // The calls to Directories() come after this one, since the installation puts the port behind
    // them in place. The recording message service follows it too, so that the test's answers
    // replace the program's own message boxes.
    InstallProgram();
    ScopedMessageService answers(messages);
    EXPECT_EQ(Directories().DirectoryTypeToStr(5), QStringLiteral("Deponents"));
    EXPECT_EQ(Directories().DirectoryTypeToStr(30), QStringLiteral("Intermediaries"));
    Exec(QStringLiteral("insert into currencies (currency_code, name) values ('ZZP', 'Программная')"));
    QStringList seen;
    // The runner receives each dialog in place of a user, and the number returned is the dialog's
    // result. A dialog of another class is rejected without a note, so the comparison of seen then
    // fails.
    ScopedDialogRunner runner([&](QDialog& dialog) {
        auto* form = dynamic_cast<TfrmDirectory*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        seen << form->windowTitle();
        // A row that is not found adds nothing, which leaves one entry in seen where two are
        // expected.
        if (form->DataSet()->Locate(QStringLiteral("currency_code"), QStringLiteral("ZZP")))
            seen << form->DataSet()->FieldByName(QStringLiteral("name")).AsString();
        form->btCancel->click();
        return form->result();
    });
    Directories().ShowDirectory(3);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Валюты [Только просмотр]"), QStringLiteral("Программная")}));
    // Counted once ShowDirectory() has returned: opening and cancelling the window must leave no
    // row in locks, whoever it belongs to.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from locks")).toInt(), 0) << "the lock is left";
}

// "Анкета" of the settings edits the participant's own row in the directories'
// participant editor, its code fixed, and OK writes it.
TEST_F(DirectoriesInProgram, TheSettingsParticipantButtonEditsTheOwnRowInTheParticipantEditor)
{
    InstallProgram();
    ScopedMessageService answers(messages);
    Exec(QStringLiteral("insert into persons (person_code, short_name, is_deponent) values ('OWN1', 'Старое имя', 'Y')"));
    QStringList seen;
    // The editor is modal: it is answered once it shows.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TfrmDirectoryItemDeponent*>(QApplication::activeModalWidget());
        // Another modal window would keep the click below from returning, so it is closed here and
        // the failure shows up in seen.
        if (!editor) {
            seen << QStringLiteral("no editor");
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        seen << editor->windowTitle() << (editor->edPersonCode->isEnabled() ? QStringLiteral("code editable")
                                                                             : QStringLiteral("code fixed"));
        editor->DataSource()->DataSet()->FieldByName(QStringLiteral("short_name")).SetAsString(QStringLiteral("Новое имя"));
        editor->btOk->click();
    });
    TGlobalPropsForm form(kAllSettingsPages, spGeneral, true);
    form.edOwnCode->setText(QStringLiteral("OWN1"));
    // The click returns only when the modal editor has closed. The timer set above fires inside
    // the editor's event loop, which is why it has to be started before this line.
    form.btAnket->click();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Депонент"), QStringLiteral("code fixed")}));
    // Read from the table and not from the editor's dataset, so an edit that was never posted
    // would fail.
    EXPECT_EQ(Scalar(QStringLiteral("select short_name from persons where person_code = 'OWN1'")).toString(),
              QStringLiteral("Новое имя"));
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('/').toStdString();
}

} // namespace
