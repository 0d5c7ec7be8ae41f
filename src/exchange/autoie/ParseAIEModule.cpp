/*
 * Loads a plug-in library while an object is constructed and calls one of its exported functions
 * on demand. Load resolves the entry and the error function by name into untyped pointers; each
 * Execute casts the entry to its real signature inside a lambda and hands that to executeEntry,
 * which turns a zero answer or an exception into false with an error text. A library that could
 * not be loaded counts as success. The folder setting is shared, guarded by a mutex and read
 * during construction.
 */
#include "exchange/autoie/ParseAIEModule.h"

#include "core/log/ZeltLogFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <dlfcn.h>

#include <exception>

namespace {

using TParseInboxFunction = bool (*)(const char16_t* docPath);
using TParseOutboxFunction = bool (*)();
using TParseErrorFunction = const char16_t* (*)();

QMutex programFolderLock;
QString programFolderSetting;

QString programFolder()
{
    QMutexLocker guard(&programFolderLock);
    if (!programFolderSetting.isEmpty())
        return programFolderSetting;
    return QCoreApplication::applicationDirPath();
}

QString withSeparator(const QString& folder)
{
    // An empty folder gets no "/", which would otherwise turn the relative module name into a path
    // from the root.
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

QString ParseAIELibraryName()
{
    return QStringLiteral("plugins/ParseAIEFolders.so");
}

void SetParseAIEProgramFolder(const QString& folder)
{
    QMutexLocker guard(&programFolderLock);
    programFolderSetting = folder;
}

TDllModule::TDllModule(const QString& moduleName, const QString& entryFunctionName,
                       const QString& errorFunctionName, const QString& folder)
    : FModuleName(moduleName), FEntryFunctionName(entryFunctionName), FErrorFunctionName(errorFunctionName),
      FProgramFolder(folder.isEmpty() ? programFolder() : folder)
{
    // The base's constructor loads; a descendant's Load override is not yet in
    // force here, and none is needed: the typed calls cast the stored addresses.
    TDllModule::Load();
}

TDllModule::~TDllModule()
{
    // The descendant's part is already destroyed here, so the base version is named outright.
    TDllModule::Unload();
}

void TDllModule::Load()
{
    FErrorMessage.clear();
    if (FModuleName.isEmpty())
        return;
    const QString path = withSeparator(FProgramFolder) + FModuleName;
    // The library is never tried again after a failed load.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // The failure goes to the log alone: FErrorMessage stays empty, because running without
        // the plug-in is a normal state.
        LogMsg(QStringLiteral("Ошибка загрузки модуля ") + FModuleName);
        return;
    }
    FModuleHandle = handle;
    FEntryFunctionPointer = dlsym(handle, FEntryFunctionName.toLatin1().constData());
    if (!FEntryFunctionPointer) {
        FErrorMessage = QStringLiteral("Не найдена точка входа ") + FEntryFunctionName + QStringLiteral(" в модуле ")
                        + FModuleName;
        // The handle stays open, so IsLibraryLoaded is true and executeEntry answers false with
        // this text, unlike the case of an absent library.
        return;
    }
    FErrorFunctionPointer = dlsym(handle, FErrorFunctionName.toLatin1().constData());
    // A missing error function does not block the entry; only a failed call brings this text back,
    // through takeErrorText.
    if (!FErrorFunctionPointer)
        FErrorMessage = QStringLiteral("Не найдена точка входа ") + FErrorFunctionName + QStringLiteral(" в модуле ")
                        + FModuleName;
}

void TDllModule::Unload()
{
    if (!FModuleHandle)
        return;
    dlclose(FModuleHandle);
    // The addresses point into the closed library and must go with the handle; executeEntry then
    // answers true again.
    FModuleHandle = nullptr;
    FEntryFunctionPointer = nullptr;
    FErrorFunctionPointer = nullptr;
}

void TDllModule::takeErrorText()
{
    if (!FErrorFunctionPointer) {
        FErrorMessage = QStringLiteral("Не найдена точка входа ") + FErrorFunctionName + QStringLiteral(" в модуле ")
                        + FModuleName;
        return;
    }
    const char16_t* text = reinterpret_cast<TParseErrorFunction>(FErrorFunctionPointer)();
    // A null answer gives an empty text, so a false result can come without an explanation.
    FErrorMessage = text ? QString::fromUtf16(text) : QString();
}

template <class Call>
bool TDllModule::executeEntry(Call call)
{
    if (!IsLibraryLoaded())
        return true;
    if (!entryFound()) {
        FErrorMessage = QStringLiteral("Не найдена точка входа ") + FEntryFunctionName + QStringLiteral(" в модуле ")
                        + FModuleName;
        return false;
    }
    FErrorMessage.clear();
    try {
        if (call())
            return true;
        // Called inside the try, so an exception from the library's error function is caught too.
        takeErrorText();
    } catch (const std::exception& e) {
        FErrorMessage = QString::fromUtf8(e.what());
    } catch (...) {
        FErrorMessage = QStringLiteral("Unknown exception");
    }
    return false;
}

TParseAIEInbox::TParseAIEInbox(const QString& folder)
    : TDllModule(ParseAIELibraryName(), QStringLiteral("ParseInboxFolders"), QStringLiteral("GetLastError"), folder)
{
}

bool TParseAIEInbox::Execute(const QString& docPath)
{
    return executeEntry([&] {
        // The named string keeps the zero-terminated buffer alive until the call returns.
        const std::u16string path = docPath.toStdU16String();
        return reinterpret_cast<TParseInboxFunction>(entryFunction())(path.c_str());
    });
}

TParseAIEOutbox::TParseAIEOutbox(const QString& folder)
    : TDllModule(ParseAIELibraryName(), QStringLiteral("ParseOutboxFolders"), QStringLiteral("GetLastError"), folder)
{
}

bool TParseAIEOutbox::Execute()
{
    return executeEntry([&] { return reinterpret_cast<TParseOutboxFunction>(entryFunction())(); });
}
