// The settings and maintenance windows as the program installs them: each
// menu command opens its window over the main window, and the crypto menu's
// "Параметры" opens the settings on their crypto page.
#include "ProgramWalkSupport.h"

#include "core/settings/ParamStores.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/settings/ChangeColors.h"
#include "mainwindow/settings/GlobalPropsForm.h"
#include "mainwindow/status/StatusColors.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The settings windows are modal, so triggering a command blocks until its window closes. The
// tests therefore queue a zero timer first, whose callback works on the window from inside its own
// event loop, and copy results into locals that are checked once Walk returns.
class SettingsInProgramTest : public ProgramWalk
{
};

// What one command's window showed, copied while it was open. The defaults survive where nothing
// was read: an empty className when no modal dialog came up, and 0 pages with page -1 for windows
// other than the settings form.
struct TOpened
{
    QString className;
    QString title;
    int pages = 0;
    int currentPage = -1;
    // One character a page in page order, '1' for enabled: "0101100010" means pages 1, 3, 4 and 8,
    // counting from 0.
    QString enabledPages;
};

TEST_F(SettingsInProgramTest, EveryCommandOpensItsWindow)
{
    // The channels load the depository's keys with the settings; applied
    // directory updates record when they were applied.
    Exec(QStringLiteral("insert into sig_keys (key_id, person_code) values ('KVB1', 'KVB000000000');"
                        "alter table s_update_log add column if not exists apply_date timestamp(3)"));
    // Three commands share TGlobalPropsForm, so the class name alone can't tell them apart; the
    // page checks after the walk do that.
    const struct
    {
        const char* action;
        const char* className;
    } cases[] = {
        {"acProgramProps", "TGlobalPropsForm"},      {"acKVBDelivery", "TGlobalPropsForm"},
        {"acCryptoParams", "TGlobalPropsForm"},      {"acShowCryptoSessions", "TfrmCryptoSessions"},
        {"acCompactDatabase", "TfrmPropertyDBDialog"}, {"acHelpAbout", "TZeltAboutForm"},
        {"acSendSupportInfo", "TTalvJointInfoForm"},
    };
    QMap<QString, TOpened> opened;
    Walk([&](TfrmMain& window) {
        for (const auto& c : cases) {
            TOpened seen;
            // Has to be queued before Trigger, which does not come back while the dialog is open.
            // The callback writes to seen by reference, so it must run within this pass of the
            // loop.
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                seen.className = QString::fromLatin1(dialog->metaObject()->className());
                seen.title = dialog->windowTitle();
                if (auto* settings = qobject_cast<TGlobalPropsForm*>(dialog)) {
                    seen.pages = settings->tvPages->topLevelItemCount();
                    seen.currentPage = settings->CurrentPage();
                    for (int page = 0; page < spPageCount; ++page)
                        seen.enabledPages += settings->PageEnabled(page) ? QLatin1Char('1') : QLatin1Char('0');
                }
                // Ends the modal loop so that Trigger returns and the next command can run;
                // rejecting leaves the settings unconfirmed.
                dialog->reject();
            });
            Trigger(window, c.action);
            opened.insert(QString::fromLatin1(c.action), seen);
        }
    });
    // A command without an entry yields a default TOpened, whose empty class name fails here under
    // the action's name.
    for (const auto& c : cases)
        EXPECT_EQ(opened.value(QString::fromLatin1(c.action)).className, QString::fromLatin1(c.className)) << c.action;
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('/').toStdString();

    const TOpened props = opened.value(QStringLiteral("acProgramProps"));
    EXPECT_EQ(props.title, QStringLiteral("Параметры ПО \"Талв\""));
    EXPECT_EQ(props.pages, 10);
    EXPECT_EQ(props.currentPage, int(spGeneral));
    EXPECT_EQ(props.enabledPages, QStringLiteral("1111111111"));
    const TOpened delivery = opened.value(QStringLiteral("acKVBDelivery"));
    EXPECT_EQ(delivery.currentPage, int(spInputOutput));
    EXPECT_EQ(delivery.enabledPages, QStringLiteral("0101100010"));
    // Differs from the delivery settings in two places: page 3 is off and page 5 is on, while 1, 4
    // and 8 stay enabled in both.
    const TOpened crypto = opened.value(QStringLiteral("acCryptoParams"));
    EXPECT_EQ(crypto.currentPage, int(spCrypto));
    EXPECT_EQ(crypto.enabledPages, QStringLiteral("0100110010"));
    EXPECT_EQ(opened.value(QStringLiteral("acCompactDatabase")).title, QStringLiteral("Оптимизация базы данных"));
}

