#include "coreui/ProgramLook.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QImage Drawn(const QIcon& icon)
{
    return icon.pixmap(QSize(32, 32)).toImage();
}

// A sub-window draws the icon on its title bar: one left without an icon must
// look exactly like one given the program's icon, not show the style's own.
TEST(ProgramLook, EveryWindowAndSubWindowCarriesTheProgramsIcon)
{
    PrepareProgramLook();
    const QImage program = Drawn(ProgramIcon());
    ASSERT_FALSE(program.isNull()) << "the icon is in the resources";

    const auto drawnSubWindow = [](bool givenIcon) {
        QMainWindow main;
        auto* area = new QMdiArea(&main);
        main.setCentralWidget(area);
        QMdiSubWindow* list = area->addSubWindow(new QLabel(QStringLiteral("Документы")));
        if (givenIcon)
            list->setWindowIcon(ProgramIcon());
        list->resize(300, 200);
        main.resize(400, 300);
        main.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
        EXPECT_EQ(Drawn(main.windowIcon()), Drawn(ProgramIcon()));
        return list->grab().toImage();
    };
    EXPECT_EQ(drawnSubWindow(false), drawnSubWindow(true));

    // A sub-window given an icon of its own keeps it.
    QMdiArea area;
    QPixmap plain(32, 32);
    plain.fill(Qt::red);
    QMdiSubWindow* other = area.addSubWindow(new QLabel(QStringLiteral("Другое")));
    other->setWindowIcon(QIcon(plain));
    area.show();
    QApplication::processEvents();
    EXPECT_EQ(Drawn(other->windowIcon()), Drawn(QIcon(plain)));
}

TEST(ProgramLook, ADialogGrowsToShowAWrappedTextWhole)
{
    PrepareProgramLook();
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(QStringLiteral("Короткий текст"));
    text->setWordWrap(true);
    layout->addWidget(text);
    dialog.resize(300, 40);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QSize before = dialog.size();

    // The text gets longer while the dialog is open, as a progress text does.
    text->setText(QString(QStringLiteral("Очень длинный текст, который не умещается в одну строку. ")).repeated(6));
    QApplication::processEvents();
    EXPECT_GT(dialog.height(), before.height());
    EXPECT_GE(dialog.height(), layout->totalHeightForWidth(dialog.width()));
    EXPECT_LE(text->geometry().bottom(), dialog.height()) << "the window's edge cuts no line";

    // A size the user makes larger is kept.
    dialog.resize(dialog.width() + 50, dialog.height() + 80);
    const QSize chosen = dialog.size();
    FitWindowToLayout(&dialog);
    EXPECT_EQ(dialog.size(), chosen);
}

} // namespace
