#pragma once

#include "import/DocumentImporters.h"

// The single-file documents that carry no covering XML: information letters,
// registrar notices, owner-list requests and notices, payment registers and
// registrar reports. Each kind is told by the first letter of the file name,
// its extension and, for HTML letters, the document type of its META tags;
// each file becomes a document of the kind in RCVD, numbered from the kind's
// counter and dated today, with the file attached and moved into the kind's
// folder. The general information letter does it for all kinds; the others
// change the rule, the folder and the name, and three add a step.
class TInfoLetterImporter : public TDocImporter
{
public:
    // The general information letter (INFOLET).
    TInfoLetterImporter();
    TInfoLetterImporter(QString docType, QString counterName);

    // One file beginning with "i" of the extension RTF, HTM, PDF or XLS.
    bool ItsMyDocs(TFileList& Files) override;
    // The common import of every file of the package.
    void ImportDoc(TFileList& Files) override;
    QString ImportDir() override;
    QString GetDocTypeName() override;

    // The letter's header: the text of the first h1 element of an ".HTM" file
    // (its declared code page honoured, else Windows-1251), cut to 350
    // characters; empty for other files and for a page without h1.
    static QString GetLetterHeader(const QString& fileName);

    // The id of the last document made.
    int DocId() const { return FDocId; }

protected:
    // The header stored with the file's document.
    virtual QString LetterHeader(const QString& fileName) { return GetLetterHeader(fileName); }
    // One file beginning with "i", ".HTM", whose META document type is the one given.
    static bool IsHtmlLetterOfType(TFileList& Files, const QString& metaType);
    // The folder kept in the parameter store under the name, with a delimiter;
    // empty when the parameter is.
    static QString FolderParameter(const char* name);

    QString FDocType;
    QString FCounterName;
    int FDocId = 0;
};

// Notices of payment and transfer of income (HTML letters of type NPTI).
class TNPTIImporter : public TInfoLetterImporter
{
public:
    TNPTIImporter();
    bool ItsMyDocs(TFileList& Files) override;
    QString ImportDir() override;
    QString GetDocTypeName() override;
};

// Requests to disclose the list of owners (an RTF file beginning with "r").
class TOwnerListRequestImporter : public TInfoLetterImporter
{
public:
    TOwnerListRequestImporter();
    // A file that cannot be opened raises: the package fails.
    bool ItsMyDocs(TFileList& Files) override;
    QString ImportDir() override;
    QString GetDocTypeName() override;
};

// Information letters on settlement REPO (HTML letters of type REPO).
class TInfoLetterRepoImporter : public TInfoLetterImporter
{
public:
    TInfoLetterRepoImporter();
    bool ItsMyDocs(TFileList& Files) override;
    QString ImportDir() override;
    QString GetDocTypeName() override;
};

// Information letters on lending through the payment system (type BESP).
class TInfoLetterBespImporter : public TInfoLetterImporter
{
public:
    TInfoLetterBespImporter();
    bool ItsMyDocs(TFileList& Files) override;
    QString ImportDir() override;
    QString GetDocTypeName() override;
};

// Information letters on the marking of resources (type MARK): the credit
// mark the letter names gets its registration status, and only the last mark
// registered is the current one.
class TInfoLetterCrediMarkImporter : public TInfoLetterImporter
{
public:
    TInfoLetterCrediMarkImporter();
    bool ItsMyDocs(TFileList& Files) override;
    void ImportDoc(TFileList& Files) override;
    QString ImportDir() override;
    QString GetDocTypeName() override;
};

// Notices from the register: scanned images.
class TUvedImporter : public TInfoLetterImporter
{
public:
    TUvedImporter();
    // One file whose extension is part of ".JPG.BMP.PCX.PNG.JPEG".
    bool ItsMyDocs(TFileList& Files) override;
    QString ImportDir() override;
    QString GetDocTypeName() override;
};

// Notices of acceptance of an owner list ("d" files): an RTF notice becomes a
// document, a DBF list of owners is only moved into the owners' folder.
class TOwnerListNoticeImporter : public TInfoLetterImporter
{
public:
    TOwnerListNoticeImporter();
    bool ItsMyDocs(TFileList& Files) override;
    void ImportDoc(TFileList& Files) override;
    QString ImportDir() override;
    QString GetDocTypeName() override;
};

// Registers of payment orders ("g" files that open as DBF tables).
class TRPOrdersReestrImporter : public TInfoLetterImporter
{
public:
    TRPOrdersReestrImporter();
    bool ItsMyDocs(TFileList& Files) override;
    QString ImportDir() override;
    QString GetDocTypeName() override;
};

// Registrar reports on credited securities ("r" ZIP archives holding
// "issues.dbf" and "owners.dbf"): the issuer's name is kept with the document.
class TReestrReportImporter : public TInfoLetterImporter
{
public:
    TReestrReportImporter();
    bool ItsMyDocs(TFileList& Files) override;
    void ImportDoc(TFileList& Files) override;
    QString ImportDir() override;
    QString GetDocTypeName() override;
};

// The tax agent's reports on US securities (form 1042-S): packages whose name
// begins with "#1042S" are handed here by the receive run, never found by the
// registry's search; every file becomes an information letter of one header.
class TTaxLetter1042sImporter : public TInfoLetterImporter
{
public:
    bool ItsMyDocs(TFileList&) override { return false; }
    QString GetDocTypeName() override;

protected:
    QString LetterHeader(const QString&) override;
};