// A colour chosen in "Настройка цветов" and confirmed colours the main
// window's states at once, without a new start.
TEST_F(SettingsInProgramTest, TheMainWindowTakesTheNewColoursAfterOk)
{
    Exec(QStringLiteral("insert into sig_keys (key_id, person_code) values ('KVB1', 'KVB000000000');"
                        "alter table s_update_log add column if not exists apply_date timestamp(3)"));
    // The stored number keeps blue in the high byte: QColor(0, 0, 255) gives 255 * 65536 =
    // 16711680, where red would be 255.
    const QString blue = QStringLiteral("16711680");
    QString state;
    QStringList before;
    QStringList after;
    Walk([&](TfrmMain& window) {
        before = window.StatusColors().Lines();
        // Two nested timers for two nested modal windows: the outer callback runs in the settings
        // window and queues the inner one before the click on btColors, which blocks until the
        // colours window closes.
        QTimer::singleShot(0, [&] {
            auto* settings = qobject_cast<TGlobalPropsForm*>(QApplication::activeModalWidget());
            if (!settings)
                return;
            QTimer::singleShot(0, [&] {
                auto* colours = qobject_cast<TChangeColorsForm*>(QApplication::activeModalWidget());
                if (!colours)
                    return;
                // The first state the main window does not colour yet.
                for (int row = 0; row < colours->tlStates->topLevelItemCount() && state.isEmpty(); ++row) {
                    QTreeWidgetItem* item = colours->tlStates->topLevelItem(row);
                    // The '=' belongs to the search, so a state counts as coloured only where its
                    // name is directly followed by a value.
                    if (!before.join(QLatin1Char(' ')).contains(item->text(3) + QLatin1Char('='))) {
                        state = item->text(3);
                        // Answers with blue in place of a colour picker, which would otherwise
                        // open a third modal window.
                        colours->ChooseColour = [](const QColor&) { return std::optional<QColor>(QColor(0, 0, 255)); };
                        colours->EditRow(item);
                    }
                }
                colours->accept();
            });
            settings->btColors->click();
            // Read before the settings window is rejected, so the new colour has to come from the
            // colours window's OK alone.
            after = window.StatusColors().Lines();
            settings->reject();
        });
        Trigger(window, "acProgramProps");
    });
    // Without a free state the searches below would look for "=16711680" and prove nothing.
    ASSERT_FALSE(state.isEmpty());
    EXPECT_FALSE(before.contains(state + QLatin1Char('=') + blue));
    EXPECT_TRUE(after.contains(state + QLatin1Char('=') + blue)) << after.join(QLatin1Char(' ')).toStdString();
}

// The channel chosen and confirmed is in the settings file at once: a session
// killed afterwards, never reaching the orderly exit, loses nothing. The
// administrator's journal names the one setting that changed.
TEST_F(SettingsInProgramTest, OkWritesTheChosenChannelToTheFileAndJournalsOnlyIt)
{
    Exec(QStringLiteral("insert into sig_keys (key_id, person_code) values ('KVB1', 'KVB000000000');"
                        "alter table s_update_log add column if not exists apply_date timestamp(3)"));
    QString chosen;
    QString iniFile;
    QString inFile;
    QString journaled;
    Walk([&](TfrmMain& window) {
        iniFile = ParamStore()->IniFileName();
        // A first OK writes what the dialog shows; the next one journals the change.
        QTimer::singleShot(0, [] {
            if (auto* settings = qobject_cast<TGlobalPropsForm*>(QApplication::activeModalWidget()))
                settings->btOk->click();
        });
        Trigger(window, "acProgramProps");
        // Taken after the first OK has returned, so rows written by it fall at or below this id
        // and are left out of the later query. An empty journal counts as 0.
        const int journalBefore = Scalar(QStringLiteral("select coalesce(max(aa_id), 0) from adm_actions")).toInt();
        QTimer::singleShot(0, [&] {
            auto* settings = qobject_cast<TGlobalPropsForm*>(QApplication::activeModalWidget());
            if (!settings)
                return;
            // Whatever the channel was, the other of folders and web.
            const bool folders = settings->rbFolders->isChecked();
            (folders ? settings->rbWeb : settings->rbFolders)->setChecked(true);
            // The text the file should hold: "web" when folders was checked, otherwise
            // "CommFolders", whichever other channel was set before.
            chosen = folders ? QStringLiteral("web") : QStringLiteral("CommFolders");
            settings->btOk->click();
        });
        Trigger(window, "acProgramProps");
        // Read as the next process reads it.
        TZELTParamStore fresh(iniFile, QStringLiteral("Params"));
        // A second store opened on the same file sees only what was written out, not a value the
        // program's own store still holds in memory.
        inFile = fresh.GetPBNS(QStringLiteral("ExchangeMethod"));
        // Each row reads "object: old -> new". The coalesce calls matter because joining a null
        // with || would turn the whole row into null.
        journaled = Column(QStringLiteral("select aa_object || ': ' || coalesce(aa_old_value, '') || ' -> ' "
                                          "|| coalesce(aa_new_value, '') from adm_actions where aa_id > %1")
                               .arg(journalBefore));
    });
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_EQ(inFile, chosen);
    // Every journal row adds one arrow, so counting arrows counts the changed settings.
    EXPECT_EQ(journaled.count(QLatin1String(" -> ")), 1) << journaled.toStdString();
    EXPECT_TRUE(journaled.startsWith(QStringLiteral("Тип отправки документов: "))) << journaled.toStdString();
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('/').toStdString();
}

} // namespace
