#pragma once

#include "import/DocumentImporters.h"

class TXMLDocHelper;
struct _xmlNode;

// The depository's confirmation of receipt in its older form: an RTF letter
// ("c" file) kept as a file in the confirmations' folder.
class TConfirmationImporter : public TDocImporter
{
public:
    // A file that cannot be opened raises: the package fails.
    bool ItsMyDocs(TFileList& Files) override;
    void ImportDoc(TFileList& Files) override;
    QString ImportDir() override;
    QString GetDocTypeName() override;
};

// The confirmation of receipt in its current form: an HTML page ("c" file,
// ".HTM") carrying an XML notice of every package with its checks and every
// file with its signature check, stored in the confirmation tables.
class THTMConfirmationImporter : public TDocImporter
{
public:
    bool ItsMyDocs(TFileList& Files) override;
    // A failure is journaled as the failed action "imp_order" and raised again.
    void ImportDoc(TFileList& Files) override;
    QString ImportDir() override;
    QString GetDocTypeName() override;

    // RESULT and CAPTION of the group's CHECKING, joined, trimmed, cut to 256.
    static QString GetCheckResult(TXMLDocHelper& xml, _xmlNode* element, const QString& group);

private:
    // The notice's XML of the page, saved in the temporary folder; its path.
    QString ExtractNoticeXml(const QString& fileName);
    int SaveConfirmMessage(TXMLDocHelper& xml);
    int SaveConfirmPackage(TXMLDocHelper& xml, _xmlNode* ped, int messageId);
    void SaveConfirmFile(TXMLDocHelper& xml, _xmlNode* file, int packageId);

    bool FError = false;
};

// A notice of orders the depository refused: its lines are logged, and the
// order an error line names, with the package it travelled in, is refused
// with the reason that follows the word "ошибка".
class TBadOrderNoticeImporter : public TDocImporter
{
public:
    bool ItsMyDocs(TFileList& Files) override;
    void ImportDoc(TFileList& Files) override;
    QString ImportDir() override;
    QString GetDocTypeName() override;

    // The first match of the pattern in the text, letter case ignored; empty when none.
    static QString GetFileNameFromErrorText(const QString& errorText, const QString& pattern);
};
