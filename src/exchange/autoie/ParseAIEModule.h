#pragma once

#include "core/Singleton.h"

#include <QString>

// The participant's folder plug-in: a library "plugins/ParseAIEFolders.so"
// beside the program that may act on the watched folders, once per import
// turn before OUTBOX is read and once for every folder the export has just
// filled. The workstation works the same without it. Its exports, plain C:
//   bool ParseInboxFolders(const char16_t* docPath);  // the folder, ending with "/"
//   bool ParseOutboxFolders();
//   const char16_t* GetLastError();                    // the library's text, copied at once, never freed
// (the Booleans one byte, non-zero for success).
//
// Each class loads the library once, when its single object is made, and
// keeps it until the program ends; a library placed later takes effect at the
// next start.
class TDllModule : public TSingleton
{
public:
    ~TDllModule() override;

    // The error text of the last load or call.
    QString GetLastError() const { return FErrorMessage; }
    QString ErrorMessage() const { return FErrorMessage; }
    bool IsLibraryLoaded() const { return FModuleHandle != nullptr; }

    virtual void Load();
    virtual void Unload();

protected:
    // programFolder: the folder the library's relative name is taken from
    // (empty: the one SetParseAIEProgramFolder set, else the program's own).
    TDllModule(const QString& moduleName, const QString& entryFunctionName, const QString& errorFunctionName,
               const QString& programFolder);

    // Answers the entry's result; false with ErrorMessage set for a zero answer
    // or an exception during the call. call runs the typed entry function.
    template <class Call>
    bool executeEntry(Call call);
    bool entryFound() const { return FEntryFunctionPointer != nullptr; }
    void* entryFunction() const { return FEntryFunctionPointer; }

private:
    void takeErrorText();

    QString FErrorMessage;
    void* FModuleHandle = nullptr;
    QString FModuleName;
    void* FEntryFunctionPointer = nullptr;
    QString FEntryFunctionName;
    void* FErrorFunctionPointer = nullptr;
    QString FErrorFunctionName;
    QString FProgramFolder;
};

// Called for every folder the automatic export has filled in INBOX or REPORTS.
class TParseAIEInbox : public TDllModule
{
public:
    explicit TParseAIEInbox(const QString& programFolder = QString());
    static TParseAIEInbox& Instance() { return TSingleton::Instance<TParseAIEInbox>(); }
    // docPath: the folder just filled, ending with a separator. True without a library.
    bool Execute(const QString& docPath);
};

// Called once per import turn, before OUTBOX is read.
class TParseAIEOutbox : public TDllModule
{
public:
    explicit TParseAIEOutbox(const QString& programFolder = QString());
    static TParseAIEOutbox& Instance() { return TSingleton::Instance<TParseAIEOutbox>(); }
    // True without a library.
    bool Execute();
};

// The library's name below the program folder.
QString ParseAIELibraryName();
// The folder the plug-in is looked for in by objects made afterwards (empty:
// the program's own folder).
void SetParseAIEProgramFolder(const QString& folder);
