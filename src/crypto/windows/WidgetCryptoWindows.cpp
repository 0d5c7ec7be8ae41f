/*
 * Puts the crypto library's windows on the screen whichever thread asks for them. Most methods
 * wrap a dialog in a lambda and pass it to OnMainThread, which runs it on the application's thread
 * and brings back the answer or the exception; results travel through the caller's references.
 * InstallCryptoFacade registers the one instance and then installs the document port.
 */
#include "crypto/windows/WidgetCryptoWindows.h"

#include "coreui/DialogRunner.h"
#include "coreui/TabOpenDialog.h"
#include "crypto/DocumentCryptoPort.h"
#include "crypto/windows/KeyPasswordDialog.h"
#include "crypto/windows/LdapPingStatusForm.h"
#include "crypto/windows/RovuriroCertList.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QThread>

#include <exception>
#include <memory>

namespace {

// Runs the window on the main thread; a worker waits for its answer.
template <class F>
auto OnMainThread(F&& show) -> decltype(show())
{
    // On the main thread the window is run directly: a blocking queued call to one's own thread
    // would never return. Without an application object there is no thread to pass it to.
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread())
        return show();
    // Requires a result type that is not void and can be default-constructed.
    decltype(show()) answer{};
    std::exception_ptr failure;
    // The main thread must be processing events, or the worker waits here without end. Capturing
    // locals by reference works because this call returns only after the lambda has finished.
    QMetaObject::invokeMethod(
        app,
        [&] {
            try {
                answer = show();
            } catch (...) {
                // An exception must not pass through Qt's event loop, so it is carried over and
                // thrown again in the thread that asked.
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
    return answer;
}

} // namespace

bool TWidgetCryptoWindows::ExecuteOpenDialog(TOpenDialogState& dialog)
{
    return OnMainThread([&] {
        TabOpenDialog od;
        od.Filter = dialog.Filter;
        od.InitialDir = dialog.InitialDir;
        od.FileName = dialog.FileName;
        od.FileMustExist = dialog.FileMustExist;
        od.ShowAdditionalCheck = dialog.ShowAdditionalCheck;
        od.AdditionalCheckCaption = dialog.AdditionalCheckCaption;
        od.AdditionalCheckValue = dialog.AdditionalCheckValue;
        // The caller's state is written only after confirmation; cancelling leaves the file name
        // and the check value as they were.
        if (!od.Execute())
            return false;
        dialog.FileName = od.FileName;
        dialog.AdditionalCheckValue = od.AdditionalCheckValue;
        return true;
    });
}

bool TWidgetCryptoWindows::ExecuteSaveDialog(TSaveDialogState& dialog)
{
    return OnMainThread([&] {
        QFileDialog save;
        save.setOption(QFileDialog::DontUseNativeDialog, true);
        save.setAcceptMode(QFileDialog::AcceptSave);
        const QStringList filters = TabOpenDialog::NameFilters(dialog.Filter);
        if (!filters.isEmpty())
            save.setNameFilters(filters);
        if (!dialog.InitialDir.isEmpty())
            save.setDirectory(dialog.InitialDir);
        save.selectFile(dialog.FileName);
        // Acceptance without a file counts as cancelling; constFirst below needs a non-empty list.
        if (ExecDialog(save) != QDialog::Accepted || save.selectedFiles().isEmpty())
            return false;
        dialog.FileName = save.selectedFiles().constFirst();
        return true;
    });
}

bool TWidgetCryptoWindows::AskKeyPassword(const QString& Prompt, QString& Password)
{
    return OnMainThread([&] {
        TKeyPasswordDialog dialog(Prompt);
        // Password keeps its former value when the user cancels.
        if (ExecDialog(dialog) != QDialog::Accepted)
            return false;
        Password = dialog.Password();
        return true;
    });
}

bool TWidgetCryptoWindows::SelectRecipientCerts(TVcertWrapper& wrapper, QString& Keys)
{
    // The leading :: is required: inside the class the plain name finds this method, which hides
    // the free function that runs the window.
    return OnMainThread([&] { return ::SelectRecipientCerts(wrapper, Keys); });
}

bool TWidgetCryptoWindows::SelectKVBCerts(TVcertWrapper& wrapper, QString& Keys)
{
    return OnMainThread([&] { return ::SelectKVBCerts(wrapper, Keys); });
}

bool TWidgetCryptoWindows::SelectCerts(TVcertWrapper& wrapper, const QString& Caption, QString& Keys,
                                       bool AllowMultiSelect, bool UseLdapDicts)
{
    return OnMainThread([&] { return ::SelectCerts(wrapper, Caption, Keys, AllowMultiSelect, UseLdapDicts); });
}

int TWidgetCryptoWindows::ShowLdapPingStatus(TLDAPDictionary& dictionary)
{
    return OnMainThread([&] { return ::ShowLdapPingStatus(dictionary); });
}

bool TWidgetCryptoWindows::ShowGlobalProps(int PageMask, int PageIndex, bool AllowPageSwitching)
{
    // Handed on directly, without OnMainThread, so it runs in the caller's thread.
    return MissingCryptoWindows().ShowGlobalProps(PageMask, PageIndex, AllowPageSwitching);
}

void TWidgetCryptoWindows::ShowCertificateDirectory(TVcertWrapper& wrapper)
{
    OnMainThread([&] {
        ::ShowCertificateDirectory(wrapper);
        // The value is ignored; it only gives OnMainThread a result type it can store.
        return true;
    });
}

void InstallCryptoFacade()
{
    // Static because only its address is registered and the object must outlive this call; calling
    // again registers the same object.
    static TWidgetCryptoWindows windows;
    SetCryptoWindows(&windows);
    InstallDocumentCryptoPort();
}
