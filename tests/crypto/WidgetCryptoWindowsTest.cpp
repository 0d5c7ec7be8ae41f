// The crypto facade's windows as the program shows them.
#include "coreui/DialogRunner.h"
#include "crypto/VcertWrapper.h"
#include "crypto/windows/WidgetCryptoWindows.h"

#include "ErrorOf.h"
#include "TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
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

TEST(WidgetCryptoWindows, WindowsNotBuiltYetNameThemselves)
{
    TWidgetCryptoWindows windows;
    TVcertWrapper wrapper;
    QString keys;
    EXPECT_EQ(ErrorOf([&] { windows.SelectRecipientCerts(wrapper, keys); }),
              QStringLiteral("Окно списка сертификатов (SelectRecipientCerts) не подключено к программе"));
    EXPECT_EQ(ErrorOf([&] { windows.ShowGlobalProps(8, 3, false); }),
              QStringLiteral("Окно параметров программы (ShowGlobalProps) не подключено к программе"));
}

} // namespace
