#pragma once

#include <QString>

// The single-file receiver of the exchange (TFileReceiver): one file chosen
// by the user received like a message from the depository (import journal,
// one transaction per message, the receive lock). The exchange installs it at
// start; until then every call fails naming what is missing.
class IFileReceiver
{
public:
    virtual ~IFileReceiver() = default;
    // Loads the receiver's parameters, sets its import switch and receives the file.
    virtual void ReceiveFile(const QString& fileName, bool import) = 0;
};

IFileReceiver& FileReceiver();
// Installs the receiver (null: none) and returns the one installed before.
IFileReceiver* SetFileReceiver(IFileReceiver* receiver);
