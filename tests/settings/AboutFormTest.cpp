// The About window's way to the support summary.
#include "core/MsgDialogs.h"
#include "mainwindow/settings/AboutForm.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace {

const QString kLogQuestion = QStringLiteral(
    "В случае ошибки/сбоя в работе ПО \"Талв\" настоятельно рекомендуем\r\n  сделать скриншоты экранов с ошибкой и "
    "сохранить их в файл/файлы, перслать их КВБ вместе с логами и описанием действий, в результате которых возникли "
    "ошибки/сбой.\r\nВернуться, чтобы выполнить рекомендованные действия?");
const QString kCryptoQuestion = QStringLiteral(
    "Необходимо инициализировать криптосессию для включения информации об СКЗИ в сводку.\r\nИнициализировать сейчас?");

// The two questions treat Yes in opposite ways. Yes to the log question sends the user back, so no
// summary opens, while No goes on. Yes to the crypto question starts the session and then opens
// the summary, and No opens it without a session.
TEST(AboutForm, TheDetailsAskForTheLogAndTheCryptoSessionBeforeTheSummary)
{
    const struct
    {
        bool logActive;
        bool cryptoRuns;
        QList<int> answers;
        QStringList questions;
        bool initialised;
        bool summary;
    } cases[] = {
        {true, true, {}, {}, false, true},
        {false, true, {IDYES}, {kLogQuestion}, false, false},
        {false, true, {IDNO}, {kLogQuestion}, false, true},
        {true, false, {IDYES}, {kCryptoQuestion}, true, true},
        {true, false, {IDNO}, {kCryptoQuestion}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "log " << c.logActive << ", crypto " << c.cryptoRuns);
        // Each row gets its own recorder, so the texts compared below come from this row alone.
        // The answers have to be queued before the click that asks for them.
        RecordingMessageService messages;
        ScopedMessageService installed(messages);
        for (const int answer : c.answers)
            messages.Answer(answer);
        TZeltAboutForm form;
        bool initialised = false;
        bool summary = false;
        form.LogActive = [&] { return c.logActive; };
        form.CryptoInitialized = [&] { return c.cryptoRuns; };
        form.InitializeCrypto = [&] { initialised = true; };
        form.ShowSummary = [&] { summary = true; };
        form.btDetailsClick();
        // For the first row the expected list is empty: with the log active and the session
        // running, nothing may be asked.
        EXPECT_EQ(messages.Texts(), c.questions);
        EXPECT_EQ(initialised, c.initialised);
        EXPECT_EQ(summary, c.summary);
        // The form is never executed, and a dialog's result starts as Rejected. Accepted can
        // therefore only come from the click itself.
        EXPECT_EQ(form.result() == QDialog::Accepted, c.summary) << "the window closes when the summary opened";
    }
}

} // namespace

// The components' list shows every line whole, with no scroll bar to find them.
TEST(AboutForm, TheComponentsListShowsEveryLineWhole)
{
    TZeltAboutForm form;
    // The rectangles measured below depend on a finished layout, which a form that was never shown
    // need not have.
    form.show();
    QListWidget* list = form.lvComponents;
    // Without this guard an empty list would skip the loop and pass.
    ASSERT_GT(list->count(), 0);
    for (int row = 0; row < list->count(); ++row) {
        const QRect shown = list->visualItemRect(list->item(row));
        EXPECT_TRUE(list->viewport()->rect().contains(shown)) << list->item(row)->text().toStdString();
        // The column hint is that of the widest line, so every row must have room for the longest
        // text and not only for its own.
        EXPECT_GE(shown.width(), list->sizeHintForColumn(0)) << list->item(row)->text().toStdString();
    }
}
