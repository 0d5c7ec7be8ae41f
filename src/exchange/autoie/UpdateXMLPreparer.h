#pragma once

#include <QString>
#include <QStringList>

#include <libxml/tree.h>

#include <memory>

class TXMLDocHelper;

// Prepares a directory update ("update.xml") that the participant's program
// puts into OUTBOX: every field declared "ft_fileref" names, in each record, a
// file lying next to "update.xml" (a "\" separates a sub-folder). The
// preparer writes the file itself in its place, zipped and as hexadecimal
// text, and declares the field "ft_blob", which the receiving workstations'
// updater turns back into bytes (UnzipSingleFile).
//
// Referenced files that are missing fail the whole update with
// AutoIEException; a name that would lead outside the folder of "update.xml"
// (a ".." step, an absolute path, a link leading out) counts as missing.
class TUpdateXMLPreparer
{
public:
    // Loads the file; a file that does not parse is reported by Execute.
    explicit TUpdateXMLPreparer(const QString& fileName);
    ~TUpdateXMLPreparer();
    TUpdateXMLPreparer(const TUpdateXMLPreparer&) = delete;
    TUpdateXMLPreparer& operator=(const TUpdateXMLPreparer&) = delete;

    // Prepares every table update; saves over "update.xml" only when a
    // reference was replaced.
    void Execute();
    bool Modified() const { return FModified; }

private:
    void PrepareTableUpdate(xmlNodePtr tableUpdate);
    // Replaces the value's reference by the file's hexadecimal text, or adds
    // the name to the missing names.
    void ReplaceFileReferences(xmlNodePtr fieldValue, QStringList& missingNames);

    std::unique_ptr<TXMLDocHelper> FUpdateXML;
    QString FFileName;
    bool FModified = false;
};

// The hexadecimal text (upper-case digits, two per byte) of the file's zipped
// form. The temporary archive beside the file is removed in every case.
QString FileToHexText(const QString& fileName);
// Writes the bytes the hexadecimal text stands for into the target file (an
// existing one is replaced): one byte per pair of digits, a pair that is no
// number giving 0, a last lone digit ignored.
void UnzipSingleFile(const QString& hexText, const QString& targetFileName);
// Prepares the directory update file of an outgoing document.
void PrepareUpdateFile(const QString& fileName);
