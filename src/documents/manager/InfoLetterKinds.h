#pragma once

#include <QByteArray>
#include <QString>

// How a letter's file is offered for saving, told by its first bytes.
struct TSaveFileKind
{
    QString DefaultExt;
    QString Filter;
};

// The kind of the file that begins with the bytes (the first 30 are read).
TSaveFileKind InfoLetterSaveKind(const QByteArray& head);
