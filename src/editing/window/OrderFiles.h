#pragma once

#include <QString>

// The files an exchanged document leaves in the file store: the document's own
// file (its DBF or XML unloading), the package it was sent in, the notice of
// acceptance or rejection that came back, and the package that notice arrived
// in. A file the document has none of keeps the id -1 and the name
// "<нет данных>".
struct TOrderFile
{
    int FileID = -1;
    QString FileName = QStringLiteral("<нет данных>");

    bool Exists() const { return FileID != -1; }
};

struct TOrderFiles
{
    TOrderFile File;
    TOrderFile Packet;
    TOrderFile AnsFile;
    TOrderFile AnsPacket;
};

// Reads the four files of the document on the calling thread's connection.
// A package is looked for only when its file was found.
TOrderFiles ReadOrderFiles(int docId);

// Writes the stored file to the target the user chose (its folder created when
// missing), with the stored signature, when there is one, beside it under the
// extension ".sgn". A compressed file is unpacked on the way: its archive must
// hold exactly one entry, whose content goes to the target alone, never under
// the entry's own name, so no other file of the folder is written or removed.
// An archive whose entry is named with an absolute path or ".." is refused
// (EZipUnsafeEntry "Недопустимое имя файла в архиве: <name>") before anything
// is written. A failure leaves the target as it was.
void SaveOrderFileAs(int fileId, const QString& target);
