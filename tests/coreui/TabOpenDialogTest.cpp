// The workstation's open-file dialog with its additional check box.
#include "coreui/DialogRunner.h"
#include "coreui/TabOpenDialog.h"

#include "TempDir.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>

#include <gtest/gtest.h>

namespace {

// The filter is a row of caption and mask pairs split by "|". Each pair becomes "caption (masks)"
// with ";" turned into a space, so "*.dbf;*.xml" ends up as "(*.dbf *.xml)" behind a caption that
// may have brackets of its own. A caption without a mask gives no filter.
TEST(TabOpenDialog, FiltersOfPairsBecomeNameFilters)
{
    struct Case {
        const char* filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"Поручения (*.xml, *.dbf)|*.dbf;*.xml|ZIP файлы (*.zip)|*.zip|Все файлы (*.*)|*.*",
         {QStringLiteral("Поручения (*.xml, *.dbf) (*.dbf *.xml)"), QStringLiteral("ZIP файлы (*.zip) (*.zip)"),
          QStringLiteral("Все файлы (*.*) (*.*)")}},
        {"Все файлы (*.*)|*.*", {QStringLiteral("Все файлы (*.*) (*.*)")}},
        {"", {}},
        {"Без масок", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TabOpenDialog::NameFilters(QString::fromUtf8(c.filter)), c.expected) << c.filter;
}

// file holds the full path the dialog is expected to return; its initializer uses dir, which
// therefore comes first.
class TabOpenDialogRun : public ::testing::Test
{
protected:
    TempDir dir;
    QString file = dir.write(QStringLiteral("order.xml"), "<order/>");
};

TEST_F(TabOpenDialogRun, TheCheckBoxShowsTheStateGivenAndReturnsTheUsers)
{
    TabOpenDialog od;
    od.Filter = QStringLiteral("Поручения (*.xml, *.dbf)|*.dbf;*.xml|Все файлы (*.*)|*.*");
    od.InitialDir = dir.path();
    od.FileMustExist = true;
    od.ShowAdditionalCheck = true;
    od.AdditionalCheckCaption = QStringLiteral("Подпись в отдельном файле");
    od.AdditionalCheckValue = true;
    QString caption, directory, nameFilter;
    bool shownTicked = false;
    // Starts as a mode other than the one expected, so the later check proves that FileMustExist
    // led to ExistingFile.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    ScopedDialogRunner runner([&](QDialog& dialog) {
        auto& fileDialog = static_cast<QFileDialog&>(dialog);
        QCheckBox* box = fileDialog.findChild<QCheckBox*>();
        // Without the box the handler cancels instead of using a null pointer, and the test then
        // stops at the ASSERT on Execute.
        if (box == nullptr)
            return int(QDialog::Rejected);
        caption = box->text();
        shownTicked = box->isChecked();
        // Cleared only after its state was read: true goes in, false has to come back in
        // AdditionalCheckValue.
        box->setChecked(false);
        directory = fileDialog.directory().absolutePath();
        nameFilter = fileDialog.selectedNameFilter();
        mode = fileDialog.fileMode();
        fileDialog.selectFile(QStringLiteral("order.xml"));
        return int(QDialog::Accepted);
    });

    ASSERT_TRUE(od.Execute());

    EXPECT_EQ(caption, QStringLiteral("Подпись в отдельном файле"));
    EXPECT_TRUE(shownTicked);
    EXPECT_EQ(directory, QDir(dir.path()).absolutePath());
    // No filter is chosen in the handler, so this is the first pair of Filter, selected from the
    // start.
    EXPECT_EQ(nameFilter, QStringLiteral("Поручения (*.xml, *.dbf) (*.dbf *.xml)"));
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_EQ(od.FileName, file);
    EXPECT_FALSE(od.AdditionalCheckValue);
}

TEST_F(TabOpenDialogRun, WithoutTheBoxOrWhenCancelledNothingChanges)
{
    TabOpenDialog od;
    od.FileName = file;
    od.AdditionalCheckValue = true;
    // Starts as true so that the check below fails if the handler never runs.
    bool hadBox = true;
    ScopedDialogRunner runner([&](QDialog& dialog) {
        hadBox = dialog.findChild<QCheckBox*>() != nullptr;
        return int(QDialog::Rejected);
    });

    EXPECT_FALSE(od.Execute());

    EXPECT_FALSE(hadBox);
    EXPECT_EQ(od.FileName, file);
    EXPECT_TRUE(od.AdditionalCheckValue);
}

} // namespace
