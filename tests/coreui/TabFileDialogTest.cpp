// The open and save dialogs' code page choice and extra check box.
#include "coreui/DialogRunner.h"
#include "coreui/TabOpenDialog.h"
#include "coreui/TabSaveDialog.h"

#include "TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Look finds the extras by these object names, so they must equal the names the dialogs give their
// child widgets. With a different name findChild returns null and the part is recorded as absent.
const QString kPanel = QStringLiteral("aPanel");
const QString kCombo = QStringLiteral("__CodePageComboBox__");
const QString kCheck = QStringLiteral("__AddCheck__");

// What the dialog showed when it was run.
struct TShown
{
    bool panel = false;
    // Number of items in the dialog's top layout. Set against the count of a plain QFileDialog, it
    // shows whether anything was added.
    int layoutItems = 0;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    bool comboShown = false;
    QStringList lines;
    // Stays -1 when there is no combo box; a combo box with nothing selected gives -1 as well.
    int line = -1;
    bool checkShown = false;
    QString checkCaption;
    bool ticked = false;
};

// Takes a snapshot of the dialog, so a handler calls it before changing anything. Parts that are
// not found leave the defaults of TShown.
TShown Look(QFileDialog& dialog)
{
    TShown shown;
    shown.layoutItems = dialog.layout()->count();
    shown.mode = dialog.acceptMode();
    auto* panel = dialog.findChild<QWidget*>(kPanel);
    shown.panel = panel != nullptr;
    if (auto* combo = dialog.findChild<QComboBox*>(kCombo)) {
        // isHidden tells whether the widget itself was hidden. isVisible would be false for every
        // child here, because a dialog handed to a runner is not on the screen.
        shown.comboShown = !combo->isHidden();
        for (int i = 0; i < combo->count(); ++i)
            shown.lines << combo->itemText(i);
        shown.line = combo->currentIndex();
    }
    if (auto* check = dialog.findChild<QCheckBox*>(kCheck)) {
        shown.checkShown = !check->isHidden();
        shown.checkCaption = check->text();
        shown.ticked = check->isChecked();
    }
    return shown;
}

// The members are built in the order declared: file is written through dir, so dir has to stay
// above it.
class TabFileDialogTest : public ::testing::Test
{
protected:
    TempDir dir;
    QString file = dir.write(QStringLiteral("export.txt"), "текст");
};

TEST_F(TabFileDialogTest, WithoutExtrasBothDialogsAreThePlainFileDialog)
{
    const int plainItems = [] {
        QFileDialog plain;
        // Only the widget-based dialog is sure to have a layout to count; with a native one Qt may
        // create no widgets at all.
        plain.setOption(QFileDialog::DontUseNativeDialog, true);
        return plain.layout()->count();
    }();
    TabOpenDialog open;
    TabSaveDialog save;
    for (TabFileDialog* d : std::initializer_list<TabFileDialog*>{&open, &save}) {
        TShown shown;
        // The handler runs in place of the dialog's own event loop, and the code it returns
        // becomes the dialog's result, so Rejected makes Execute return false.
        ScopedDialogRunner runner([&](QDialog& dialog) {
            shown = Look(static_cast<QFileDialog&>(dialog));
            return int(QDialog::Rejected);
        });
        EXPECT_FALSE(d->Execute());
        EXPECT_FALSE(shown.panel);
        EXPECT_EQ(shown.layoutItems, plainItems);
        EXPECT_EQ(d->CodePage, cpDOS);
    }
}

TEST_F(TabFileDialogTest, TheCodePageChosenComesBackAndIsShownAsGiven)
{
    struct Case
    {
        TCodePage given;
        int chosenLine; // -1: left as shown
        bool accept;
        TCodePage expected;
    } cases[] = {
        {cpDOS, 1, true, cpWindows},
        {cpWindows, 0, true, cpDOS},
        {cpWindows, -1, true, cpWindows},
        // Choosing a line sets the code page at once, as the dialog's own choice.
        {cpDOS, 1, false, cpWindows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "given " << c.given << ", line " << c.chosenLine << ", accept " << c.accept);
        TabSaveDialog save;
        save.InitialDir = dir.path();
        save.ShowCodePage = true;
        save.CodePage = c.given;
        TShown shown;
        ScopedDialogRunner runner([&](QDialog& dialog) {
            auto& fileDialog = static_cast<QFileDialog&>(dialog);
            // Must come before setCurrentIndex, or shown.line would hold the handler's choice
            // instead of the code page given.
            shown = Look(fileDialog);
            if (c.chosenLine >= 0)
                fileDialog.findChild<QComboBox*>(kCombo)->setCurrentIndex(c.chosenLine);
            fileDialog.selectFile(QStringLiteral("export.txt"));
            return int(c.accept ? QDialog::Accepted : QDialog::Rejected);
        });

        EXPECT_EQ(save.Execute(), c.accept);

        EXPECT_TRUE(shown.panel);
        EXPECT_EQ(shown.mode, QFileDialog::AcceptSave);
        EXPECT_TRUE(shown.comboShown);
        EXPECT_EQ(shown.lines, (QStringList{QStringLiteral("DOS — cp866"), QStringLiteral("Windows — cp1251")}));
        // The enum value doubles as the line number, so the order of the lines and the values of
        // TCodePage have to change together.
        EXPECT_EQ(shown.line, int(c.given));
        EXPECT_FALSE(shown.checkShown);
        EXPECT_EQ(save.CodePage, c.expected);
        // On cancel the file selected in the dialog is dropped, although the code page chosen in
        // the same run is kept.
        EXPECT_EQ(save.FileName, c.accept ? file : QString());
    }
}

