// "Загрузить" through the program as InstallProgram() installs it: the list
// shows the document it loaded, in its category, under a period that holds
// its date, and the status line says what was loaded or why not.
#include "ProgramWalkSupport.h"

#include <QComboBox>
#include <QStatusBar>
#include <QTreeWidget>

namespace {

class LoadShowsWhatItLoaded : public ProgramWalk
{
protected:
    // The list opened on its first category, today's documents only.
    static TfrmMainView* ListOnToday(TfrmMain& window)
    {
        TfrmMainView* view = window.ActiveListView();
        if (!view)
            return nullptr;
        view->Tree()->setCurrentItem(view->Tree()->topLevelItem(0));
        view->DocPeriodBox()->setCurrentIndex(0);
        QApplication::processEvents();
        return view;
    }
};

TEST_F(LoadShowsWhatItLoaded, AnOldOrderIsSelectedInItsCategoryUnderAWiderPeriod)
{
    const QDate dated = QDate::currentDate().addDays(-40);
    dialogs.openFiles = {Write(QStringLiteral("old63.xml"), Order63(QStringLiteral("OLD-63"), dated))};
    int loaded = 0;
    int current = -1;
    int period = -1;
    QString category;
    QString status;
    Walk([&](TfrmMain& window) {
        TfrmMainView* view = ListOnToday(window);
        ASSERT_NE(view, nullptr);
        const int before = LastDocId();
        Trigger(window, "acLoadFromFile");
        QTest::qWait(400); // the cursor rests: the document becomes current
        loaded = LastDocId() > before ? LastDocId() : 0;
        current = view->CurrentDocID();
        period = view->DocPeriodBox()->currentIndex();
        category = view->SelectedCategory() ? view->SelectedCategory()->Caption : QString();
        status = window.statusBar()->currentMessage();
    });
    ASSERT_GT(loaded, 0) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(current, loaded);
    EXPECT_EQ(period, 2) << "40 days back is under \"полгода\", the narrowest preset that holds it";
    EXPECT_EQ(category, Scalar(QStringLiteral("select caption from doc_categories where doc_category_id = %1")
                                   .arg(CategoryOf63(db())))
                            .toString());
    EXPECT_EQ(status, QStringLiteral("Загружен документ № OLD-63 от %1 выбран в категории «%2»")
                          .arg(dated.toString(QStringLiteral("dd.MM.yyyy")), category));
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(QLatin1Char('/')).toStdString();
}

TEST_F(LoadShowsWhatItLoaded, ARefusedLastFileLeavesTheFirstShownAndSaysWhy)
{
    dialogs.openFiles = {Write(QStringLiteral("good63.xml"), Order63(QStringLiteral("GOOD-63"))),
                         Write(QStringLiteral("broken.xml"), "<Batch><Document>")};
    int loaded = 0;
    int current = -1;
    QString status;
    Walk([&](TfrmMain& window) {
        TfrmMainView* view = ListOnToday(window);
        ASSERT_NE(view, nullptr);
        const int before = LastDocId();
        Trigger(window, "acLoadFromFile");
        QTest::qWait(400);
        loaded = LastDocId() > before ? LastDocId() : 0;
        current = view->CurrentDocID();
        status = window.statusBar()->currentMessage();
    });
    ASSERT_GT(loaded, 0) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(current, loaded);
    EXPECT_TRUE(status.startsWith(QStringLiteral("Загружен документ № GOOD-63 от "))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral(". Не удалось загрузить документ ["))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("broken.xml]"))) << status.toStdString();
    // The error of the last file is shown as well.
    ASSERT_FALSE(MessageTexts().isEmpty());
    EXPECT_TRUE(MessageTexts().last().contains(QStringLiteral("broken.xml"))) << MessageTexts().last().toStdString();
}

} // namespace
