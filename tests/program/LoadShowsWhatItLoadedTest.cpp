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
    // What the list and the status line show after "Загрузить".
    struct TSeen
    {
        int loaded = 0;
        int current = -1;
        int period = -1;
        QString category;
        QString status;
    };

    // Loads the chosen files with the list on its first category and
    // today's documents only.
    TSeen LoadFromTodaysList()
    {
        TSeen seen;
        Walk([&](TfrmMain& window) {
            TfrmMainView* view = window.ActiveListView();
            ASSERT_NE(view, nullptr);
            view->Tree()->setCurrentItem(view->Tree()->topLevelItem(0));
            view->DocPeriodBox()->setCurrentIndex(0);
            QApplication::processEvents();
            const int before = LastDocId();
            Trigger(window, "acLoadFromFile");
            QTest::qWait(400); // the cursor rests: the document becomes current
            seen.loaded = LastDocId() > before ? LastDocId() : 0;
            seen.current = view->CurrentDocID();
            seen.period = view->DocPeriodBox()->currentIndex();
            seen.category = view->SelectedCategory() ? view->SelectedCategory()->Caption : QString();
            seen.status = window.statusBar()->currentMessage();
        });
        return seen;
    }
};

TEST_F(LoadShowsWhatItLoaded, AnOldOrderIsSelectedInItsCategoryUnderAWiderPeriod)
{
    const QDate dated = QDate::currentDate().addDays(-40);
    dialogs.openFiles = {Write(QStringLiteral("old63.xml"), Order63(QStringLiteral("OLD-63"), dated))};
    const TSeen seen = LoadFromTodaysList();
    ASSERT_GT(seen.loaded, 0) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(seen.current, seen.loaded);
    EXPECT_EQ(seen.period, 2) << "40 days back is under \"полгода\", the narrowest preset that holds it";
    EXPECT_EQ(seen.category, Scalar(QStringLiteral("select caption from doc_categories where doc_category_id = %1")
                                        .arg(CategoryOf63(db())))
                                 .toString());
    EXPECT_EQ(seen.status, QStringLiteral("Загружен документ № OLD-63 от %1 выбран в категории «%2»")
                               .arg(dated.toString(QStringLiteral("dd.MM.yyyy")), seen.category));
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(QLatin1Char('/')).toStdString();
}

TEST_F(LoadShowsWhatItLoaded, ARefusedLastFileLeavesTheFirstShownAndSaysWhy)
{
    dialogs.openFiles = {Write(QStringLiteral("good63.xml"), Order63(QStringLiteral("GOOD-63"))),
                         Write(QStringLiteral("broken.xml"), "<Batch><Document>")};
    const TSeen seen = LoadFromTodaysList();
    ASSERT_GT(seen.loaded, 0) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(seen.current, seen.loaded);
    EXPECT_TRUE(seen.status.startsWith(QStringLiteral("Загружен документ № GOOD-63 от "))) << seen.status.toStdString();
    EXPECT_TRUE(seen.status.contains(QStringLiteral(". Не удалось загрузить документ ["))) << seen.status.toStdString();
    EXPECT_TRUE(seen.status.contains(QStringLiteral("broken.xml]"))) << seen.status.toStdString();
    // The error of the last file is shown as well.
    ASSERT_FALSE(MessageTexts().isEmpty());
    EXPECT_TRUE(MessageTexts().last().contains(QStringLiteral("broken.xml"))) << MessageTexts().last().toStdString();
}

} // namespace