TEST_F(TabFileDialogTest, TheCheckBoxShowsTheCaptionGivenAndItsStateComesBack)
{
    TabOpenDialog open;
    open.InitialDir = dir.path();
    open.ShowAdditionalCheck = true;
    open.AdditionalCheckCaption = QStringLiteral("Подпись в отдельном файле");
    TShown shown;
    ScopedDialogRunner runner([&](QDialog& dialog) {
        auto& fileDialog = static_cast<QFileDialog&>(dialog);
        shown = Look(fileDialog);
        // Ticked after the snapshot, so shown.ticked tells the initial state and
        // AdditionalCheckValue the one set here.
        fileDialog.findChild<QCheckBox*>(kCheck)->setChecked(true);
        fileDialog.selectFile(QStringLiteral("export.txt"));
        return int(QDialog::Accepted);
    });

    ASSERT_TRUE(open.Execute());

    EXPECT_TRUE(shown.panel);
    EXPECT_TRUE(shown.checkShown);
    EXPECT_FALSE(shown.comboShown);
    EXPECT_EQ(shown.checkCaption, QStringLiteral("Подпись в отдельном файле"));
    EXPECT_FALSE(shown.ticked);
    EXPECT_TRUE(open.AdditionalCheckValue);
    EXPECT_EQ(open.FileName, file);

    // The save dialog's box keeps its own caption until one is given.
    TabSaveDialog save;
    save.ShowAdditionalCheck = true;
    save.AdditionalCheckValue = true;
    // Installed while the first runner is still alive, so the save dialog has to reach the newest
    // one. Look then overwrites shown.
    ScopedDialogRunner saveRunner([&](QDialog& dialog) {
        shown = Look(static_cast<QFileDialog&>(dialog));
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(shown.checkCaption, QStringLiteral("Additional CheckBox"));
    EXPECT_TRUE(shown.ticked);
    EXPECT_TRUE(save.AdditionalCheckValue);
}

TEST_F(TabFileDialogTest, TheOpenDialogShowsTheArrowOverAWaitCursorAndPutsItBack)
{
    TabOpenDialog open;
    open.ShowCodePage = true;
    // A shape that neither the test nor the expectations use, so a handler that did not run cannot
    // pass for the arrow.
    Qt::CursorShape during = Qt::BlankCursor;
    Qt::CursorShape panelCursor = Qt::BlankCursor;
    // Override cursors form a stack. Whatever Execute pushes on top of this one has to be popped
    // again, even when it is left by an exception.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    {
        // The body only throws, so without the explicit int the return type would be deduced as
        // void, unlike that of the other handlers.
        ScopedDialogRunner runner([&](QDialog& dialog) -> int {
            during = QGuiApplication::overrideCursor()->shape();
            panelCursor = dialog.findChild<QWidget*>(kPanel)->cursor().shape();
            throw std::runtime_error("the dialog failed");
        });
        EXPECT_THROW(open.Execute(), std::runtime_error);
    }
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Removes the test's own wait cursor. If the stack is not empty after this single call,
    // Execute left an entry behind.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(during, Qt::ArrowCursor);
    EXPECT_EQ(panelCursor, Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Shown for real (no runner), the panel stands under the dialog's own parts.
TEST_F(TabFileDialogTest, TheExtrasAreShownUnderTheFileListOfTheRealDialog)
{
    TabSaveDialog save;
    save.InitialDir = dir.path();
    save.ShowCodePage = true;
    bool panelShown = false, comboShown = false, below = false;
    // Execute blocks in the dialog's event loop, so the work is queued beforehand and runs once
    // that loop turns. The accept at its end is what lets Execute return.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            auto* panel = dialog->findChild<QWidget*>(kPanel);
            panelShown = panel && panel->isVisible();
            comboShown = panelShown && dialog->findChild<QComboBox*>(kCombo)->isVisible();
            auto* files = dialog->findChild<QWidget*>(QStringLiteral("listView"));
            // Both corners are mapped to the dialog's coordinates because the two widgets may have
            // different parents; a larger y is further down.
            below = panel && files && panel->mapTo(dialog, QPoint(0, 0)).y() > files->mapTo(dialog, QPoint(0, 0)).y();
            dialog->findChild<QComboBox*>(kCombo)->setCurrentIndex(1);
            // The fixture does not write this name, so accepting raises no question about
            // overwriting a file.
            dialog->selectFile(QStringLiteral("new.txt"));
            // accept is protected in QFileDialog but public in QDialog, hence the cast; the
            // virtual call still reaches the override.
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, which checks the name
        }
    });

    ASSERT_TRUE(save.Execute());

    EXPECT_TRUE(panelShown);
    EXPECT_TRUE(comboShown);
    EXPECT_TRUE(below);
    EXPECT_EQ(save.CodePage, cpWindows);
    EXPECT_EQ(QFileInfo(save.FileName).fileName(), QStringLiteral("new.txt"));
}

} // namespace
