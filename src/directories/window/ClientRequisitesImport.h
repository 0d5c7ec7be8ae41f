#pragma once

#include <QString>

#include <functional>

class TDataSet;

// The import of the clients' requisites from the investors' file of the
// owner-list editor program. The file is a client dataset that only the
// client-dataset library can read, and this platform has no such library:
// the import says so and imports nothing.

// True when a client was added or replaced.
bool ImportClientRequisites();
// Whether the last import added or replaced a client.
bool ClientRequisitesImported();

// The clients loaded from an investors' file (one record per client with
// OwnerID, Name, Type and the requisite fields TImportDbfToZelt reads) put
// into the directory of client requisites: new ones added, existing ones
// replaced as the user answers. The whole run is one transaction: a failure
// undoes every client of it, while Cancel keeps the clients done so far.
class TClientRequisitesImport
{
public:
    // The question of a client's kind; answers as SelectPersonKind.
    using TAskPersonKind = std::function<int(const QString& message)>;
    // The question is SelectPersonKind's dialog unless given.
    explicit TClientRequisitesImport(TAskPersonKind askPersonKind = {});

    // The run over the clients of the file named: an owner list is refused,
    // the import is written to the action protocol, and it ends with the
    // closing message or with why it was stopped. True when a client was
    // added or replaced and kept.
    bool Run(const QString& fileName, TDataSet& clients);
    // The loop over the clients; raises what stops it, having undone its work.
    void ImportClients(TDataSet& clients);
    // Asks the kind of a client whose Type is none of 1, 2, 3 and stores the
    // answer in the record; True only when the question was cancelled.
    bool CheckClientType(TDataSet& clients);

private:
    // The user's answer about replacing an existing client; False ends the run.
    bool DecideReplace(const QString& label, bool& replace);

    TAskPersonKind FAskPersonKind;
    int FAnswerForAll = 0; // IDYESTOALL or IDNOTOALL once given
};
