// The crypto facade's windows as the program shows them.
#include "coreui/DialogRunner.h"
#include "crypto/VcertWrapper.h"
#include "crypto/windows/WidgetCryptoWindows.h"

#include "ErrorOf.h"
#include "TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(WidgetCryptoWindows, AWorkerThreadsDialogIsShownByTheMainThread)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("order.xml"), "<order/>");
    bool onMainThread = false;
    ScopedDialogRunner runner([&](QDialog& dialog) {
        onMainThread = QThread::currentThread() == QApplication::instance()->thread();
        auto& fileDialog = static_cast<QFileDialog&>(dialog);
        if (QCheckBox* box = fileDialog.findChild<QCheckBox*>())
            box->setChecked(true);
        fileDialog.selectFile(QStringLiteral("order.xml"));
        return int(QDialog::Accepted);
    });
    TWidgetCryptoWindows windows;
    TOpenDialogState state;
    state.InitialDir = dir.path();
    state.ShowAdditionalCheck = true;
    state.AdditionalCheckCaption = QStringLiteral("Подпись в отдельном файле");
    std::atomic<bool> done{false};
    bool chosen = false;

    std::thread worker([&] {
        chosen = windows.ExecuteOpenDialog(state);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();

    EXPECT_TRUE(onMainThread);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(state.FileName, file);
    EXPECT_TRUE(state.AdditionalCheckValue);
}

TEST(WidgetCryptoWindows, TheKeyPasswordIsTypedHiddenUnderThePrompt)
{
    TWidgetCryptoWindows windows;
    QString shownPrompt;
    QStringList buttons;
    bool hidden = false;
    QString typed = QStringLiteral("ключ-1");
    ScopedDialogRunner runner([&](QDialog& dialog) {
        shownPrompt = dialog.findChild<QLabel*>()->text();
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            buttons << button->text();
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"));
        hidden = edit->echoMode() == QLineEdit::Password;
        edit->setText(typed);
        return int(typed.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
    });
    QString password;

    EXPECT_TRUE(windows.AskKeyPassword(QStringLiteral("Введите пароль закрытого ключа\r«CN=Иванов»"), password));

    EXPECT_EQ(password, QStringLiteral("ключ-1"));
    EXPECT_EQ(shownPrompt, QStringLiteral("Введите пароль закрытого ключа\n«CN=Иванов»"));
    EXPECT_TRUE(hidden);
    EXPECT_EQ(buttons, QStringList({QStringLiteral("ОК"), QStringLiteral("Отмена")}));
    typed.clear();
    password = QStringLiteral("прежний");
    EXPECT_FALSE(windows.AskKeyPassword(QStringLiteral("?"), password));
    EXPECT_EQ(password, QStringLiteral("прежний"));
}

TEST(WidgetCryptoWindows, WindowsNotBuiltYetNameThemselves)
{
    TWidgetCryptoWindows windows;
    EXPECT_EQ(ErrorOf([&] { windows.ShowGlobalProps(8, 3, false); }),
              QStringLiteral("Окно параметров программы (ShowGlobalProps) не подключено к программе"));
}

} // namespace
