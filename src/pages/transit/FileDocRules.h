#pragma once

#include <QString>

// The rules of a file document's page over plain values: which buttons the
// one file allows, which XML an order file may be, the open dialog's filter
// and the save dialog's choice of it.

struct TFileDocButtons
{
    bool add = false;
    bool remove = false;
    bool open = false;
    bool save = false;
};
// Add: an editable document without its file; remove: an editable one with
// it; open and save: a document with its file.
TFileDocButtons FileDocButtons(bool listOpen, bool readOnly, int fileCount);

// The file type of order files in XML.
inline const QString kExchangeOrderXmlType = QStringLiteral("EXORDXML");
// Whether a file of the type may be taken with that root element (empty: the
// file is no well-formed XML). An order file's root must be "Batch"; any other
// type takes any file.
bool FileDocRootAccepted(const QString& fileType, const QString& rootName);
// "Файл "<name>" неправильной структуры: ожидается, что корневой элемент batch или register_of_shareholders"
QString FileDocRootRefusal(const QString& fileName);

// The open dialog's one filter: "<type name> (<extensions>)|<extensions>".
QString FileDocOpenFilter(const QString& typeName, const QString& allowedExtensions);
// The save dialog's filter position (from 1) whose masks match the file's
// extension, the last one when none does.
int FileDocSaveFilterIndex(const QString& filter, const QString& fileName);

// "Документ должен содержать файл."
QString FileDocEmptyMessage();
