// The settings and maintenance windows as the program installs them: each
// menu command opens its window over the main window, and the crypto menu's
// "Параметры" opens the settings on their crypto page.
#include "ProgramWalkSupport.h"

#include "mainwindow/settings/GlobalPropsForm.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QTreeWidget>

namespace {

class SettingsInProgramTest : public ProgramWalk
{
};

struct TOpened
{
    QString className;
    QString title;
    int pages = 0;
    int currentPage = -1;
    QString enabledPages;
};

TEST_F(SettingsInProgramTest, EveryCommandOpensItsWindow)
{
    // The channels load the depository's keys with the settings; applied
    // directory updates record when they were applied.
    Exec(QStringLiteral("insert into sig_keys (key_id, person_code) values ('KVB1', 'KVB000000000');"
                        "alter table s_update_log add column if not exists apply_date timestamp(3)"));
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
                dialog->reject();
            });
            Trigger(window, c.action);
            opened.insert(QString::fromLatin1(c.action), seen);
        }
    });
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
    const TOpened crypto = opened.value(QStringLiteral("acCryptoParams"));
    EXPECT_EQ(crypto.currentPage, int(spCrypto));
    EXPECT_EQ(crypto.enabledPages, QStringLiteral("0100110010"));
    EXPECT_EQ(opened.value(QStringLiteral("acCompactDatabase")).title, QStringLiteral("Оптимизация базы данных"));
}

} // namespace
