#pragma once

#include <QString>

class TDataSet;

// The word processor, as the program uses it to show, print and edit Word
// documents kept in the database. There is no automation of a word processor
// here: a document is a file, opened with the desktop's program for its type,
// and the user says in a box when the work with it is done, since a file that
// another program has open cannot be told apart from a closed one. The
// automation's page count and window handle have no counterpart.
class TWinWord
{
public:
    TWinWord() = default;
    // Quitting the program on free has no counterpart; kept as a flag.
    bool CloseAppOnFree = true;
    bool Visible = false;
    bool ScreenUpdating = true;

    // Nothing to bring forward: the desktop's program shows its own window.
    void Activate() {}
    // A new empty document, or a copy of the template file when one is named;
    // it becomes the active document, kept in memory until SaveAs.
    void NewDoc(const QString& templateName = QString());
    // The file becomes the active document and is opened with the desktop's
    // program (raises when it cannot be).
    void OpenDocument(const QString& fileName, bool readOnly);
    // Writes the active document as the file (the format code has no counterpart).
    void SaveAs(const QString& fileName, int format = 0);
    // Opens the active document with the desktop's program, whose own printing
    // the user uses; the printer name has no counterpart.
    void Print(const QString& printerName = QString());
    // Forgets the active document (its file stays as it is).
    void CloseDocument(bool saveChanges = false);
    // Background printing has no counterpart.
    void DisablePrintBackground() {}
    // The file of the active document; empty for a new one not yet saved.
    const QString& ActiveFileName() const { return m_fileName; }

private:
    QString m_fileName;
    QByteArray m_newDocument;
    bool m_hasDocument = false;
};

// The bytes of an empty word-processor document (rich text, which every word
// processor opens whatever the file's extension).
QByteArray EmptyWordDocument();

// Lets the user work with the Word document kept in the field: the working
// file is the file name in the temporary folder, made unique. An empty field
// raises "Содержимое Word документа отсутсвует!" when read-only or mustExist,
// otherwise an empty document is made; a filled one is written out (unzipped
// when zipped), read-only when asked. The file is opened with the desktop's
// program and the user confirms in a box when done. Unless read-only, the
// file goes back into the field (zipped when zipped; a browsing dataset is
// put into edit and posted). Unless keepFile, the working file is deleted.
void EditWordDocInField(TDataSet& dataSet, const QString& fieldName, const QString& fileName, bool readOnly,
                        bool mustExist, bool keepFile, bool zipped);
