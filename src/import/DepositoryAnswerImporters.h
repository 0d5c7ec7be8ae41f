#pragma once

#include "import/DocumentImporters.h"

#include <QDateTime>

class TXMLDocHelper;
struct _xmlNode;

// Documents ordered from the depository's archive: a package whose "WINF.XML"
// has the root DOCS_ON_DEMAND. Its files are kept in a folder of the moment
// the package came, and the transit documents among them are loaded.
class TArchiveDocImporter : public TDocImporter
{
public:
    bool ItsMyDocs(TFileList& Files) override;
    // A described file missing from the package raises; what was copied is removed.
    void ImportDoc(TFileList& Files) override;
    // The archive folder with the date and time of the call.
    QString ImportDir() override;
    QString GetDocTypeName() override;

    // The index of the first "WINF.XML" whose root is DOCS_ON_DEMAND; -1 when none.
    static int FindDocsOnDemandLetter(const TFileList& Files);
    // The package file of the name (case ignored); raises when there is none.
    QString GetFileNameByName(const QString& name) const;

private:
    int FWinfFileIndex = -1;
    const TFileList* FFileList = nullptr;
};

// The depository's answer to a request about the execution of orders: each
// answer becomes the order's current additional status (COE).
class TRequestImporter : public TDocImporter
{
public:
    bool ItsMyDocs(TFileList& Files) override;
    void ImportDoc(TFileList& Files) override;
    QString ImportDir() override;
    QString GetDocTypeName() override;

private:
    void ImportAnswers(TXMLDocHelper& xml, _xmlNode* conditions);

    QDateTime FAnswerDate;
};

// The report on the execution of a notice of consent to disclose information
// (a "p" XML file): the notice goes to EXECUTE, or NEXECUTE with the reason.
class TAsAdviceImporter : public TDocImporter
{
public:
    bool ItsMyDocs(TFileList& Files) override;
    void ImportDoc(TFileList& Files) override;
    QString ImportDir() override;
    QString GetDocTypeName() override;
};

// Repository documents of the second version are not taken in by the import:
// the package is journaled as of undetermined type, its files set aside.
class TRepozitImporter : public TDocImporter
{
public:
    bool ItsMyDocs(TFileList& Files) override;
    void ImportDoc(TFileList& Files) override;
    QString ImportDir() override;
    QString GetDocTypeName() override;
};

// An information letter with order templates ("i" file, ".TMP"): a file
// document of the template-letter kind, unpacked later by its post-processor.
class TLayoutsOrderImporter : public TDocImporter
{
public:
    bool ItsMyDocs(TFileList& Files) override;
    void ImportDoc(TFileList& Files) override;
    QString GetDocTypeName() override;
};
