#pragma once

#include <QString>

#include <functional>
#include <memory>

class TDataSet;
class TKVBClientDataSet;

// The import of the clients' requisites from the investors' file that the
// owner-list editor program saves (the client dataset's XML data packet,
// "*.cds"), started by the directory window.

// Asks for the file and imports it. True when a client was added or replaced.
bool ImportClientRequisites();
// Whether the last import added or replaced a client.
bool ClientRequisitesImported();

// One import run: the file loaded into CS, one record per client with
// OwnerID, Name, Type and the requisite fields TImportDbfToZelt reads, put
// into the directory of client requisites: new clients added, existing ones
// replaced as the user answers. Each client is written in a transaction of
// his own: a client whose rows cannot be deleted or written is left as he
// was, the protocol says why and the run goes on with the next one; Cancel
// keeps the clients done so far.
class TImportDataSet
{
public:
    // The question of a client's kind; answers as SelectPersonKind.
    using TAskPersonKind = std::function<int(const QString& message)>;
    // The question is SelectPersonKind's dialog unless given.
    explicit TImportDataSet(TAskPersonKind askPersonKind = {});
    ~TImportDataSet();

    // The dataset the file is loaded into.
    TKVBClientDataSet& CS() { return *FCS; }

    // The file dialog, then Load of the file chosen; nothing when cancelled.
    void LoadData();
    // The run over the file named: a missing file, a file that is no data
    // packet and an owner list are refused with nothing written; otherwise
    // its clients are imported (Import).
    void Load(const QString& fileName);
    // The run over clients already loaded: an owner list is refused, the
    // import is written to the action protocol, and it ends with the closing
    // message or with why it was stopped.
    void Import(const QString& fileName, TDataSet& clients);
    // The loop over the clients.
    void ImportClients(TDataSet& clients);
    // Asks the kind of a client whose Type is none of 1, 2, 3 and stores the
    // answer in the record; True only when the question was cancelled.
    bool CheckClientType(TDataSet& clients);

private:
    // The user's answer about replacing an existing client; False ends the run.
    bool DecideReplace(const QString& label, bool& replace);
    // The run's closing message, or the messages of a run an error stopped.
    void Finish(const std::exception* failure);

    std::unique_ptr<TKVBClientDataSet> FCS;
    TAskPersonKind FAskPersonKind;
    int FAnswerForAll = 0; // IDYESTOALL or IDNOTOALL once given
};
