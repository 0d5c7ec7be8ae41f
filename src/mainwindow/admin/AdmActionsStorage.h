#pragma once

#include "mainwindow/admin/AdmObjectsList.h"

#include <QList>
#include <QString>

#include <functional>

class TParamStore;

// Where a settings snapshot reads what is not in the database tables it queries
// itself on the calling thread's connection (control, s_counters, sig_keys).
// DefaultAdmSnapshotSources() gives the program's.
struct TAdmSnapshotSources
{
    // The program's INI store (ParamStore()).
    std::function<const TParamStore*()> IniStore;
    // The crypto facade's key-list delimiter.
    std::function<QString()> KeyListDelimiter;
    // The print-form choices, freshly loaded.
    std::function<QList<TDocVerPrintFormRow>()> PrintForms;
    // The database connection string.
    std::function<QString()> ConnectionString;
};

// The program's sources: ParamStore(), CryptoManager()'s
// delimiter, the installed print-form loader, the data module's data-link file.
TAdmSnapshotSources DefaultAdmSnapshotSources();
// Installs what DefaultAdmSnapshotSources() loads the print-form choices with
// (null: none, an empty list) and returns the one installed before.
using TDocVerPrintFormLoader = std::function<QList<TDocVerPrintFormRow>()>;
TDocVerPrintFormLoader SetDocVerPrintFormLoader(TDocVerPrintFormLoader loader);

// The snapshot of every setting a settings dialog can change, taken when the
// dialog opens; SaveJournalChanges journals each difference when it closes.
class TAdmActionsStorage
{
public:
    // Takes the snapshot (InitStorage).
    explicit TAdmActionsStorage(TAdmSnapshotSources sources = DefaultAdmSnapshotSources());
    ~TAdmActionsStorage();
    TAdmActionsStorage(const TAdmActionsStorage&) = delete;
    TAdmActionsStorage& operator=(const TAdmActionsStorage&) = delete;

    // Takes the snapshot: control variables, INI parameters, counters, print-form
    // choices, the depository's and the own crypto keys, the connection string.
    void InitStorage();
    // Journals every difference between the snapshot and the settings now, each
    // row with result "Y", or "N" when saved is false (the dialog's saving failed).
    // A removed control variable or INI parameter is journaled as changed to
    // empty; values of password-like keys of the connection string are written
    // as "значение скрыто". Afterwards the snapshot's connection string is the new one.
    void SaveJournalChanges(bool saved);

    // The password-like key names of a connection string (password, pwd ...).
    static bool IsSecretKey(const QString& key);

private:
    struct TSnapshot;
    void TakeSnapshot(TSnapshot& snapshot) const;

    TAdmSnapshotSources FSources;
    TAdmObjectsList FDbParamsList;
    TAdmObjectsList FIniParamsList;
    TAdmObjectsList FCountersList;
    TAdmObjectsList FOldDocPFList;
    QString FOldKVBCryptKeys;
    QString FOldOwnCryptKeys;
    QString FOldUdlString;
};
