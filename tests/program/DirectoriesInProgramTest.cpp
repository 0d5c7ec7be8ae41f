// The directory windows through InstallProgram(): the main window's port
// names the directory rights and opens the directory window.
#include "../mainwindow/MainWindowTestSupport.h"

#include "core/data/DataSet.h"
#include "coreui/DialogRunner.h"
#include "directories/window/DirectoryForm.h"
#include "mainwindow/ports/Directories.h"
#include "program/InstallProgram.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class DirectoriesInProgram : public MainWindowDbTest
{
};

TEST_F(DirectoriesInProgram, TheMainWindowsPortOpensTheDirectoryWindow)
{
    InstallProgram();
    ScopedMessageService answers(messages);
    EXPECT_EQ(Directories().DirectoryTypeToStr(5), QStringLiteral("Deponents"));
    EXPECT_EQ(Directories().DirectoryTypeToStr(30), QStringLiteral("Intermediaries"));
    Exec(QStringLiteral("insert into currencies (currency_code, name) values ('ZZP', 'Программная')"));
    QStringList seen;
    ScopedDialogRunner runner([&](QDialog& dialog) {
        auto* form = dynamic_cast<TfrmDirectory*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        seen << form->windowTitle();
        if (form->DataSet()->Locate(QStringLiteral("currency_code"), QStringLiteral("ZZP")))
            seen << form->DataSet()->FieldByName(QStringLiteral("name")).AsString();
        form->btCancel->click();
        return form->result();
    });
    Directories().ShowDirectory(3);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Валюты [Только просмотр]"), QStringLiteral("Программная")}));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from locks")).toInt(), 0) << "the lock is left";
}

} // namespace
